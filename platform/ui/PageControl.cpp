/*
 * Keeps the page count and current page in range and turns a finished tap into a one-page step.
 * The current page stays within 0 to pages − 1, or at 0 when there are no pages. A tap changes it
 * only when it ends inside the bounds and the step stays in range; it then reports the property
 * and sends value-changed.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace ui {

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long n) {
    pages_ = std::max(0L, n);
    // Clamped again so a smaller count pulls the current page back: at page 4 of 5, setting 3
    // pages makes it 2.
    current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
    setNeedsDisplay();
    didSetProperty("currentPage");
}

void PageControl::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!isTracking() || touches.empty()) return Control::touchesEnded(touches, event);
    // Held until return so this control stays alive through the base call and the actions sent
    // below.
    auto keep = sharedAs<PageControl>();
    // Read before the base call, which ends the tracking.
    auto p = touches.front()->locationInView(this);
    Control::touchesEnded(touches, event);
    if (!bounds().contains(p)) return;
    // A tap exactly at the centre counts as left of it and goes back.
    long next = p.x > bounds().midX() ? current_ + 1 : current_ - 1;
    // No wrap: a tap right of the centre on the last page does nothing.
    if (next < 0 || next >= pages_) return;
    current_ = next;
    didSetProperty("currentPage");
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::describe(std::vector<std::string>& out) const {
    out.push_back("page=" + std::to_string(current_) + "/" + std::to_string(pages_));
    Control::describe(out);
}

}  // namespace ui
