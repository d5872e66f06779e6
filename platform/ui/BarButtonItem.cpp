/*
 * Builds bar items from a title, an image, a system item or a custom view. Each setter here
 * reports the change through onChange, so the bar that shows the item can rebuild.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace ui {

namespace {
// Only a few system items get a text title; the rest, such as FlexibleSpace or Camera, get an
// empty one.
const char* systemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "Done";
        case BarButtonSystemItem::Cancel: return "Cancel";
        case BarButtonSystemItem::Edit: return "Edit";
        case BarButtonSystemItem::Save: return "Save";
        case BarButtonSystemItem::Undo: return "Undo";
        case BarButtonSystemItem::Redo: return "Redo";
        case BarButtonSystemItem::Add: return "+";
        default: return "";
    }
}
}  // namespace

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, Action action)
    : title_(systemTitle(item)), systemItem_(item), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

void BarButtonItem::setTitle(std::string t) {
    title_ = std::move(t);
    // Clearing the lookup makes title() return this fixed text again.
    titleLookup_ = nullptr;
    changed();
}
void BarButtonItem::setTitleLookup(TextLookup lookup) {
    titleLookup_ = std::move(lookup);
    changed();
}
void BarButtonItem::setImage(std::shared_ptr<Image> i) {
    image_ = std::move(i);
    changed();
}
void BarButtonItem::setCustomView(std::shared_ptr<View> v) {
    customView_ = std::move(v);
    changed();
}
void BarButtonItem::setEnabled(bool e) {
    enabled_ = e;
    changed();
}

void BarButtonItem::trigger() {
    if (!enabled_ || !action_) return;
    // Holds a strong reference while the action runs, so an action that drops the item's last
    // owner does not destroy the item mid-call.
    auto keep = weak_from_this().lock();
    // Copied so that an action that replaces itself through setAction keeps running from the copy.
    auto action = action_;
    action(*this);
}

}  // namespace ui
