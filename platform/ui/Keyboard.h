#pragma once

// The on-screen keyboard, as far as screens see it: it shows when a text
// input becomes first responder and hides when the last one resigns, with the
// will/did show and hide notifications of the notification centre. The "will"
// notifications are posted at once, the "did" ones after kAnimationSeconds on
// the run-loop clock. User info: kFrameBeginKey and kFrameEndKey as
// dictionaries {x, y, width, height}, kAnimationDurationKey in seconds.

#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Keyboard {
public:
    static constexpr const char* WillShowNotification = "KeyboardWillShowNotification";
    static constexpr const char* DidShowNotification = "KeyboardDidShowNotification";
    static constexpr const char* WillHideNotification = "KeyboardWillHideNotification";
    static constexpr const char* DidHideNotification = "KeyboardDidHideNotification";
    static constexpr const char* WillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
    static constexpr const char* kFrameBeginKey = "KeyboardFrameBegin";
    static constexpr const char* kFrameEndKey = "KeyboardFrameEnd";
    static constexpr const char* kAnimationDurationKey = "KeyboardAnimationDuration";
    static constexpr double kAnimationSeconds = 0.25;

    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // The keyboard's frame in screen coordinates (off screen while hidden).
    Rect frame() const;
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }

    // Called by text inputs.
    void inputDidBecomeFirstResponder();
    void inputDidResignFirstResponder();

    static foundation::Value valueFromRect(const Rect& r);
    static Rect rectFromValue(const foundation::Value& v);

private:
    void post(const char* will, const char* did, const Rect& begin, const Rect& end);
    bool visible_ = false;
    double height_ = 216;
    unsigned generation_ = 0;  // a "did" notification of an outdated change is dropped
};

}  // namespace ui
