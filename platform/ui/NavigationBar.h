#pragma once

// The bar at the top of a navigation controller: shows the top item's title
// (or title view), its left and right bar buttons, and a back button titled
// after the item below (its back item's title, else its title, else "Back").

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {

class Button;
class Image;
class Label;
class NavigationItem;
class BarButtonItem;

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    explicit NavigationBar(const Rect& frame = {});

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }

    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(TextAttributes a);
    std::shared_ptr<Image> backgroundImage() const { return background_; }
    void setBackgroundImage(std::shared_ptr<Image> i) { background_ = std::move(i); }
    std::shared_ptr<Image> shadowImage() const { return shadow_; }
    void setShadowImage(std::shared_ptr<Image> i) { shadow_ = std::move(i); }

    // The shown parts (nullptr when not shown).
    std::shared_ptr<Button> backButton() const { return backButton_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }

    // Runs when the back button is tapped (the navigation controller pops).
    std::function<void()> onBack;

    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

private:
    void rebuild();
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::optional<Color> barTint_;
    bool translucent_ = true;
    TextAttributes titleAttributes_;
    std::shared_ptr<Image> background_, shadow_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
};

}  // namespace ui
