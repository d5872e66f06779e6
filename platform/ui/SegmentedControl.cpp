/*
 * Keeps three vectors (titles, images, enabled flags) indexed by segment and kept the same length
 * by every insert, remove and clear, plus a signed selected index that shifts with them. A
 * finished tap picks a segment by splitting the bounds width evenly. It then either moves the
 * selection and sends value-changed, or, when momentary, reports the tap and returns to no
 * selection. Size and dump text come from the titles alone.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Touch.h"

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : Control(Rect{}), titles_(std::move(titles)), images_(titles_.size()), enabled_(titles_.size(), true) {}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    // Any index outside 0..count-1 becomes kNoSegment. Selecting from code sends no value-changed
    // action.
    selected_ = index >= 0 && static_cast<std::size_t>(index) < titles_.size() ? index : kNoSegment;
    setNeedsDisplay();
    didSetProperty("selectedSegmentIndex");
}

void SegmentedControl::insertSegment(const std::string& title, std::size_t index) {
    // An index past the end appends. The selection shifts up when the new segment lands at or
    // before it; kNoSegment (-1) never shifts.
    index = std::min(index, titles_.size());
    titles_.insert(titles_.begin() + static_cast<long>(index), title);
    images_.insert(images_.begin() + static_cast<long>(index), nullptr);
    enabled_.insert(enabled_.begin() + static_cast<long>(index), true);
    if (selected_ >= static_cast<long>(index)) ++selected_;
    invalidateIntrinsicContentSize();
}

// An out-of-range index is ignored. Removing the selected segment clears the selection, and a
// later selection moves down by one.
void SegmentedControl::removeSegment(std::size_t index) {
    if (index >= titles_.size()) return;
    titles_.erase(titles_.begin() + static_cast<long>(index));
    images_.erase(images_.begin() + static_cast<long>(index));
    enabled_.erase(enabled_.begin() + static_cast<long>(index));
    if (selected_ == static_cast<long>(index)) selected_ = kNoSegment;
    else if (selected_ > static_cast<long>(index)) --selected_;
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    images_.clear();
    enabled_.clear();
    selected_ = kNoSegment;
}

std::string SegmentedControl::titleForSegment(std::size_t index) const {
    return index < titles_.size() ? titles_[index] : std::string();
}

void SegmentedControl::setTitle(const std::string& title, std::size_t index) {
    if (index < titles_.size()) titles_[index] = title;
}

std::shared_ptr<Image> SegmentedControl::imageForSegment(std::size_t index) const {
    return index < images_.size() ? images_[index] : nullptr;
}

void SegmentedControl::setImage(std::shared_ptr<Image> image, std::size_t index) {
    if (index < images_.size()) images_[index] = std::move(image);
}

bool SegmentedControl::isEnabledForSegment(std::size_t index) const { return index < enabled_.size() && enabled_[index]; }

void SegmentedControl::setEnabled(bool enabled, std::size_t index) {
    if (index < enabled_.size()) enabled_[index] = enabled;
}

void SegmentedControl::touchesEnded(const TouchSet& touches, const Event& event) {
    // Not tracking, no touches or no segments: only the base handling runs.
    if (!isTracking() || touches.empty() || titles_.empty()) return Control::touchesEnded(touches, event);
    // Holds a strong reference so the control outlives the actions sent below.
    auto keep = sharedAs<SegmentedControl>();
    auto p = touches.front()->locationInView(this);
    Control::touchesEnded(touches, event);
    // A finger lifted outside the bounds selects nothing, though tracking has still ended.
    if (!bounds().contains(p)) return;
    // Equal slices: width 300 with 3 segments gives 100 each, so x = 250 picks index 2.
    auto index = static_cast<std::size_t>(p.x / (bounds().width() / static_cast<double>(titles_.size())));
    if (index >= titles_.size() || !enabled_[index]) return;
    // Tapping the segment already selected sends nothing unless the control is momentary.
    if (!momentary_ && static_cast<long>(index) == selected_) return;
    selected_ = momentary_ ? kNoSegment : static_cast<long>(index);
    if (momentary_) {
        // A momentary control reports the tapped segment, then shows none.
        selected_ = static_cast<long>(index);
        sendActionsForControlEvents(ControlEventValueChanged);
        selected_ = kNoSegment;
        return;
    }
    didSetProperty("selectedSegmentIndex");
    sendActionsForControlEvents(ControlEventValueChanged);
}

Size SegmentedControl::intrinsicContentSize() const {
    double widest = 0;
    // Each segment is as wide as the widest title at 13 points plus 20. A widest title of 60
    // across 3 segments gives 240 × 28; with no segments the width is 0.
    for (const auto& t : titles_) widest = std::max(widest, TextMeasure::measure(t, Font::systemFont(13)).width + 20);
    return {widest * static_cast<double>(titles_.size()), 28};
}

void SegmentedControl::describe(std::vector<std::string>& out) const {
    std::string segments;
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        if (i) segments += "|";
        // The selected title is bracketed, as in A|[B]|C.
        segments += static_cast<long>(i) == selected_ ? "[" + titles_[i] + "]" : titles_[i];
    }
    out.push_back("segments=" + quoteForDump(segments));
    Control::describe(out);
}

}  // namespace ui
