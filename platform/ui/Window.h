#pragma once

// ui::Window: the top of a view hierarchy. Several windows may be visible; one
// is the key window. A window shows its root screen (whose appearance follows
// the window's visibility) and delivers touches: hit testing, gesture
// recognizers first, then the touched view. Windows start hidden.

#include <memory>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;

namespace WindowLevel {
inline constexpr double Normal = 0;
inline constexpr double StatusBar = 1000;
inline constexpr double Alert = 2000;
}  // namespace WindowLevel

class Window : public View {
public:
    // An empty frame means the screen's bounds.
    explicit Window(const Rect& frame = {});
    ~Window() override;

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Replaces the root screen; on a visible window the old one disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> vc);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }
    // The screen's status bar and rounded-corner insets, for a window that fills the screen.
    EdgeInsets windowSafeAreaInsets() const;

    static std::shared_ptr<Window> keyWindow();
    // Visible windows from the lowest level up (equal levels in the order shown).
    static std::vector<std::shared_ptr<Window>> visibleWindows();
    // Every window that has been shown and is still alive.
    static std::vector<std::shared_ptr<Window>> allWindows();

    // Touch input, in window coordinates. touchBegan answers nullptr when the
    // point hits no view that takes touches.
    std::shared_ptr<Touch> touchBegan(Point p, int tapCount = 1);
    void touchMoved(const std::shared_ptr<Touch>& touch, Point p);
    void touchEnded(const std::shared_ptr<Touch>& touch);
    void touchCancelled(const std::shared_ptr<Touch>& touch);

    // The root screen sees a new size (rotation, a resized screen).
    void transitionToSize(Size size);

protected:
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

private:
    void registerShown();
    void deliver(const std::shared_ptr<Touch>& touch, Touch::Phase phase);

    std::shared_ptr<ViewController> root_;
    double level_ = WindowLevel::Normal;
    struct TouchRecord {
        std::shared_ptr<Touch> touch;
        bool viewCancelled = false;
    };
    std::vector<TouchRecord> touches_;
};

}  // namespace ui
