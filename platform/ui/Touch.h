#pragma once

// A finger on the screen: its phase, where it is and where it was, in window
// coordinates, the view it began in and the recognizers that see it.

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;
class Touch;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Phase phase() const { return phase_; }
    // Location and previous location in the view's coordinates (window coordinates for nullptr).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    int tapCount() const { return tapCount_; }
    // Seconds on the run-loop clock.
    double timestamp() const { return timestamp_; }

    // Set by the window that delivers the touch.
    void update(Phase phase, Point windowLocation, double timestamp);
    void begin(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& view, Point windowLocation,
               double timestamp, int tapCount);
    std::vector<std::weak_ptr<GestureRecognizer>>& recognizers() { return recognizers_; }

private:
    Phase phase_ = Phase::Began;
    Point location_, previous_;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    int tapCount_ = 1;
    double timestamp_ = 0;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
};

struct Event {
    TouchSet allTouches;
    double timestamp = 0;
};

}  // namespace ui
