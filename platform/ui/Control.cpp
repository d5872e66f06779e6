/*
 * Implements a control's state bits, its target-action list and its touch tracking. Touches that
 * begin, move, end or cancel each update the highlight and tracking state, then dispatch a mask of
 * control events through sendActionsForControlEvents. Each target is a shared record with an
 * optional weak owner. Dispatch skips targets whose owner has expired and drops them afterwards.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace ui {

void Control::setEnabled(bool e) {
    enabled_ = e;
    stateDidChange();
    setNeedsDisplay();
    didSetProperty("enabled");
}

void Control::setSelected(bool s) {
    selected_ = s;
    stateDidChange();
    setNeedsDisplay();
    didSetProperty("selected");
}

void Control::setHighlighted(bool h) {
    highlighted_ = h;
    stateDidChange();
    setNeedsDisplay();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    // Disabled is a bit set when the control is not enabled, so a fresh control's state is 0
    // (normal).
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::addTarget(const std::shared_ptr<const void>& owner, Action action, unsigned events) {
    if (!action || events == 0) return;
    // hasOwner separates a null owner, which never expires, from an owner that has gone. ownerKey
    // is the raw address that removeTarget matches against.
    targets_.push_back(std::make_shared<Target>(Target{owner != nullptr, owner, owner.get(), std::move(action), events}));
}

void Control::removeTarget(const void* owner, unsigned events) {
    for (auto& t : targets_)
        if (!owner || t->ownerKey == owner) t->events &= ~events;
    // A target keeps whatever event bits were not removed and is deleted only when none remain.
    std::erase_if(targets_, [](const auto& t) { return t->events == 0; });
}

std::size_t Control::actionCount(unsigned events) const {
    return static_cast<std::size_t>(std::count_if(targets_.begin(), targets_.end(), [events](const auto& t) {
        return (t->events & events) != 0 && (!t->hasOwner || !t->owner.expired());
    }));
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (const auto& t : targets_) all |= t->events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto keepAlive = sharedAs<Control>();  // an action may close the screen that holds us
    // Dispatch works on a copy, so targets that an action adds or removes take effect only after
    // this call.
    auto targets = targets_;
    // Bits go from lowest to highest, so a target registered for both TouchDown and
    // TouchDownRepeat runs twice, down first, when both are sent.
    for (unsigned bit = 1; bit != 0; bit <<= 1) {
        if (!(events & bit)) continue;
        for (const auto& t : targets) {
            if (!(t->events & bit)) continue;
            if (t->hasOwner && t->owner.expired()) continue;
            t->action(*this);
        }
    }
    std::erase_if(targets_, [](const auto& t) { return t->hasOwner && t->owner.expired(); });
}

bool Control::isInside(Point p) const {
    auto b = bounds();
    double s = touchSlop();
    // With the default slop of 70, a control spanning x 0 to 100 counts x = 170 as inside and x =
    // 171 as outside.
    return p.x >= b.minX() - s && p.x <= b.maxX() + s && p.y >= b.minY() - s && p.y <= b.maxY() + s;
}

std::shared_ptr<View> Control::hitTest(Point p, const Event* event) {
    if (!enabled_) {
        // A disabled control takes the touch (nothing under it gets it) but does nothing.
        return View::hitTest(p, event) ? sharedAs<View>() : nullptr;
    }
    return View::hitTest(p, event);
}

void Control::touchesBegan(const TouchSet& touches, const Event&) {
    if (!enabled_ || touches.empty()) return;
    auto keepAlive = sharedAs<Control>();
    tracking_ = true;
    inside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(touches.front()->tapCount() > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                                                 : ControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
    if (!tracking_ || touches.empty()) return;
    auto keepAlive = sharedAs<Control>();
    bool inside = isInside(touches.front()->locationInView(this));
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter or exit is added only on a crossing: moving from inside to outside sends DragOutside
    // together with DragExit.
    if (inside != inside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    inside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
    if (!tracking_ || touches.empty()) return;
    auto keepAlive = sharedAs<Control>();
    tracking_ = false;
    bool inside = isInside(touches.front()->locationInView(this));
    setHighlighted(false);
    // Release uses the same slop test as dragging, so lifting just outside the bounds still counts
    // as inside.
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside
                                  : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event&) {
    if (!tracking_) return;
    auto keepAlive = sharedAs<Control>();
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::describe(std::vector<std::string>& out) const {
    View::describe(out);
    if (!enabled_) out.push_back("disabled");
    if (selected_) out.push_back("selected");
    if (highlighted_) out.push_back("highlighted");
}

}  // namespace ui
