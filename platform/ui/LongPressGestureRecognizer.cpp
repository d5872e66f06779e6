/*
 * Recognizes a press of a set number of touches that is held for a set time without drifting too
 * far, then reports moves while held and ends when every touch lifts. touchesBegan starts a
 * run-loop timer that moves the state to Began. generation_ is bumped on every start, failure, end
 * and reset, so a timer from an earlier press finds a stale number and does nothing.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <chrono>
#include <cmath>

#include "platform/dispatch/RunLoop.h"

namespace ui {

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    if (currentTouches().size() != static_cast<std::size_t>(touchesRequired_)) return;
    // Only the starting point of this press is kept; touchesMoved measures drift from it.
    start_ = locationInView(nullptr);
    auto generation = ++generation_;
    std::weak_ptr<LongPressGestureRecognizer> weak = sharedAs<LongPressGestureRecognizer>();
    // The duration in seconds becomes whole nanoseconds for the run loop, so 0.5 gives 500,000,000
    // ns.
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(minimumDuration_));
    dispatch::mainloop::after(wait, [weak, generation] {
        auto self = weak.lock();
        // The weak pointer lets the timer outlive the recognizer, and the generation check drops
        // timers from presses that failed, ended or were reset.
        if (!self || self->generation_ != generation || self->state() != State::Possible) return;
        if (self->currentTouches().empty()) return;
        self->setState(State::Began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() == State::Possible) {
        auto p = locationInView(nullptr);
        // The drift is the straight-line distance, and only going past the limit fails the press:
        // a move of (6, 8) is exactly 10 and keeps a 10-point press alive.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
            ++generation_;
            setState(State::Failed);
        }
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // Lifting one of several touches changes nothing; only the last lift decides, giving Ended
    // once recognized and Failed if the timer had not fired yet.
    if (!currentTouches().empty()) return;
    ++generation_;
    if (state() == State::Began || state() == State::Changed) setState(State::Ended);
    else if (state() == State::Possible) setState(State::Failed);
}

void LongPressGestureRecognizer::reset() {
    ++generation_;
    GestureRecognizer::reset();
}

}  // namespace ui
