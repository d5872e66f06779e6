/*
 * Counts taps for a discrete recognizer: touchesBegan records the start point and the most fingers
 * seen, touchesMoved fails the gesture past 10 points of movement, and touchesEnded, once every
 * finger is up, checks the finger count and either ends the gesture or waits 350 ms for the next
 * tap. A generation counter, raised on each new touch and each wait, lets a stale timeout be
 * ignored.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <chrono>
#include <cmath>

#include "platform/dispatch/RunLoop.h"

namespace ui {

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != State::Possible) return;
    ++generation_;
    // The start point is taken only when these touches are all the current ones, so a finger
    // joining later does not move it.
    if (currentTouches().size() == touches.size()) start_ = locationInView(nullptr);
    maxTouches_ = std::max(maxTouches_, currentTouches().size());
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() != State::Possible) return;
    auto p = locationInView(nullptr);
    if (std::hypot(p.x - start_.x, p.y - start_.y) > 10) setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (state() != State::Possible || !currentTouches().empty()) return;
    if (maxTouches_ != static_cast<std::size_t>(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    maxTouches_ = 0;
    if (++taps_ >= tapsRequired_) {
        setState(State::Ended);
        return;
    }
    // Wait for the next tap; none in time fails the gesture.
    auto generation = ++generation_;
    std::weak_ptr<TapGestureRecognizer> weak = sharedAs<TapGestureRecognizer>();
    dispatch::mainloop::after(std::chrono::milliseconds(350), [weak, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || self->state() != State::Possible) return;
        self->setState(State::Failed);
        // A timed-out gesture is reset here, clearing the tap count.
        self->reset();
    });
}

void TapGestureRecognizer::reset() {
    // Between taps of a multi-tap gesture the count survives the touches' end.
    bool midGesture = state() == State::Possible && taps_ > 0 && taps_ < tapsRequired_;
    GestureRecognizer::reset();
    if (!midGesture) taps_ = 0;
    maxTouches_ = 0;
}

}  // namespace ui
