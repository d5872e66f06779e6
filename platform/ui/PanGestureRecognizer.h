#pragma once

// Recognizes a drag: begins once the fingers have moved 10 points, reports
// each move, ends when they lift. Translation and velocity are measured from
// the start, in a view's coordinates.

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, from the last two moves on the run-loop clock.
    Point velocityInView(const View* view) const;
    int minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(int n) { minTouches_ = n < 1 ? 1 : n; }
    int maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }
    // Only touches that begin within this many points of the view's left edge
    // start the gesture (0: anywhere). The back swipe uses it.
    double leftEdgeWidth() const { return edgeWidth_; }
    void setLeftEdgeWidth(double w) { edgeWidth_ = w; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int minTouches_ = 1, maxTouches_ = 1000;
    double edgeWidth_ = 0;
    Point start_, last_, previous_;  // window coordinates
    double lastTime_ = 0, previousTime_ = 0;
    bool refused_ = false;
};

}  // namespace ui
