/*
 * Drives one tile's drag over an owner's list. pan sends each gesture report, by state, to lift,
 * walk or putDown, and these edit the caller's Tiles vector and placeholder through Grid's
 * references. lift gives the tile's slot to the placeholder, and walk sets isIntersect flags whose
 * observers call swapWithBlank. putDown returns the tile to the placeholder's final slot, which is
 * found only after a lift.
 */
#include "controllers/home/YbTileDrag.h"

#include <algorithm>

#include "controllers/home/YbButton.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/URLImageView.h"

namespace ybdrag {

namespace {

// Compares pointers, not contents, and gives the first match's position; a tile absent from the
// list yields nothing.
std::optional<std::size_t> indexOf(const Tiles& tiles, const YbButton* tile) {
    const auto found = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.get() == tile; });
    if (found == tiles.end()) return std::nullopt;
    return static_cast<std::size_t>(found - tiles.begin());
}

// The frame scaled by `factor` with its origin kept; the icon a square as wide.
void resize(YbButton& tile, double factor) {
    // Scaling by 1.1 on lift and by 10/11 on put-down cancels out: a 68 × 90 frame grows to 74.8 ×
    // 99 and returns to 68 × 90, up to rounding.
    auto frame = tile.frame();
    frame.size = {frame.size.width * factor, frame.size.height * factor};
    tile.setFrame(frame);
    if (const auto& icon = tile.iconImageView()) {
        const auto origin = icon->frame().origin;
        icon->setFrame({origin.x, origin.y, frame.size.width, frame.size.width});
    }
}

void lift(const Grid& grid, YbButton& tile) {
    const auto i = indexOf(grid.tiles, &tile);
    if (!i) return;
    auto self = grid.tiles[*i];
    grid.tiles[*i] = grid.blank;
    grid.container.bringSubviewToFront(self);
    tile.setAlpha(0.5);
    resize(tile, 1.1);
}

void walk(const Grid& grid, ui::Point p) {
    // A swap changes the list: visit a copy, and stop right after the set that swaps.
    const Tiles tiles = grid.tiles;
    for (const auto& u : tiles) {
        if (!u) continue;
        if (u->frame().contains(p)) {
            // A tile already flagged is passed over, so the flag turns YES once per entry and its
            // observer swaps once.
            if (!u->isIntersect()) {
                u->setIsIntersect(true);
                return;
            }
        } else if (u->isIntersect()) {
            u->setIsIntersect(false);
        }
    }
}

void putDown(const Grid& grid, YbButton& tile) {
    const auto j = indexOf(grid.tiles, grid.blank.get());
    if (!j) return;
    grid.tiles[*j] = tile.sharedAs<YbButton>();
    tile.setAlpha(1);
    resize(tile, 10.0 / 11.0);
    if (grid.reload) grid.reload();
}

}  // namespace

void pan(const Grid& grid, YbButton& tile, ui::GestureRecognizer& recognizer) {
    const ui::Point p = recognizer.locationInView(&grid.container);
    tile.setCenter(p);
    switch (recognizer.state()) {
        case ui::GestureRecognizer::State::Began: lift(grid, tile); break;
        case ui::GestureRecognizer::State::Changed: walk(grid, p); break;
        case ui::GestureRecognizer::State::Ended:
        case ui::GestureRecognizer::State::Cancelled: putDown(grid, tile); break;
        default: break;
    }
}

bool isDragging(const Tiles& tiles, const std::shared_ptr<YbButton>& blank) {
    return blank && indexOf(tiles, blank.get()).has_value();
}

std::optional<std::pair<std::size_t, std::size_t>> swapWithBlank(Tiles& tiles, const YbButton& tile,
                                                                 const std::shared_ptr<YbButton>& blank) {
    const auto i = indexOf(tiles, &tile);
    const auto j = indexOf(tiles, blank.get());
    if (!i || !j) return std::nullopt;
    std::swap(tiles[*i], tiles[*j]);
    // Both indexes are from before the swap: in [A, blank, C] with tile C this gives (2, 1) and
    // leaves [A, C, blank].
    return std::pair{*i, *j};
}

}  // namespace ybdrag
