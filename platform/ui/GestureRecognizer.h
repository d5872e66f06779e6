#pragma once

// ui::GestureRecognizer: watches the touches of its view (and the view's
// subviews) and turns them into a gesture. Its actions run on each state
// change that matters (began, changed, ended, cancelled; discrete gestures
// only on recognition). Once it recognizes, other recognizers of the same
// touches fail unless a delegate lets them run together, and the view's own
// touches are cancelled when cancelsTouchesInView. Time-based parts (long
// press, multiple taps) follow the run-loop clock.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"
#include "platform/ui/Touch.h"

namespace ui {

class View;
class GestureRecognizer;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& g, Touch& touch) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& g, GestureRecognizer& other) {
        return false;
    }
};

class GestureRecognizer : public Object {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);

    // `owner` (may be null) identifies the action and ends it when it expires.
    void addTarget(const std::shared_ptr<const void>& owner, Action action);
    template <class T, class G>
    void addTarget(const std::shared_ptr<T>& receiver, void (T::*method)(G&)) {
        std::weak_ptr<T> weak = receiver;
        addTarget(std::static_pointer_cast<const void>(receiver), [weak, method](GestureRecognizer& g) {
            if (auto r = weak.lock()) ((*r).*method)(static_cast<G&>(g));
        });
    }
    void removeTarget(const void* owner);

    State state() const { return state_; }
    std::shared_ptr<View> view() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }
    bool delaysTouchesBegan() const { return delaysBegan_; }
    void setDelaysTouchesBegan(bool d) { delaysBegan_ = d; }
    std::weak_ptr<GestureRecognizerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
    // This recognizer waits until `other` fails, and fails when it recognizes.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // Centroid of the current touches in the view's coordinates.
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // Touch input, from the window.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible after a gesture (the window calls it when the touches are over).
    virtual void reset();
    // True for a gesture that ended, failed or was cancelled.
    bool isFinished() const;
    bool hasRecognized() const;

    // Sets the state from outside the touch flow (tests and the system's own
    // handlers) and runs the actions as a change to that state would.
    void forceState(State s) { setState(s); }

    // Internal: the window drops a touch that is over (also for a recognizer that has finished).
    void forgetTouch(const std::shared_ptr<Touch>& touch);
    // Internal: the window tells recognizers about each other.
    void attachTo(View* view);
    std::vector<std::weak_ptr<GestureRecognizer>>& peers() { return peers_; }

protected:
    // Moves the state; runs the actions where the gesture reports. Refused
    // (the state becomes Failed) when the delegate says it should not begin.
    void setState(State s);
    // Discrete gestures report only at recognition (Ended).
    virtual bool isDiscrete() const { return false; }
    void trackTouches(const TouchSet& touches, bool add);
    const TouchSet& currentTouches() const { return touches_; }

private:
    void sendActions();
    bool waitingForRequiredFailures() const;
    void failOthers();
    void requiredDidFinish(GestureRecognizer& other);

    State state_ = State::Possible;
    std::optional<State> pending_;  // held while a required recognizer may still recognize
    View* view_ = nullptr;          // cleared by the view
    bool enabled_ = true, cancelsTouches_ = true, delaysBegan_ = false;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    struct Target {
        bool hasOwner;
        std::weak_ptr<const void> owner;
        const void* key;
        Action action;
    };
    std::vector<Target> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_, dependents_, peers_;
    TouchSet touches_;
    Point lastLocation_;  // window coordinates of the last centroid
};

}  // namespace ui
