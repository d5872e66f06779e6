/*
 * Implements the recognizer state machine that subclasses drive through setState from their touch
 * callbacks. A move out of Possible into Began or Ended first checks the recognizers required to
 * fail: one that already recognized forces Failed, and one still tracking touches in Possible
 * parks the wanted state in pending_, which requiredDidFinish later replays or fails. Recognition
 * then fails peers unless a delegate lets both run, actions run for reporting states, and
 * finishing notifies dependents. Links between recognizers are weak pointers, so a destroyed one
 * simply drops out.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

// A null owner, so this action never expires.
GestureRecognizer::GestureRecognizer(Action action) { addTarget(nullptr, std::move(action)); }

void GestureRecognizer::addTarget(const std::shared_ptr<const void>& owner, Action action) {
    // hasOwner records whether an owner was given, because an empty weak_ptr cannot tell a null
    // owner from an expired one; key is the raw address that removeTarget matches. An empty action
    // is ignored.
    if (action) targets_.push_back({owner != nullptr, owner, owner.get(), std::move(action)});
}

void GestureRecognizer::removeTarget(const void* owner) {
    // A null owner removes every target.
    std::erase_if(targets_, [owner](const Target& t) { return !owner || t.key == owner; });
}

std::shared_ptr<View> GestureRecognizer::view() const {
    // view_ is a raw pointer; the shared pointer comes from the view's weak_from_this, so a view
    // no longer owned by any shared_ptr gives nullptr.
    return view_ ? std::static_pointer_cast<View>(view_->weak_from_this().lock()) : nullptr;
}

void GestureRecognizer::attachTo(View* view) { view_ = view; }

void GestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    // Disabling in the middle of a gesture cancels it; a gesture still in Possible stays there.
    if (!e && (state_ == State::Began || state_ == State::Changed)) setState(State::Cancelled);
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // Skips a null recognizer and this recognizer itself, which would otherwise wait on itself.
    if (!other || other.get() == this) return;
    requiredToFail_.push_back(other);
    // The link is recorded both ways: this recognizer waits on `other`, and `other` tells this one
    // when it finishes.
    other->dependents_.push_back(sharedAs<GestureRecognizer>());
}

Point GestureRecognizer::locationInView(const View* view) const {
    // With no touches, the last centroid (window coordinates) is converted into the view; a null
    // view gets window coordinates.
    if (touches_.empty()) {
        if (!view) return lastLocation_;
        auto* self = const_cast<GestureRecognizer*>(this);
        (void)self;
        return view->convertPointFrom(lastLocation_, nullptr);
    }
    // The mean of the touch locations: touches at (0, 0) and (10, 20) give (5, 10).
    Point sum;
    for (const auto& t : touches_) {
        auto p = t->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    return {sum.x / touches_.size(), sum.y / touches_.size()};
}

void GestureRecognizer::trackTouches(const TouchSet& touches, bool add) {
    for (const auto& t : touches) {
        // Adding a touch that is already tracked, or removing one that is not, changes nothing.
        auto it = std::find(touches_.begin(), touches_.end(), t);
        if (add && it == touches_.end()) touches_.push_back(t);
        if (!add && it != touches_.end()) touches_.erase(it);
    }
    // After the last tracked touch is removed, the location becomes that of the first touch given,
    // so locationInView still reports where the gesture ended.
    if (!touches_.empty()) lastLocation_ = locationInView(nullptr);
    else if (!touches.empty()) lastLocation_ = touches.front()->locationInView(nullptr);
}

void GestureRecognizer::forgetTouch(const std::shared_ptr<Touch>& touch) { std::erase(touches_, touch); }

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) { trackTouches(touches, true); }
void GestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    // Only the cached centroid is refreshed; the moved touches are the same objects that are
    // already tracked.
    if (!touches.empty()) lastLocation_ = locationInView(nullptr);
}
void GestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) { trackTouches(touches, false); }
void GestureRecognizer::touchesCancelled(const TouchSet& touches, const Event&) {
    trackTouches(touches, false);
    // A gesture under way is cancelled; one not yet recognized fails.
    if (state_ == State::Began || state_ == State::Changed) setState(State::Cancelled);
    else if (state_ == State::Possible) setState(State::Failed);
}

void GestureRecognizer::reset() {
    // The delegate, targets and requirements are kept; only the state of this gesture is cleared.
    state_ = State::Possible;
    pending_.reset();
    touches_.clear();
}

bool GestureRecognizer::isFinished() const {
    return state_ == State::Ended || state_ == State::Failed || state_ == State::Cancelled;
}

bool GestureRecognizer::hasRecognized() const {
    return state_ == State::Began || state_ == State::Changed || state_ == State::Ended;
}

// A required recognizer blocks only while it is in Possible, attached to a view and holding
// touches.
bool GestureRecognizer::waitingForRequiredFailures() const {
    for (const auto& w : requiredToFail_)
        if (auto r = w.lock(); r && r->state_ == State::Possible && r->view_ && !r->touches_.empty()) return true;
    return false;
}

void GestureRecognizer::setState(State s) {
    // Holds this recognizer alive, since actions and the callbacks of dependents may drop its last
    // other reference.
    auto keep = sharedAs<GestureRecognizer>();
    // Only a move from Possible to Began or Ended counts as starting; only starting moves go
    // through requirements, the delegate and failOthers.
    bool starting = state_ == State::Possible && (s == State::Began || s == State::Ended);
    if (starting) {
        for (const auto& w : requiredToFail_) {
            auto r = w.lock();
            if (r && r->hasRecognized()) {
                // A required recognizer that has already recognized makes this one fail.
                s = State::Failed;
                break;
            }
        }
        if (s != State::Failed && waitingForRequiredFailures()) {
            // The wanted state is parked: the state stays Possible and no action runs until
            // requiredDidFinish resumes it.
            pending_ = s;
            return;
        }
        if (s != State::Failed) {
            // The delegate is asked only once the requirements have cleared.
            if (auto d = delegate_.lock(); d && !d->gestureRecognizerShouldBegin(*this)) s = State::Failed;
        }
    }
    // The state is set before peers are failed, so each peer's checks see this recognizer as
    // recognized.
    state_ = s;
    if (starting && s != State::Failed) failOthers();
    // Possible and Failed never report; Cancelled does.
    if (s != State::Failed && s != State::Possible) sendActions();
    // Dependents hear of Ended, Failed and Cancelled alike.
    if (isFinished()) {
        for (const auto& w : dependents_)
            if (auto d = w.lock()) d->requiredDidFinish(*this);
    }
}

void GestureRecognizer::requiredDidFinish(GestureRecognizer& other) {
    // Acts only when a state was parked and nothing has moved this recognizer since.
    if (!pending_ || state_ != State::Possible) return;
    auto wanted = *pending_;
    pending_.reset();
    // When the required recognizer failed, the wanted state goes through setState again, so
    // another requirement may park it once more; when it recognized or was cancelled, this one
    // fails.
    if (other.state_ == State::Failed) setState(wanted);
    else setState(State::Failed);
}

void GestureRecognizer::failOthers() {
    for (const auto& w : peers_) {
        auto other = w.lock();
        // Skips expired peers, this recognizer itself, and peers already out of Possible.
        if (!other || other.get() == this || other->state_ != State::Possible) continue;
        auto mine = delegate_.lock();
        auto theirs = other->delegate_.lock();
        // Either delegate allowing simultaneous recognition is enough.
        bool together = (mine && mine->gestureRecognizerShouldRecognizeSimultaneously(*this, *other)) ||
                        (theirs && theirs->gestureRecognizerShouldRecognizeSimultaneously(*other, *this));
        // A peer that requires this recognizer to fail must fail, even when the delegates allow
        // both.
        bool dependsOnMe = std::any_of(other->requiredToFail_.begin(), other->requiredToFail_.end(),
                                       [this](const auto& r) { return r.lock().get() == this; });
        if (!together || dependsOnMe) other->setState(State::Failed);
    }
}

void GestureRecognizer::sendActions() {
    // A discrete gesture reports only at Ended.
    if (isDiscrete() && state_ != State::Ended) return;
    // A copy, so an action that adds or removes targets does not disturb the loop.
    auto targets = targets_;
    for (auto& t : targets) {
        // An expired owner's action is skipped; its entry stays until removeTarget.
        if (t.hasOwner && t.owner.expired()) continue;
        t.action(*this);
    }
}

}  // namespace ui
