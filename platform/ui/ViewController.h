#pragma once

// ui::ViewController: a screen. Its view is loaded on first use (loadView,
// from an interface builder registered under nibName when there is one, then
// viewDidLoad). Appearance runs viewWillAppear / viewDidAppear and
// viewWillDisappear / viewDidDisappear in the platform's order, for root
// screens of windows, pushed and popped screens, tabs, modal presentation and
// child screens whose views enter or leave a visible window. Animated
// transitions finish after their duration on the run-loop clock.
// Parent and presentation links are weak. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextLookup.h"

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

enum class StatusBarStyle { Default = 0, LightContent = 1, DarkContent = 3 };

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen, OverCurrentContext };

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8, RectEdgeAll = 15 };

class ViewController : public Responder {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // Animated presentation, dismissal and navigation take this long.
    static constexpr double kTransitionSeconds = 0.35;

    ViewController();
    explicit ViewController(std::string nibName);
    ~ViewController() override;

    // ---- the view
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { view(); }
    const std::string& nibName() const { return nibName_; }
    // The interface builder to load the view from (for screens created by name); before the view loads.
    void setNibName(std::string name) { nibName_ = std::move(name); }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The screen turns to `size`: told to the child screens and the presented one.
    virtual void viewWillTransitionToSize(Size size);
    virtual void didReceiveMemoryWarning() {}
    Appearance appearance() const { return appearance_; }

    // ---- title and bars
    // The lookup's text when the title is a lookup, else the fixed text.
    std::string title() const { return titleLookup_ ? titleLookup_() : title_; }
    // A fixed title (drops a lookup); the navigation and tab bar items take it too.
    virtual void setTitle(std::string title);
    // A title looked up again each time it is read: the navigation item takes
    // the same lookup, so its bar shows the text of the moment it is built
    // (e.g. after a change of language); the tab bar item takes today's text.
    void setTitleLookup(TextLookup lookup);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
    unsigned edgesForExtendedLayout() const { return extendedEdges_; }
    void setEdgesForExtendedLayout(unsigned edges) { extendedEdges_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool b) { includesOpaqueBars_ = b; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsScrollInsets_ = a; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // The screen whose status-bar style counts instead of this one's (nullptr: this one).
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    // Asks the application to take the status-bar look of the screen shown on top.
    void setNeedsStatusBarAppearanceUpdate();

    // ---- containment
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // Adds a child (calling its willMoveToParentViewController); the caller adds
    // its view and calls didMoveToParentViewController.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Removes from the parent (the caller called willMoveToParentViewController(nullptr)).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    // Drives the appearance of this screen (and the children it forwards to).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // ---- navigation and tabs: the nearest container above
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // ---- modal presentation
    // Presents over this screen's outermost container. Refused with a log line
    // when that one is not in a window or already presents a screen.
    void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen (or its container) presents; when it presents
    // nothing, the screen's own presentation closes.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }

    std::shared_ptr<Responder> nextResponder() const override;

    // Called by the root view's layout pass.
    void rootViewWillLayout() { viewWillLayoutSubviews(); }
    void rootViewDidLayout() { viewDidLayoutSubviews(); }
    // Called when the root view enters or leaves a visible window.
    void rootViewDidMoveToWindow(bool visibleWindow);

    // Finishes every running animated transition now (tests, and before a new one starts).
    static void finishPendingTransitions();
    // Whether an animated transition runs (it ends kTransitionSeconds after it began).
    static bool hasPendingTransitions();

protected:
    // The children whose appearance follows this screen's (all children whose
    // views are inside this screen's view; containers narrow it).
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    // Containers hear their own appearance steps here (after the screen's callbacks).
    virtual void appearanceTransitionDidBegin(bool appearing, bool animated) {}
    virtual void appearanceTransitionDidEnd(bool appeared, bool animated) {}
    // The outermost container (this when it has no parent).
    ViewController* rootAncestor();
    // Runs `finish` now, or after kTransitionSeconds on the clock when animated.
    static void runTransition(bool animated, std::function<void()> finish);

private:
    friend class NavigationController;
    friend class TabBarController;
    void removeChildLink(ViewController* child);
    void finishDismiss(bool animated, std::function<void()> completion);

    std::string nibName_;
    std::shared_ptr<View> view_;
    std::string title_;
    TextLookup titleLookup_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBar_ = false;
    unsigned extendedEdges_ = RectEdgeAll;
    bool includesOpaqueBars_ = false, adjustsScrollInsets_ = true;
    Appearance appearance_ = Appearance::Disappeared;
    bool lastAnimated_ = false;
    bool loadingView_ = false;
    ViewController* parent_ = nullptr;  // weak: cleared when the parent goes
    std::vector<std::shared_ptr<ViewController>> children_;
    bool movingToParent_ = false, movingFromParent_ = false;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false, beingDismissed_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
};

}  // namespace ui
