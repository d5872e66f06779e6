#pragma once

// Recognizes a quick swipe: the fingers move at least 50 points in one of the
// allowed directions (mostly along it) within 0.5 s on the run-loop clock.
// Discrete: the action runs once, on recognition.

#include "platform/ui/GestureRecognizer.h"

namespace ui {

enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    unsigned direction() const { return direction_; }
    void setDirection(unsigned d) { direction_ = d; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

protected:
    bool isDiscrete() const override { return true; }

private:
    unsigned direction_ = SwipeDirectionRight;
    int touchesRequired_ = 1;
    Point start_;
    double startTime_ = 0;
};

}  // namespace ui
