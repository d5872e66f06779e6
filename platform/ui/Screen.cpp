/*
 * Holds the shared screen settings and two device presets.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/SharedInstances.h"

namespace ui {

Screen& Screen::main() { return foundation::SharedInstances::get<Screen>(); }

EdgeInsets Screen::safeAreaInsets() const {
    double top = statusBarHeight();
    // With a home indicator, the top inset keeps the full bar height even when the bar is hidden:
    // the notched preset with a hidden bar gives 44, and the plain phone gives 0.
    if (homeIndicator_ > 0 && statusBarHeight_ > top) top = statusBarHeight_;
    return {top, 0, homeIndicator_, 0};
}

void Screen::usePhone() {
    size_ = {375, 667};
    statusBarHeight_ = 20;
    homeIndicator_ = 0;
}

void Screen::useNotchedPhone() {
    size_ = {375, 812};
    statusBarHeight_ = 44;
    homeIndicator_ = 34;
}

}  // namespace ui
