#pragma once

// ui::MenuController: the edit menu (Copy, ...) that a long press brings up
// over a view. One menu at a time, shown in the key window above everything
// else: a dark bar of item buttons above the target rectangle (below it when
// there is no room above). A tap on an item runs its action and hides the
// menu; a tap anywhere else only hides it. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class View;

class MenuController {
public:
    struct Item {
        std::string title;
        std::function<void()> action;
    };
    static constexpr double kBarHeight = 36;

    static MenuController& shared();

    // Shows the items over the target rectangle (window coordinates), in place
    // of a menu already showing. Without a key window or items nothing shows.
    void showMenu(std::vector<Item> items, const Rect& targetInWindow);
    void hideMenu();
    bool isMenuVisible() const;
    // The titles of the items showing (empty while hidden).
    std::vector<std::string> itemTitles() const;
    // The bar of item buttons while showing; nullptr while hidden.
    std::shared_ptr<View> menuBar() const;

private:
    std::shared_ptr<View> overlay_, bar_;
    std::vector<std::string> titles_;
};

}  // namespace ui
