/*
 * Tracks touches as a swipe: records where and when the fingers went down, then fails or ends on
 * the first move that settles the question.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    // The start is set only when every current touch is new in this event, that is, on the first
    // touches.
    if (currentTouches().size() == touches.size()) {
        start_ = locationInView(nullptr);
        startTime_ = event.timestamp;
    }
    // More fingers than required fails at once.
    if (currentTouches().size() > static_cast<std::size_t>(touchesRequired_)) setState(State::Failed);
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() != State::Possible) return;
    // Moves arriving more than 0.5 s after the start fail.
    if (event.timestamp - startTime_ > 0.5) {
        setState(State::Failed);
        return;
    }
    if (currentTouches().size() != static_cast<std::size_t>(touchesRequired_)) return;
    auto p = locationInView(nullptr);
    double dx = p.x - start_.x, dy = p.y - start_.y;
    unsigned moved = 0;
    // A direction counts only at 50 points or more and over twice the other axis: dx 60, dy 20
    // gives Right; dx 60, dy 40 gives nothing yet.
    if (std::abs(dx) >= 50 && std::abs(dx) > 2 * std::abs(dy)) moved = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    if (std::abs(dy) >= 50 && std::abs(dy) > 2 * std::abs(dx)) moved = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    if (moved == 0) return;
    // Any clear move outside the allowed mask fails rather than waiting.
    setState((moved & direction_) ? State::Ended : State::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // Lifting every finger before a clear swipe fails.
    if (state() == State::Possible && currentTouches().empty()) setState(State::Failed);
}

}  // namespace ui
