/*
 * Rebuilds one custom Button per item whenever the items, selection, tint or an item changes, and
 * lays them out as equal-width cells. Each item's onChange and each button's action hold the bar
 * only weakly. A tap goes by index to tapped, which hands the item to onSelect, or, without
 * onSelect, selects it. The delegate is told afterwards.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

TabBar::TabBar(const Rect& frame) : View(frame) {}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    // Detaches the old items so that later changes to them no longer rebuild this bar.
    for (auto& i : items_) i->onChange = nullptr;
    items_ = std::move(items);
    // A selection that is not among the new items is dropped.
    if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_.reset();
    rebuild();
}

void TabBar::setSelectedItem(std::shared_ptr<TabBarItem> item) {
    selected_ = std::move(item);
    rebuild();
}

void TabBar::setTintColor(std::optional<Color> c) {
    View::setTintColor(c);
    rebuild();
}

std::shared_ptr<Button> TabBar::buttonForItem(const std::shared_ptr<TabBarItem>& item) const {
    for (std::size_t i = 0; i < items_.size() && i < buttons_.size(); ++i)
        if (items_[i] == item) return buttons_[i];
    return nullptr;
}

void TabBar::rebuild() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        // When no shared_ptr owns the bar yet, the weak pointer stays empty and the callbacks
        // below do nothing.
        std::weak_ptr<View> weakSelf = weak_from_this().expired() ? std::weak_ptr<View>() : sharedAs<View>();
        item->onChange = [weakSelf] {
            if (auto self = std::static_pointer_cast<TabBar>(weakSelf.lock())) self->rebuild();
        };
        bool selected = item == selected_;
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(item->title(), ControlStateNormal);
        // The selected item takes the tint colour; others take the unselected tint, or gray.
        button->setTitleColor(selected ? tintColor() : unselectedTint_.value_or(Color::gray()), ControlStateNormal);
        auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
        button->setImage(image, ControlStateNormal);
        button->setSelected(selected);
        button->setEnabled(item->isEnabled());
        button->setTag(item->tag());
        if (item->badgeValue()) button->setAccessibilityLabel("badge " + *item->badgeValue());
        // The button captures its index. tapped checks it again, since the items may change before
        // the tap.
        button->addTarget(nullptr, [weakSelf, i](Control&) {
            if (auto self = std::static_pointer_cast<TabBar>(weakSelf.lock())) self->tapped(i);
        }, ControlEventTouchUpInside);
        buttons_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void TabBar::tapped(std::size_t index) {
    if (index >= items_.size()) return;
    auto keep = sharedAs<TabBar>();
    auto item = items_[index];
    if (onSelect) onSelect(*item);
    else setSelectedItem(item);
    if (auto d = delegate_.lock()) d->tabBarDidSelectItem(*this, *item);
}

void TabBar::layoutSubviews() {
    View::layoutSubviews();
    if (buttons_.empty()) return;
    // Width 320 with 4 buttons gives cells 80 wide at x 0, 80, 160 and 240, each kHeight tall.
    double w = bounds().width() / static_cast<double>(buttons_.size());
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setFrame({w * i, 0, w, kHeight});
}

void TabBar::describe(std::vector<std::string>& out) const {
    if (selected_) out.push_back("selected=" + quoteForDump(selected_->title()));
    for (const auto& item : items_)
        if (item->badgeValue()) out.push_back("badge[" + item->title() + "]=" + *item->badgeValue());
    View::describe(out);
}

}  // namespace ui
