/*
 * Drives a screen's life: the view is loaded lazily, parent/child links are kept with raw parent
 * pointers and owning child lists, and an appearance state machine passes will/did callbacks down
 * to children whose views sit inside this view. Modal presentation is always routed through the
 * outermost container (rootAncestor), which owns presented_, while the presented screen keeps a
 * weak presenting_ link back. Animated transitions park their finishing step in a process-wide
 * table keyed by id, and a run-loop timer runs it later. Presenting and dismissing first drain
 * that table, so a new transition starts from settled state.
 */
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// Ids start at 1 and only grow, so a timer whose entry was already finished early or cleared by
// the reset hook finds nothing and does nothing.
struct PendingTransitions {
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::function<void()>> running;
};
PendingTransitions& pending() {
    static PendingTransitions p;
    return p;
}
// Tests start without transitions of an earlier case.
const bool kResetHook = [] {
    foundation::SharedInstances::addResetHook([] { pending().running.clear(); });
    return true;
}();
}  // namespace

ViewController::ViewController() = default;
ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

// Clears the back-pointers of the view and of each child, so they no longer point at this
// destroyed controller.
ViewController::~ViewController() {
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
    for (auto& c : children_) c->parent_ = nullptr;
}

// loadingView_ guards re-entry: a call made from inside loadView returns the current view_,
// possibly null, instead of loading again. If loadView sets no view, a screen-sized one is used.
// viewDidLoad runs after the flag is cleared, once per load.
std::shared_ptr<View> ViewController::view() {
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

// Detaches the old view's back-pointer only when it still points at this controller, so a view
// handed to another controller keeps its new owner.
void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
    view_ = std::move(view);
    if (view_) view_->viewController_ = this;
}

// Loading the interface may already set view_ (for example through the owner passed in); otherwise
// the first top-level object that is a View becomes the view. When there is no nib name, or it
// yields no view, a white screen-sized view is used.
void ViewController::loadView() {
    if (!nibName_.empty()) {
        auto tops = ClassRegistry::shared().loadInterface(nibName_, weak_from_this().lock());
        if (!tops) PLATFORM_LOG(foundation::LogLevel::Warning, "no interface builder named " + nibName_);
        if (!view_ && tops) {
            for (auto& o : *tops)
                if (auto v = std::dynamic_pointer_cast<View>(o)) {
                    setView(v);
                    break;
                }
        }
        if (view_) return;
    }
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::white());
    setView(v);
}

// Dropping the lookup makes title() return the fixed text again.
void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    titleLookup_ = nullptr;
    if (navigationItem_) navigationItem_->setTitle(title_);
    if (tabBarItem_) tabBarItem_->setTitle(title_);
    didSetProperty("title");
}

void ViewController::setTitleLookup(TextLookup lookup) {
    titleLookup_ = std::move(lookup);
    if (navigationItem_) navigationItem_->setTitleLookup(titleLookup_);
    // The tab bar item gets only the text of this moment, not the lookup.
    if (tabBarItem_) tabBarItem_->setTitle(title());
    didSetProperty("title");
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>(title_);
        if (titleLookup_) navigationItem_->setTitleLookup(titleLookup_);
    }
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title(), nullptr, nullptr);
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }

void ViewController::setNeedsStatusBarAppearanceUpdate() { Application::shared().updateStatusBarAppearance(); }

// ---- containment -------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::parentViewController() const {
    // parent_ is a raw pointer; the shared pointer is empty when the parent is not owned by one.
    return parent_ ? std::static_pointer_cast<ViewController>(parent_->weak_from_this().lock()) : nullptr;
}

// Null, self and an existing child are ignored. keep holds the child alive while it leaves its old
// parent, whose list may hold the last reference. willMoveToParentViewController runs before the
// child is linked.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parent_ == this) return;
    auto keep = child;
    if (child->parent_) {
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    child->movingToParent_ = true;
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    // The parent's children_ may hold the last reference; keep holds this screen alive until
    // didMoveToParentViewController returns.
    auto keep = sharedAs<ViewController>();
    auto* parent = parent_;
    movingFromParent_ = true;
    parent->removeChildLink(this);
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
    movingFromParent_ = false;
    movingToParent_ = false;
}

void ViewController::removeChildLink(ViewController* child) {
    std::erase_if(children_, [child](const auto& c) { return c.get() == child; });
}

// Only children with loaded views that are inside this loaded view; a child whose view is
// elsewhere keeps its own appearance.
std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> out;
    for (const auto& c : children_)
        if (c->view_ && view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    return out;
}

// A repeated request in the same direction is ignored, so Appearing or Appeared never sees
// viewWillAppear twice. Appearing loads the view first. The animated flag is saved for
// endAppearanceTransition, and children begin after this screen and its hook.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    auto keep = sharedAs<ViewController>();
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    lastAnimated_ = animated;
    appearanceTransitionDidBegin(appearing, animated);
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (auto& c : childrenForAppearance()) c->beginAppearanceTransition(appearing, animated);
}

// Does nothing unless a transition is under way. Children finish before this screen's
// appearanceTransitionDidEnd, so a container hears its end last.
void ViewController::endAppearanceTransition() {
    auto keep = sharedAs<ViewController>();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(lastAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(lastAnimated_);
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (auto& c : childrenForAppearance()) c->endAppearanceTransition();
    appearanceTransitionDidEnd(appearance_ == Appearance::Appeared, lastAnimated_);
}

// Runs a whole non-animated cycle only when the visible-window state differs from the current
// appearance. Example: Appeared and leaving the window gives will/did disappear, and Appearing
// gives nothing.
void ViewController::rootViewDidMoveToWindow(bool visibleWindow) {
    auto parent = parentViewController();
    if (parent && parent->appearance_ != Appearance::Appeared) return;  // the parent forwards
    if (visibleWindow && appearance_ == Appearance::Disappeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!visibleWindow && appearance_ == Appearance::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// Walks the raw parent chain and returns the nearest navigation container, not the outermost one.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p))
            return std::static_pointer_cast<NavigationController>(nav->weak_from_this().lock());
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<TabBarController*>(p))
            return std::static_pointer_cast<TabBarController>(tab->weak_from_this().lock());
    return nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        if (auto s = view_->superview()) return s;
    }
    return parentViewController();
}

ViewController* ViewController::rootAncestor() {
    ViewController* v = this;
    while (v->parent_) v = v->parent_;
    return v;
}

// ---- transitions -------------------------------------------------------------

void ViewController::runTransition(bool animated, std::function<void()> finish) {
    if (!animated) {
        finish();
        return;
    }
    auto& p = pending();
    auto id = p.next++;
    p.running[id] = std::move(finish);
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(kTransitionSeconds));
    dispatch::mainloop::after(wait, [id] {
        auto& running = pending().running;
        auto it = running.find(id);
        if (it == running.end()) return;
        auto fn = std::move(it->second);
        running.erase(it);
        fn();
    });
}

bool ViewController::hasPendingTransitions() { return !pending().running.empty(); }

// Runs the lowest id first, so older transitions finish before newer ones. Because emptiness is
// re-checked each pass, entries a finish step adds are drained too.
void ViewController::finishPendingTransitions() {
    auto& running = pending().running;
    while (!running.empty()) {
        auto it = running.begin();
        auto fn = std::move(it->second);
        running.erase(it);
        fn();
    }
}

// ---- modal presentation -------------------------------------------------------

void ViewController::viewWillTransitionToSize(Size size) {
    for (const auto& child : std::vector<std::shared_ptr<ViewController>>(children_))
        if (child) child->viewWillTransitionToSize(size);
    if (presented_) {
        // A full-screen presentation covers the turned screen.
        if (auto v = presented_->viewIfLoaded(); v && v->superview() && !v->superview()->superview())
            v->setFrame({{0, 0}, size});
        presented_->viewWillTransitionToSize(size);
    }
}

// Reads from the outermost ancestor, so a child reports what its container presents.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    const ViewController* v = this;
    while (v->parent_) v = v->parent_;
    return v->presented_;
}

// Walks up to the first ancestor that has a live presenting link.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    for (const ViewController* v = this; v; v = v->parent_)
        if (auto p = v->presenting_.lock()) return p;
    return nullptr;
}

namespace {
// Every style except the two "over" styles and Custom hides the presenter: its view is removed and
// it gets disappear callbacks.
bool coversPresenter(ModalPresentationStyle s) {
    return s != ModalPresentationStyle::OverFullScreen && s != ModalPresentationStyle::OverCurrentContext &&
           s != ModalPresentationStyle::Custom;
}
}  // namespace

// Refuses with a log line when the host is not in a window, already presents a screen, or vc
// already has a parent or a presenter. Links are set before the callbacks, so isBeingPresented is
// true during vc's viewWillAppear. The host's will-disappear precedes vc's will-appear, and vc's
// view is added only afterwards.
void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc) return;
    finishPendingTransitions();
    auto* host = rootAncestor();
    auto hostShared = host->sharedAs<ViewController>();
    if (!hostShared) return;
    auto window = host->view_ ? host->view_->window() : nullptr;
    if (!window) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "cannot present " + vc->className() + ": " + host->className() + " is not in a window");
        return;
    }
    if (host->presented_) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "cannot present " + vc->className() + ": " + host->className() + " already presents " +
                            host->presented_->className());
        return;
    }
    if (vc->parent_ || vc->presenting_.lock()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "cannot present " + vc->className() + ": it is shown already");
        return;
    }
    host->presented_ = vc;
    vc->presenting_ = hostShared;
    vc->beingPresented_ = true;
    bool covers = coversPresenter(vc->presentationStyle_);
    auto view = vc->view();
    view->setFrame(window->bounds());
    if (covers) host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    window->addSubview(view);
    runTransition(animated, [hostShared, vc, covers, completion = std::move(completion)] {
        // The host view is removed only if the host still presents this vc when the finish step
        // runs.
        if (covers && hostShared->view_ && hostShared->presented_ == vc) hostShared->view_->removeFromSuperview();
        if (covers) hostShared->endAppearanceTransition();
        vc->endAppearanceTransition();
        vc->beingPresented_ = false;
        if (completion) completion();
    });
}

// If the outermost container presents something, that is dismissed; otherwise this screen's
// presenter closes it. When neither applies, an Info line is logged.
void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    finishPendingTransitions();
    auto* host = rootAncestor();
    if (host->presented_) {
        host->finishDismiss(animated, std::move(completion));
        return;
    }
    if (auto presenter = presentingViewController()) {
        presenter->rootAncestor()->finishDismiss(animated, std::move(completion));
        return;
    }
    PLATFORM_LOG(foundation::LogLevel::Info, "dismiss of " + className() + ": nothing presented");
}

// Collects stacked presentations. Example: A presents B and B presents C gives the chain [B, C],
// first B and top C. Only C gets disappear callbacks; B's view is simply removed. When B's style
// covers, A reappears and is put back below B's view if it had left the window. The finish step
// removes views from top down, then clears every link.
void ViewController::finishDismiss(bool animated, std::function<void()> completion) {
    auto host = sharedAs<ViewController>();
    if (!host) return;
    std::vector<std::shared_ptr<ViewController>> chain;
    // Each next link is read from the presented screen's outermost container, which is where
    // presentViewController stored it.
    for (auto c = presented_; c; c = c->rootAncestor()->presented_) chain.push_back(c);
    if (chain.empty()) return;
    auto first = chain.front();
    auto top = chain.back();
    auto window = top->view_ ? top->view_->window() : nullptr;
    bool covers = coversPresenter(first->presentationStyle_);
    top->beingDismissed_ = true;
    top->beginAppearanceTransition(false, animated);
    if (covers && view_ && window) {
        beginAppearanceTransition(true, animated);
        if (!view_->window()) {
            view_->setFrame(window->bounds());
            window->insertSubviewBelow(view_, first->view_);
        }
    }
    runTransition(animated, [host, chain, top, covers, completion = std::move(completion)] {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->view_) (*it)->view_->removeFromSuperview();
        top->endAppearanceTransition();
        if (covers) host->endAppearanceTransition();
        for (auto& c : chain) {
            c->presenting_.reset();
            c->rootAncestor()->presented_.reset();
        }
        host->presented_.reset();
        top->beingDismissed_ = false;
        if (completion) completion();
    });
}

}  // namespace ui
