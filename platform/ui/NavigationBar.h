#pragma once

// The bar at the top of a navigation controller: shows the top item's title
// (or title view), its left and right bar buttons, and a back button titled
// after the item below (its back item's title, else its title, else "Back").
// Its look (bar colour, tint, title attributes, back image) is the bar's own
// value where it set one, else the process-wide appearance's.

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
    ~NavigationBar() override;

    // The look of every bar that sets no value of its own, like the platform's
    // appearance proxy. Setting it restyles every bar, existing and new. Main thread.
    struct Appearance {
        std::optional<Color> barTintColor;
        std::optional<Color> tintColor;  // the back button and the bar buttons
        TextAttributes titleTextAttributes;
        std::shared_ptr<Image> backIndicatorImage;
    };
    static Appearance appearance();
    static void setAppearance(Appearance appearance);

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }

    // The getters answer what the bar shows: its own value, else the appearance's.
    std::optional<Color> barTintColor() const;
    // The colour the bar shows: its background colour, else its bar tint, else the platform's light grey.
    Color shownBarColor() const;
    void setBarTintColor(std::optional<Color> c);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    TextAttributes titleTextAttributes() const;
    void setTitleTextAttributes(TextAttributes a);
    std::shared_ptr<Image> backIndicatorImage() const;
    void setBackIndicatorImage(std::shared_ptr<Image> i);
    void setTintColor(std::optional<Color> c) override;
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
    // Takes the appearance's values where the bar has none of its own.
    void applyAppearance();
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::optional<Color> barTint_, tint_;
    bool translucent_ = true;
    TextAttributes titleAttributes_;
    std::shared_ptr<Image> background_, shadow_, backIndicator_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
};

}  // namespace ui
