#pragma once

// The drag and swap of YbButton tiles that the alternative home's favourites
// grid and the column editor (YbView) share: a tile dragged in edit mode
// leaves its slot in the owner's list to the invisible placeholder, floats
// under the finger at 1.1 times its size and half transparent, and every
// tile the finger enters has its "isIntersect" set, on which the owner swaps
// that tile with the placeholder (swapWithBlank); let go (or cancelled), the
// tile takes the placeholder's slot back at its own size and settles there.
//
// The owner keeps the list, the placeholder and its grid's layout; what it
// does beyond the swap (the home also swaps its records and saves the
// order) is its own. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "controllers/home/YbButton.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"

namespace ui {
class GestureRecognizer;
class View;
}  // namespace ui

namespace ybdrag {

using Tiles = std::vector<std::shared_ptr<YbButton>>;

struct Grid {
    Tiles& tiles;                        // the grid's tiles in slot order
    const std::shared_ptr<YbButton>& blank;  // the placeholder
    ui::View& container;                 // the tiles' superview, the touch's coordinates
    std::function<void()> reload;        // animates the tiles (and placeholder) into their slots
};

// One report of a tile's pan: the tile's centre goes to the touch; began
// lifts it, changed walks the tiles (the first newly entered one gets
// "isIntersect" YES and the walk stops; a tile left gets NO), ended and
// cancelled put it down. A tile that is not in the list (began), or a
// placeholder that is not (ended), changes nothing more.
void pan(const Grid& grid, YbButton& tile, ui::GestureRecognizer& recognizer);

// True while a drag holds a slot (the placeholder is in the list).
bool isDragging(const Tiles& tiles, const std::shared_ptr<YbButton>& blank);

// The tile and the placeholder change places in the list; their two indexes
// (the tile's, the placeholder's), or nothing when either is not in it.
std::optional<std::pair<std::size_t, std::size_t>> swapWithBlank(Tiles& tiles, const YbButton& tile,
                                                                 const std::shared_ptr<YbButton>& blank);

// A new tile joins `owner`'s grid: white, `owner` its delegate, the target
// of its tap (`addBtnClick`) and the observer of its "isIntersect"
// (`observeValueForKeyPath` with the tile and the new value).
template <class Owner>
void join(YbButton& tile, const std::shared_ptr<Owner>& owner) {
    std::weak_ptr<Owner> weak = owner;
    tile.setBackgroundColor(ui::Color::white());
    tile.addTarget(
        std::static_pointer_cast<const void>(owner),
        [weak](ui::Control& control) {
            auto me = weak.lock();
            auto* t = dynamic_cast<YbButton*>(&control);
            if (me && t) me->addBtnClick(*t);
        },
        ui::ControlEventTouchUpInside);
    tile.setDelegate(std::static_pointer_cast<YbButtonDelegate>(owner));
    tile.addObserver(owner.get(), "isIntersect", [weak](YbButton& observed, bool, bool isIntersect) {
        if (auto me = weak.lock()) me->observeValueForKeyPath("isIntersect", &observed, foundation::Value(isIntersect));
    });
}

}  // namespace ybdrag
