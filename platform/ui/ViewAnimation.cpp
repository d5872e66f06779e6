// View animations: the block changes the final values at once; the
// completion comes after delay + duration on the run-loop clock.

#include "platform/foundation/SharedInstances.h"
#include <algorithm>
#include <chrono>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
// State shared by every animation call in the process. depth counts nested run calls, so
// isInAnimationBlock is true only while a block executes. running is a stack that each block
// pushes before it runs and pops after, so runningAnimationEnd reads the innermost one.
struct AnimationState {
    bool enabled = true;
    int depth = 0;
    foundation::RecentRecords<ViewAnimationRecord> history{View::kKeptAnimations};
    std::vector<double> running;  // when each block running ends, innermost last (0: not animated)
};
AnimationState& state() {
    static AnimationState s;
    return s;
}
// Registers at static initialisation, so a SharedInstances reset empties the history and turns
// animations back on.
const bool kResetHook = [] {
    foundation::SharedInstances::addResetHook([] { View::resetAnimationHistory(); });
    return true;
}();

double clockSeconds() {
    return std::chrono::duration<double>(dispatch::Clock::current().now().time_since_epoch()).count();
}

// Records the call, runs the block synchronously, then schedules the completion after delay +
// duration. Example: duration 0.3 and delay 0.2 at clock 10 push a running end of 10.5 and fire
// the completion 0.5 s later. With animations disabled the duration becomes 0, so the running
// entry is 0, yet the delay still postpones the completion.
void run(double duration, double delay, unsigned options, const View::AnimationBlock& animations,
         View::Completion completion) {
    auto& s = state();
    if (!s.enabled) duration = 0;
    // The record's position before the push; the completion looks it up again by this index and
    // marks nothing when find returns no record.
    auto index = s.history.size();
    const double now = clockSeconds();
    s.history.push_back({duration, delay, options, now, false, false});
    ++s.depth;
    s.running.push_back(duration > 0 ? now + delay + duration : 0);
    if (animations) animations();
    s.running.pop_back();
    --s.depth;
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(delay + duration));
    // The completion always receives true.
    dispatch::mainloop::after(wait, [index, completion = std::move(completion)] {
        if (auto* record = state().history.find(index)) record->completed = record->finished = true;
        if (completion) completion(true);
    });
}
}  // namespace

void View::animate(double duration, AnimationBlock animations, Completion completion) {
    run(duration, 0, 0, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, AnimationBlock animations, Completion completion) {
    run(duration, delay, options, animations, std::move(completion));
}

// The two unnamed spring parameters are ignored; this behaves like the plain timed animate.
void View::animateSpring(double duration, double delay, double, double, unsigned options, AnimationBlock animations,
                         Completion completion) {
    run(duration, delay, options, animations, std::move(completion));
}

void View::transition(const std::shared_ptr<View>&, double duration, unsigned options, AnimationBlock animations,
                      Completion completion) {
    run(duration, 0, options, animations, std::move(completion));
}

// Pushes 0 so runningAnimationEnd reports "not animated" inside the block, and restores the
// earlier enabled flag so nested calls keep the outer setting. depth is not touched, so
// isInAnimationBlock still reflects any enclosing animate.
void View::performWithoutAnimation(const AnimationBlock& block) {
    auto& s = state();
    bool was = s.enabled;
    s.enabled = false;
    s.running.push_back(0);
    if (block) block();
    s.running.pop_back();
    s.enabled = was;
}

double View::runningAnimationEnd() {
    const auto& running = state().running;
    return running.empty() ? 0 : running.back();
}

// While a fade is still running, the larger of the starting and target alpha is shown. Example:
// fadeFrom_ 1, alpha_ 0 and fadeEnds_ 10.5 give 1 at clock 10.2 and 0 after 10.5.
double View::shownAlpha() const {
    return fadeEnds_ > 0 && clockSeconds() <= fadeEnds_ ? std::max(fadeFrom_, alpha_) : alpha_;
}

void View::setAnimationsEnabled(bool enabled) { state().enabled = enabled; }
bool View::areAnimationsEnabled() { return state().enabled; }
bool View::isInAnimationBlock() { return state().depth > 0; }
const foundation::RecentRecords<ViewAnimationRecord>& View::animationHistory() { return state().history; }
// Also turns animations back on, so a reset leaves no disabled state behind.
void View::resetAnimationHistory() {
    state().history.clear();
    state().enabled = true;
}

}  // namespace ui
