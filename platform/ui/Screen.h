#pragma once

// The screen the program runs on: size in points, scale, status bar height,
// visibility and orientation, and the home-indicator inset. Tests set them;
// a fresh instance (after SharedInstances::resetAll) is a 375 × 667 phone at
// scale 2 with a 20-point status bar in portrait.

#include "platform/ui/Geometry.h"

namespace ui {

// Values as the platform numbers them.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,  // home button on the right
    LandscapeLeft = 4,   // home button on the left
};

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {{0, 0}, size_}; }
    void setSize(Size size) { size_ = size; }
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s; }
    double statusBarHeight() const { return statusBarHidden_ ? 0 : statusBarHeight_; }
    void setStatusBarHeight(double h) { statusBarHeight_ = h; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
    Rect statusBarFrame() const { return {0, 0, size_.width, statusBarHeight()}; }
    InterfaceOrientation orientation() const { return orientation_; }
    void setOrientation(InterfaceOrientation o) { orientation_ = o; }
    double homeIndicatorHeight() const { return homeIndicator_; }
    void setHomeIndicatorHeight(double h) { homeIndicator_ = h; }
    // Top: the status bar (44 on a notched screen even when hidden); bottom: the home indicator.
    EdgeInsets safeAreaInsets() const;

    // Presets: a 375 × 667 phone (20-point bar) and a notched 375 × 812 phone (44-point bar, 34 below).
    void usePhone();
    void useNotchedPhone();

private:
    Size size_{375, 667};
    double scale_ = 2;
    double statusBarHeight_ = 20;
    bool statusBarHidden_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    double homeIndicator_ = 0;
};

}  // namespace ui
