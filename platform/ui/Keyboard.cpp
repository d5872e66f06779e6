/*
 * Tracks whether the on-screen keyboard is up and announces each show or hide through the default
 * notification centre. Text inputs call the first-responder hooks, which take the frame before and
 * after flipping visible_. post then sends the change-frame and will notifications at once and
 * schedules the did notification after kAnimationSeconds on the main run loop.
 */
#include "platform/ui/Keyboard.h"

#include <chrono>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"

namespace ui {

Keyboard& Keyboard::shared() { return foundation::SharedInstances::get<Keyboard>(); }

Rect Keyboard::frame() const {
    auto screen = Screen::main().bounds();
    double h = height_ + Screen::main().homeIndicatorHeight();
    // The home indicator adds to the height, and a hidden frame starts at the screen's bottom
    // edge: with screen height 800, height 216 and indicator 34, the shown y is 550 and the hidden
    // y is 800.
    return {0, visible_ ? screen.height() - h : screen.height(), screen.width(), h};
}

foundation::Value Keyboard::valueFromRect(const Rect& r) {
    return foundation::Value::dict({{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
}

Rect Keyboard::rectFromValue(const foundation::Value& v) {
    return {v["x"].doubleValue(), v["y"].doubleValue(), v["width"].doubleValue(), v["height"].doubleValue()};
}

void Keyboard::post(const char* will, const char* did, const Rect& begin, const Rect& end) {
    auto info = foundation::Value::dict({{kFrameBeginKey, valueFromRect(begin)},
                                         {kFrameEndKey, valueFromRect(end)},
                                         {kAnimationDurationKey, kAnimationSeconds}});
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(WillChangeFrameNotification, {}, info);
    center.post(will, {}, info);
    std::string didName = did;
    // A later change bumps the counter, so the pending did notification of an earlier change finds
    // a newer generation and is dropped.
    auto generation = ++generation_;
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(kAnimationSeconds));
    dispatch::mainloop::after(wait, [didName, info, generation] {
        if (Keyboard::shared().generation_ != generation) return;
        foundation::NotificationCenter::defaultCenter().post(didName, {}, info);
    });
}

void Keyboard::inputDidBecomeFirstResponder() {
    auto begin = frame();
    visible_ = true;
    post(WillShowNotification, DidShowNotification, begin, frame());
}

void Keyboard::inputDidResignFirstResponder() {
    if (!visible_) return;
    // Moving from one field to another keeps the keyboard up.
    if (Responder::isChangingFirstResponder()) return;
    auto begin = frame();
    visible_ = false;
    post(WillHideNotification, DidHideNotification, begin, frame());
}

}  // namespace ui
