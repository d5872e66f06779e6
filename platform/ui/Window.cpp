/*
 * Keeps a process-wide registry of shown windows and of the key window, which is cleared with the
 * shared instances. The window hosts its root view controller's view as its bottom subview and
 * feeds simulated touches to views and gesture recognizers. touchBegan hit-tests the point,
 * gathers enabled recognizers up the superview chain, makes them peers and records the touch.
 * deliver hands each phase first to those recognizers and then to the hit view, and cancels the
 * view once a recognizer that cancels touches has recognized. Ending or cancelling a touch drops
 * its record and resets recognizers that finished with no touches left.
 */
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>

#include "platform/dispatch/Clock.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
// Weak references, so the registry never keeps a window alive; expired entries are pruned when a
// window registers.
struct Registry {
    std::vector<std::weak_ptr<Window>> shown;  // in the order first shown
    std::weak_ptr<Window> key;
};
Registry& registry() {
    static Registry r;
    return r;
}
// A static initializer registers the hook once at startup, so resetting the shared instances also
// forgets the shown and key windows.
const bool kResetHook = [] {
    foundation::SharedInstances::addResetHook([] { registry() = Registry{}; });
    return true;
}();

// Seconds since the dispatch clock's epoch, as a double, so touch timestamps follow that clock.
double now() { return std::chrono::duration<double>(dispatch::Clock::current().now().time_since_epoch()).count(); }

// A control under the touch takes it before tap recognizers of its superviews.
bool controlTakesTouch(const View* hit, const View* recognizerView) {
    // Walks from the hit view up to, but not including, the recognizer's view. An enabled control
    // with any control events on that path claims the touch.
    for (const View* v = hit; v && v != recognizerView; v = v->superview().get())
        if (auto* c = dynamic_cast<const Control*>(v); c && c->isEnabled() && c->allControlEvents() != 0) return true;
    return false;
}
}  // namespace

// An empty frame takes the main screen's bounds.
Window::Window(const Rect& frame) : View(frame.isEmpty() ? Screen::main().bounds() : frame) {
    // Calls the View base directly, so the window starts hidden without registering or laying out.
    View::setHidden(true);
}

Window::~Window() = default;

void Window::registerShown() {
    auto& shown = registry().shown;
    // Comparing identities keeps each window in the list once, in the order it was first
    // registered.
    std::erase_if(shown, [](const auto& w) { return w.expired(); });
    for (auto& w : shown)
        if (w.lock().get() == this) return;
    shown.push_back(sharedAs<Window>());
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    // The same controller is a no-op, so its view is not removed and reinserted.
    if (vc == root_) return;
    auto keep = sharedAs<Window>();
    auto old = root_;
    if (old) {
        ViewController::finishPendingTransitions();
        // The old root view is removed only while it is still this window's direct subview.
        if (auto v = old->viewIfLoaded(); v && v->superview().get() == this) v->removeFromSuperview();
    }
    root_ = std::move(vc);
    if (root_) {
        auto v = root_->view();
        v->setFrame(bounds());
        // Index 0 puts the root view beneath any other subviews of the window.
        insertSubview(v, 0);
        layoutIfNeeded();
    }
}

void Window::setHidden(bool hidden) {
    // An unchanged state returns early, so rootViewDidMoveToWindow is never repeated.
    if (hidden == isHidden()) return;
    auto keep = sharedAs<Window>();
    View::setHidden(hidden);
    if (!hidden) registerShown();
    // The key entry is cleared before resignKeyWindow, so isKeyWindow is already false inside that
    // call.
    if (hidden && isKeyWindow()) {
        registry().key.reset();
        resignKeyWindow();
    }
    if (root_) root_->rootViewDidMoveToWindow(!hidden);
    if (!hidden) {
        setNeedsLayout();
        layoutIfNeeded();
    }
}

void Window::makeKeyWindow() {
    auto keep = sharedAs<Window>();
    // Registers even a hidden window, so allWindows lists it from the moment it becomes key.
    registerShown();
    auto old = registry().key.lock();
    if (old.get() == this) return;
    // The registry is updated before the callbacks, so the old window no longer reports being key
    // and this one does.
    registry().key = keep;
    if (old) old->resignKeyWindow();
    becomeKeyWindow();
}

void Window::makeKeyAndVisible() {
    // Becoming key first means setHidden(false) already sees this as the key window.
    makeKeyWindow();
    setHidden(false);
}

bool Window::isKeyWindow() const { return registry().key.lock().get() == this; }

EdgeInsets Window::windowSafeAreaInsets() const { return Screen::main().safeAreaInsets(); }

std::shared_ptr<Window> Window::keyWindow() { return registry().key.lock(); }

std::vector<std::shared_ptr<Window>> Window::allWindows() {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : registry().shown)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

std::vector<std::shared_ptr<Window>> Window::visibleWindows() {
    auto all = allWindows();
    std::erase_if(all, [](const auto& w) { return w->isHidden(); });
    // The stable sort orders windows from lowest level up and keeps first-shown order among equal
    // levels.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->level_ < b->level_; });
    return all;
}

void Window::transitionToSize(Size size) {
    setFrame({frame().origin, size});
    // The controller hears of the new size before its root view is resized to the new bounds.
    if (root_) root_->viewWillTransitionToSize(size);
    if (root_)
        if (auto v = root_->viewIfLoaded()) v->setFrame(bounds());
    layoutIfNeeded();
}

// ---- touches -------------------------------------------------------------------

std::shared_ptr<Touch> Window::touchBegan(Point p, int tapCount) {
    auto keep = sharedAs<Window>();
    layoutIfNeeded();  // touches meet the laid-out screen
    auto hit = hitTest(p, nullptr);
    // A miss returns null and records no touch.
    if (!hit) return nullptr;
    auto touch = std::make_shared<Touch>();
    touch->begin(keep, hit, p, now(), tapCount);
    // Recognizers of the hit view and its superviews.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (auto v = hit; v; v = v->superview()) {
        for (auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled()) continue;
            // An ancestor's tap recognizer gives way to a control between it and the hit view; the
            // hit view's own recognizers always get the touch.
            if (dynamic_cast<TapGestureRecognizer*>(g.get()) && v != hit && controlTakesTouch(hit.get(), v.get()))
                continue;
            // The delegate may refuse the touch for this recognizer.
            if (auto d = g->delegate().lock(); d && !d->gestureRecognizerShouldReceiveTouch(*g, *touch)) continue;
            recognizers.push_back(g);
        }
    }
    // Every recognizer gets each recognizer of this touch as a peer once; none_of prevents
    // duplicates. For example, with g1 and g2, each peer list ends up holding g1 and g2.
    for (auto& g : recognizers) {
        touch->recognizers().push_back(g);
        auto& peers = g->peers();
        std::erase_if(peers, [](const auto& w) { return w.expired(); });
        for (auto& other : recognizers)
            if (std::none_of(peers.begin(), peers.end(), [&](const auto& w) { return w.lock() == other; }))
                peers.push_back(other);
    }
    touches_.push_back({touch, false});
    deliver(touch, Touch::Phase::Began);
    return touch;
}

void Window::touchMoved(const std::shared_ptr<Touch>& touch, Point p) {
    if (!touch) return;
    touch->update(Touch::Phase::Moved, p, now());
    deliver(touch, Touch::Phase::Moved);
}

void Window::touchEnded(const std::shared_ptr<Touch>& touch) {
    if (!touch) return;
    touch->update(Touch::Phase::Ended, touch->locationInView(nullptr), now());
    deliver(touch, Touch::Phase::Ended);
}

void Window::touchCancelled(const std::shared_ptr<Touch>& touch) {
    if (!touch) return;
    touch->update(Touch::Phase::Cancelled, touch->locationInView(nullptr), now());
    deliver(touch, Touch::Phase::Cancelled);
}

void Window::deliver(const std::shared_ptr<Touch>& touch, Touch::Phase phase) {
    auto keep = sharedAs<Window>();
    // A touch with no record, because it already ended or belongs to another window, is ignored.
    auto record = std::find_if(touches_.begin(), touches_.end(), [&](const auto& r) { return r.touch == touch; });
    if (record == touches_.end()) return;
    Event event{{touch}, touch->timestamp()};
    TouchSet set{touch};
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (auto& w : touch->recognizers())
        if (auto g = w.lock()) recognizers.push_back(g);
    for (auto& g : recognizers) {
        // Finished recognizers get only a new Began and skip the other phases.
        if (g->isFinished() && phase != Touch::Phase::Began) continue;
        switch (phase) {
            case Touch::Phase::Began: g->touchesBegan(set, event); break;
            case Touch::Phase::Moved: g->touchesMoved(set, event); break;
            case Touch::Phase::Ended: g->touchesEnded(set, event); break;
            default: g->touchesCancelled(set, event); break;
        }
    }
    // Looked up again because recognizer callbacks can re-enter and change touches_, which would
    // leave the old iterator stale.
    record = std::find_if(touches_.begin(), touches_.end(), [&](const auto& r) { return r.touch == touch; });
    if (record == touches_.end()) return;
    // The touch is taken once any recognizer that cancels touches in its view has recognized.
    bool takenByGesture = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& g) {
        return g->cancelsTouchesInView() && g->hasRecognized();
    });
    auto view = touch->view();
    if (view && !record->viewCancelled) {
        // After Began, a taken touch gives the view a single touchesCancelled; the view gets
        // nothing after that.
        if (takenByGesture && phase != Touch::Phase::Began) {
            record->viewCancelled = true;
            view->touchesCancelled(set, event);
        } else if (!takenByGesture || phase == Touch::Phase::Began) {
            switch (phase) {
                case Touch::Phase::Began: view->touchesBegan(set, event); break;
                case Touch::Phase::Moved: view->touchesMoved(set, event); break;
                case Touch::Phase::Ended: view->touchesEnded(set, event); break;
                default: view->touchesCancelled(set, event); break;
            }
            if (takenByGesture) record->viewCancelled = true;
        }
    }
    if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) {
        // A fresh lookup, since the view's callbacks may also have changed touches_.
        touches_.erase(std::find_if(touches_.begin(), touches_.end(), [&](const auto& r) { return r.touch == touch; }));
        for (auto& g : recognizers) {
            g->forgetTouch(touch);
            if (g->numberOfTouches() > 0) continue;
            // A recognizer that finished and has no touches left is reset, ready for the next
            // touch.
            if (g->isFinished()) g->reset();
            else if (g->hasRecognized()) continue;
        }
    }
}

}  // namespace ui
