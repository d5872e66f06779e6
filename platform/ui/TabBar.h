#pragma once

// A tab bar: a row of item buttons, one selected. Tapping an item tells the
// delegate (a tab bar controller when the bar is its own).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Button;
class Image;
class TabBar;
class TabBarItem;

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) {}
};

class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    explicit TabBar(const Rect& frame = {});

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    std::shared_ptr<TabBarItem> selectedItem() const { return selected_; }
    void setSelectedItem(std::shared_ptr<TabBarItem> item);
    std::weak_ptr<TabBarDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TabBarDelegate> d) { delegate_ = std::move(d); }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
    std::optional<Color> unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(std::optional<Color> c) { unselectedTint_ = c; rebuild(); }
    void setTintColor(std::optional<Color> c) override;
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    std::shared_ptr<Image> backgroundImage() const { return background_; }
    void setBackgroundImage(std::shared_ptr<Image> i) { background_ = std::move(i); }
    std::shared_ptr<Image> shadowImage() const { return shadow_; }
    void setShadowImage(std::shared_ptr<Image> i) { shadow_ = std::move(i); }
    // The button that shows an item (nullptr when the item is not in the bar).
    std::shared_ptr<Button> buttonForItem(const std::shared_ptr<TabBarItem>& item) const;

    // The bar's owner hears taps through this too (before the delegate).
    std::function<void(TabBarItem&)> onSelect;

    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

private:
    void rebuild();
    void tapped(std::size_t index);

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::shared_ptr<TabBarItem> selected_;
    std::weak_ptr<TabBarDelegate> delegate_;
    std::optional<Color> barTint_, unselectedTint_;
    bool translucent_ = true;
    std::shared_ptr<Image> background_, shadow_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
