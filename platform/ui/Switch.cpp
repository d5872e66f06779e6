/*
 * Flips the on state when a tracked touch ends near the switch, then sends value-changed.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Touch.h"

namespace ui {

Switch::Switch(const Rect& frame) : Control({frame.origin, {51, 31}}) {}

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
    didSetProperty("on");
}

void Switch::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!isTracking()) return;
    auto keep = sharedAs<Switch>();
    // A lift up to 20 points outside the bounds still counts as a tap.
    bool inside = !touches.empty() && bounds().insetBy({-20, -20, -20, -20}).contains(touches.front()->locationInView(this));
    if (inside) {
        on_ = !on_;
        didSetProperty("on");
        setNeedsDisplay();
    }
    Control::touchesEnded(touches, event);
    // The action goes out only after base tracking ends, while keep holds the switch alive.
    if (inside) sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::describe(std::vector<std::string>& out) const {
    out.push_back(on_ ? "on" : "off");
    Control::describe(out);
}

}  // namespace ui
