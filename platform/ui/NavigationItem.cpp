/*
 * Each setter for a navigation item stores its value and then calls changed(), which runs onChange
 * when a bar has set one, so the bar showing the item can refresh. The call comes even when the
 * value did not change.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

namespace ui {

void NavigationItem::setTitle(std::string t) {
    title_ = std::move(t);
    // Dropping the lookup makes title() return this fixed text again.
    titleLookup_ = nullptr;
    changed();
}
void NavigationItem::setTitleLookup(TextLookup lookup) {
    titleLookup_ = std::move(lookup);
    changed();
}
void NavigationItem::setTitleView(std::shared_ptr<View> v) {
    titleView_ = std::move(v);
    changed();
}
// A single item replaces the whole list; nullptr empties it.
void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    left_.clear();
    if (item) left_.push_back(std::move(item));
    changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    left_ = std::move(items);
    changed();
}
void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}
void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    right_ = std::move(items);
    changed();
}
void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    changed();
}
void NavigationItem::setHidesBackButton(bool h) {
    hidesBack_ = h;
    changed();
}
void NavigationItem::setLeftItemsSupplementBackButton(bool s) {
    supplementBack_ = s;
    changed();
}

}  // namespace ui
