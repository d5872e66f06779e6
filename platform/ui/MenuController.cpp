/*
 * Shows and hides the single edit menu. showMenu first removes any menu already showing, then
 * builds a window-sized overlay holding a bar with one button per item and adds the overlay to the
 * key window. The overlay, the bar and the title list are the state that every method reads.
 * hideMenu clears all three; it is called by a tap on an item and by a tap that reaches the
 * overlay outside the bar.
 */
#include "platform/ui/MenuController.h"

#include <algorithm>

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kItemPadding = 14;
constexpr double kGap = 6;

// Covers the window: a touch that lands outside the bar hides the menu.
class MenuOverlay : public View {
public:
    using View::View;
    // Touches on the bar's buttons go to the buttons, so only touches elsewhere on the overlay end
    // here.
    void touchesEnded(const TouchSet&, const Event&) override { MenuController::shared().hideMenu(); }
};

}  // namespace

MenuController& MenuController::shared() { return foundation::SharedInstances::get<MenuController>(); }

void MenuController::showMenu(std::vector<Item> items, const Rect& target) {
    hideMenu();
    auto window = Application::shared().keyWindow();
    if (!window || items.empty()) return;
    const auto area = window->bounds();
    overlay_ = std::make_shared<MenuOverlay>(area);
    overlay_->setAccessibilityIdentifier("editMenu");
    bar_ = std::make_shared<View>();
    bar_->setBackgroundColor(Color::white(0.1, 0.9));
    bar_->layer()->setCornerRadius(8);
    bar_->setClipsToBounds(true);
    const auto font = Font::systemFont(14);
    double x = 0;
    for (auto& item : items) {
        // Each button is as wide as its one-line title plus padding on both sides: a title
        // measuring 40 gives a 68-point button placed right after the previous one.
        const double width = TextMeasure::measure(item.title, font, 0, 1).width + 2 * kItemPadding;
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setFrame({x, 0, width, kBarHeight});
        button->setTitle(item.title, ControlStateNormal);
        button->setTitleColor(Color::white(), ControlStateNormal);
        button->titleLabel()->setFont(font);
        // The items were taken by value, so the action can be moved into the button's handler.
        auto action = std::move(item.action);
        button->addTarget(nullptr, [action](Control&) {
            MenuController::shared().hideMenu();  // first: the action may show another menu
            if (action) action();
        }, ControlEventTouchUpInside);
        bar_->addSubview(button);
        titles_.push_back(item.title);
        x += width;
    }
    // The bar never gets wider than the window; buttons past that edge are cut off because the bar
    // clips its content.
    const double width = std::min(x, area.width());
    // The bar is centred on the target and then kept inside the window: with a 320-wide window, a
    // 100-wide bar and a target centred at 300, the left edge 250 is clamped to 220.
    double left = std::clamp(target.midX() - width / 2, 0.0, std::max(0.0, area.width() - width));
    double top = target.y() - kGap - kBarHeight;
    // The bar goes below the target when placing it above would reach under the status bar.
    if (top < Application::shared().statusBarFrame().height()) top = target.maxY() + kGap;
    top = std::clamp(top, 0.0, std::max(0.0, area.height() - kBarHeight));
    bar_->setFrame({left, top, width, kBarHeight});
    overlay_->addSubview(bar_);
    window->addSubview(overlay_);
}

// This is harmless when nothing is showing, so showMenu and the button handlers can always call it
// first.
void MenuController::hideMenu() {
    if (overlay_) overlay_->removeFromSuperview();
    overlay_.reset();
    bar_.reset();
    titles_.clear();
}

bool MenuController::isMenuVisible() const { return overlay_ != nullptr; }

std::vector<std::string> MenuController::itemTitles() const { return titles_; }

std::shared_ptr<View> MenuController::menuBar() const { return bar_; }

}  // namespace ui
