#pragma once

// Recognizes a press held for minimumPressDuration (0.5 s on the run-loop
// clock) without moving more than allowableMovement (10 points); then reports
// changes while the finger moves and ends when it lifts.

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration() const { return minimumDuration_; }
    void setMinimumPressDuration(double s) { minimumDuration_ = s; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double m) { allowableMovement_ = m; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double minimumDuration_ = 0.5, allowableMovement_ = 10;
    int touchesRequired_ = 1;
    Point start_;
    unsigned generation_ = 0;
};

}  // namespace ui
