/*
 * Tracks one drag from touch callbacks. The first fingers down fix start_, each move shifts last_
 * into previous_ before taking the new location, and translation and velocity are read from these
 * window points. The state moves from Possible to Began once the drag reaches 10 points, then to
 * Changed on each move, and to Ended, or Failed, when the last finger lifts.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace ui {

namespace {
// A window-space vector expressed along a view's axes (views are not rotated).
Point vectorIn(Point v, const View*) { return v; }
}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorIn({last_.x - start_.x, last_.y - start_.y}, view);
}

// Moves start_ so that translationInView next returns `t`; e.g. last_ (50,40) with t (0,0) sets
// start_ to (50,40).
void PanGestureRecognizer::setTranslation(Point t, const View*) { start_ = {last_.x - t.x, last_.y - t.y}; }

Point PanGestureRecognizer::velocityInView(const View* view) const {
    double dt = lastTime_ - previousTime_;
    // Zero when only the first touch or two same-time moves were seen, so the division is skipped.
    if (dt <= 0) return {};
    return vectorIn({(last_.x - previous_.x) / dt, (last_.y - previous_.y) / dt}, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    // Holds only when every current touch arrived in this event, so a finger added later does not
    // restart the drag.
    if (currentTouches().size() == touches.size()) {
        start_ = last_ = previous_ = locationInView(nullptr);
        lastTime_ = previousTime_ = event.timestamp;
        refused_ = false;
        if (edgeWidth_ > 0) {
            auto v = view();
            auto local = v ? locationInView(v.get()) : start_;
            // The refusal waits for the next move, where it fails the gesture.
            refused_ = local.x > edgeWidth_;
        }
    }
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    previous_ = last_;
    previousTime_ = lastTime_;
    last_ = locationInView(nullptr);
    lastTime_ = event.timestamp;
    if (state() == State::Possible) {
        if (refused_) {
            setState(State::Failed);
            return;
        }
        auto n = static_cast<int>(currentTouches().size());
        if (n < minTouches_ || n > maxTouches_) return;
        // e.g. a move of (6,8) gives 10 and begins the gesture.
        if (std::hypot(last_.x - start_.x, last_.y - start_.y) >= 10) setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // While any finger is still down, the gesture goes on.
    if (!currentTouches().empty()) return;
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) setState(State::Failed);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    refused_ = false;
}

}  // namespace ui
