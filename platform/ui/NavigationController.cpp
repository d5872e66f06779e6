/*
 * Keeps a stack of child screens and shows the top one's view inside a container view, under a
 * NavigationBar whose items mirror the stack, passing on appearance calls and delegate notices as
 * screens change. Push, pop, pop-to and set-stack first call finishPendingTransitions, edit
 * stack_, and then hand over to transition. transition refreshes the bar, inserts the incoming
 * view, sends the begin-appearance calls and willShow, and runs a finish closure, at once or
 * animated. That closure removes outgoing views, ends the appearance calls, detaches removed
 * children and sends didShow. The container's layout pass calls layoutContent to frame the bar and
 * the shown views. The back swipe goes through handleInteractivePop, which makes the same calls by
 * hand; while it runs, interactive_ keeps layoutContent from moving the dragged views.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
// The navigation controller's own view: lays out the bar and the top screen.
class NavigationContainerView : public View {
public:
    // The controller is held weakly; once it is gone, a layout pass does only the base View work.
    NavigationContainerView(std::weak_ptr<NavigationController> nav, const Rect& frame) : View(frame), nav_(std::move(nav)) {}
    void layoutSubviews() override {
        View::layoutSubviews();
        if (auto nav = nav_.lock()) nav->layoutContent();
    }
    std::weak_ptr<NavigationController> nav_;
};
}  // namespace

NavigationController::NavigationController() = default;

// The root is attached by hand rather than through push, because push reaches transition and
// sharedAs, and weak_from_this is still empty while the constructor runs; movingToParent_ is true
// only between the will/did pair.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    // A null root leaves an empty stack.
    if (!root) return;
    root->movingToParent_ = true;
    root->willMoveToParentViewController(this);
    children_.push_back(root);
    root->parent_ = this;
    stack_.push_back(root);
    root->didMoveToParentViewController(this);
    root->movingToParent_ = false;
}

// setView comes first so the recognizer created next finds a loaded view to attach to, and the bar
// is added before showView so the top screen is inserted below it.
void NavigationController::loadView() {
    setView(std::make_shared<NavigationContainerView>(sharedAs<NavigationController>(), Screen::main().bounds()));
    auto v = viewIfLoaded();
    v->addSubview(navigationBar());
    // Called for its effect: a recognizer first created here is added to the container view.
    interactivePopGestureRecognizer();
    if (auto top = topViewController()) showView(top, nullptr);
    updateBar();
}

// Created on first use; onBack holds the controller weakly so the bar, which the controller owns,
// does not keep it alive, and a tap pops with animation.
std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>();
        std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
        bar_->onBack = [weak] {
            if (auto self = weak.lock()) self->popViewControllerAnimated(true);
        };
    }
    return bar_;
}

// The recognizer is added to the view only when it is created after the view has loaded; updateBar
// enables it only when at least two screens are stacked.
std::shared_ptr<PanGestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_) {
        popGesture_ = std::make_shared<PanGestureRecognizer>();
        popGesture_->setLeftEdgeWidth(20);
        std::weak_ptr<NavigationController> weak = sharedAs<NavigationController>();
        popGesture_->addTarget(nullptr, [weak](GestureRecognizer& g) {
            if (auto self = weak.lock()) self->handleInteractivePop(static_cast<PanGestureRecognizer&>(g));
        });
        if (auto v = viewIfLoaded()) v->addGestureRecognizer(popGesture_);
    }
    return popGesture_;
}

// An empty stack gives nullptr even when something is presented.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    if (auto presented = presentedViewController()) return presented;
    return top;
}

bool NavigationController::isOnScreen() const { return appearance() == Appearance::Appeared; }

// Only the top screen receives forwarded appearance calls.
std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    if (auto top = topViewController()) return {top};
    return {};
}

// shown_ limits these delegate notices to the first appearance; later screens are announced by
// transition and by the back swipe.
void NavigationController::appearanceTransitionDidBegin(bool appearing, bool animated) {
    if (!appearing || shown_) return;
    if (auto top = topViewController())
        if (auto d = delegate_.lock()) d->navigationControllerWillShow(*this, *top, animated);
}

void NavigationController::appearanceTransitionDidEnd(bool appeared, bool animated) {
    if (!appeared || shown_) return;
    shown_ = true;
    if (auto top = topViewController())
        if (auto d = delegate_.lock()) d->navigationControllerDidShow(*this, *top, animated);
}

// Items are taken in stack order, so the bar's top item belongs to the top screen and its back
// item to the one below.
void NavigationController::updateBar() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : stack_) items.push_back(vc->navigationItem());
    navigationBar()->setItems(std::move(items));
    if (popGesture_) popGesture_->setEnabled(stack_.size() > 1);
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
    if (auto parent = parentViewController())
        if (auto pv = parent->viewIfLoaded()) pv->setNeedsLayout();
}

// The animated flag is ignored; the layout runs at once so the screens are reframed for the new
// bar state.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    if (auto v = viewIfLoaded()) {
        v->setNeedsLayout();
        v->layoutIfNeeded();
    }
}

// With a safe-area top of 20, the bar gets y 20 and height 44, so barBottom is 64. A screen that
// does not extend under the bar gets y 64 and the bounds' height minus 64. One that extends gets
// the full bounds plus an extra top safe-area inset of 64. With the bar hidden, a screen gets the
// full bounds and no extra inset.
void NavigationController::layoutContent() {
    auto v = viewIfLoaded();
    if (!v) return;
    auto b = v->bounds();
    double top = v->safeAreaInsets().top;
    double barBottom = barHidden_ ? 0 : top + NavigationBar::kHeight;
    if (bar_) {
        bar_->setFrame({0, top, b.width(), NavigationBar::kHeight});
        // Re-applying hidden and raising the bar keeps it in step with barHidden_ and above screen
        // views added later.
        bar_->setHidden(barHidden_);
        v->bringSubviewToFront(bar_);
    }
    for (auto& vc : stack_) {
        auto cv = vc->viewIfLoaded();
        // Views outside the container are not shown; during a back swipe no view is reframed, so
        // the drag offset set by handleInteractivePop stays.
        if (!cv || cv->superview().get() != v.get() || interactive_) continue;
        // A screen extends under the bar when it asks for the top edge and the bar is absent or
        // translucent, or the screen accepts opaque bars.
        bool extended = (vc->edgesForExtendedLayout() & RectEdgeTop) &&
                        (!bar_ || bar_->isTranslucent() || vc->extendedLayoutIncludesOpaqueBars());
        if (barHidden_ || extended) {
            cv->setFrame({0, 0, b.width(), b.height()});
            cv->setAdditionalSafeAreaInsets({barHidden_ ? 0 : barBottom, 0, 0, 0});
        } else {
            cv->setFrame({0, barBottom, b.width(), b.height() - barBottom});
            cv->setAdditionalSafeAreaInsets({});
        }
    }
}

// On a pop, the revealed screen goes just below the leaving one, which stays on top until finish
// removes it. Otherwise the view goes below the bar, or on top when the bar is not in the
// container. The immediate layout frames it before any transition runs.
void NavigationController::showView(const std::shared_ptr<ViewController>& vc,
                                    const std::shared_ptr<ViewController>& above) {
    auto v = view();
    auto cv = vc->view();
    if (above && above->viewIfLoaded() && above->viewIfLoaded()->superview().get() == v.get())
        v->insertSubviewBelow(cv, above->viewIfLoaded());
    else if (bar_ && bar_->superview().get() == v.get())
        v->insertSubviewBelow(cv, bar_);
    else
        v->addSubview(cv);
    v->setNeedsLayout();
    v->layoutIfNeeded();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> removed, bool pushed) {
    // The finish closure holds this strong reference, so the controller lives until the closure
    // runs.
    auto self = sharedAs<NavigationController>();
    updateBar();
    // Without a loaded view nothing is shown: removed children are detached now, and the finishing
    // steps below are never run.
    if (!isViewLoaded()) {
        for (auto& r : removed) r->removeFromParentViewController();
        if (pushed && to) to->movingToParent_ = true;
        return;
    }
    // Read once so the end calls in finish match the begin calls made here, even if the appearance
    // changes in between.
    bool onScreen = isOnScreen();
    to->view();  // loads the screen before the appearance calls
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
        if (auto d = delegate_.lock()) d->navigationControllerWillShow(*this, *to, animated);
    }
    showView(to, pushed ? nullptr : from);
    // Order: outgoing views leave the container, appearance calls end, removed children are
    // detached, a pushed screen gets didMove and its movingToParent_ cleared, and then the
    // delegate hears didShow.
    auto finish = [self, from, to, animated, removed, pushed, onScreen] {
        for (auto& r : removed)
            if (auto rv = r->viewIfLoaded(); rv && rv->superview() == self->viewIfLoaded()) rv->removeFromSuperview();
        // from equals to only when the shown screen stays, and its view must not be removed.
        if (from && from != to) {
            if (auto fv = from->viewIfLoaded(); fv && fv->superview() == self->viewIfLoaded()) fv->removeFromSuperview();
        }
        if (onScreen) {
            if (from) from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        for (auto& r : removed) r->removeFromParentViewController();
        if (pushed) {
            to->didMoveToParentViewController(self.get());
            to->movingToParent_ = false;
        }
        if (onScreen)
            if (auto d = self->delegate_.lock()) d->navigationControllerDidShow(*self, *to, animated);
    };
    // Animation is used only when it was asked for and the controller is on screen.
    runTransition(animated && onScreen, finish);
}

// The screen becomes a child before it joins stack_, and transition sends its
// didMoveToParentViewController at the end.
void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    if (!vc) return;
    if (std::find(stack_.begin(), stack_.end(), vc) != stack_.end() || vc->parentViewController()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "push refused: " + vc->className() + " is already shown");
        return;
    }
    finishPendingTransitions();
    auto from = topViewController();
    addChildViewController(vc);
    stack_.push_back(vc);
    transition(from, vc, animated, {}, true);
}

// willMove(nullptr) is sent before the stack shrinks; the popped screen is both the outgoing
// screen and the one detached in finish.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    finishPendingTransitions();
    auto popped = stack_.back();
    popped->willMoveToParentViewController(nullptr);
    stack_.pop_back();
    transition(popped, stack_.back(), animated, {popped}, false);
    return popped;
}

// With only the root left, popToViewController finds the root on top and returns empty.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

// For example, a stack A B C D with vc B pops C and D, leaves A B, and transitions from D to B; a
// vc not in the stack, or already on top, changes nothing and returns empty.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    finishPendingTransitions();
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    auto from = stack_.back();
    for (auto& p : popped) p->willMoveToParentViewController(nullptr);
    stack_.erase(it + 1, stack_.end());
    transition(from, vc, animated, popped, false);
    return popped;
}

// Screens missing from the new list get willMove(nullptr) and are detached later; new screens that
// are not yet children here are added as children before the stack is replaced.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
    finishPendingTransitions();
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& old : stack_)
        if (std::find(vcs.begin(), vcs.end(), old) == vcs.end()) {
            old->willMoveToParentViewController(nullptr);
            removed.push_back(old);
        }
    for (auto& vc : vcs)
        if (vc->parentViewController().get() != this) addChildViewController(vc);
    stack_ = std::move(vcs);
    auto to = topViewController();
    // An empty new stack has nothing to transition to, so the old views and children are dropped
    // at once.
    if (!to) {
        for (auto& r : removed) {
            if (auto rv = r->viewIfLoaded()) rv->removeFromSuperview();
            r->removeFromParentViewController();
        }
        updateBar();
        return;
    }
    // The top stays the same, so only the removed screens are dropped and the bar refreshed, with
    // no appearance calls.
    if (to == from) {
        for (auto& r : removed) {
            if (auto rv = r->viewIfLoaded(); rv && rv->superview() == viewIfLoaded()) rv->removeFromSuperview();
            r->removeFromParentViewController();
        }
        updateBar();
        return;
    }
    // This counts as a push when the old top stays in the new stack or there was none. A B to A B
    // C goes forward, while A B C to A D is shown as a pop, with D placed under C.
    bool pushed = from == nullptr || std::find(stack_.begin(), stack_.end(), from) != stack_.end();
    transition(from, to, animated, removed, pushed);
}

void NavigationController::handleInteractivePop(PanGestureRecognizer& gesture) {
    auto self = sharedAs<NavigationController>();
    auto v = viewIfLoaded();
    auto state = gesture.state();
    // A swipe starts only with at least two screens, a loaded view and no swipe under way; both
    // screens begin appearance transitions, and the screen below is placed under the top one.
    if (state == GestureRecognizer::State::Began && !interactive_ && stack_.size() >= 2 && v) {
        finishPendingTransitions();
        interactive_ = true;
        auto top = stack_.back(), below = stack_[stack_.size() - 2];
        top->beginAppearanceTransition(false, true);
        below->beginAppearanceTransition(true, true);
        showView(below, top);
        if (auto d = delegate_.lock()) d->navigationControllerWillShow(*this, *below, true);
    } else if (state == GestureRecognizer::State::Changed && interactive_ && v) {
        auto top = stack_.back();
        if (auto tv = top->viewIfLoaded()) {
            auto f = tv->frame();
            // The top view follows the finger, clamped at 0 so it cannot be dragged past the left
            // edge.
            tv->setFrame({std::max(0.0, gesture.translationInView(v.get()).x), f.y(), f.width(), f.height()});
        }
    } else if ((state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled ||
                state == GestureRecognizer::State::Failed) && interactive_ && v) {
        // Cleared first so the layout pass at the end frames the views again.
        interactive_ = false;
        auto top = stack_.back(), below = stack_[stack_.size() - 2];
        double width = v->bounds().width();
        double moved = gesture.translationInView(v.get()).x;
        // Only an Ended gesture can complete. With a width of 320, a translation of 170 passes
        // half (160), and a translation of 100 still completes with a horizontal velocity above
        // 500; Cancelled or Failed always put the screen back.
        bool complete = state == GestureRecognizer::State::Ended &&
                        (moved > width / 2 || gesture.velocityInView(v.get()).x > 500);
        if (complete) {
            top->willMoveToParentViewController(nullptr);
            stack_.pop_back();
            if (auto tv = top->viewIfLoaded()) tv->removeFromSuperview();
            top->endAppearanceTransition();
            below->endAppearanceTransition();
            top->removeFromParentViewController();
            updateBar();
            if (auto d = delegate_.lock()) d->navigationControllerDidShow(*this, *below, true);
        } else {
            // Starting the opposite transitions before ending them leaves the top screen appeared
            // and the lower one disappeared, as before the swipe.
            top->beginAppearanceTransition(true, true);
            below->beginAppearanceTransition(false, true);
            if (auto bv = below->viewIfLoaded()) bv->removeFromSuperview();
            top->endAppearanceTransition();
            below->endAppearanceTransition();
        }
        // With interactive_ cleared, this layout puts the top view back in place after a cancelled
        // drag.
        v->setNeedsLayout();
        v->layoutIfNeeded();
    }
    // Subclasses see every update, including those ignored above.
    interactivePopGestureDidUpdate(gesture);
}

}  // namespace ui
