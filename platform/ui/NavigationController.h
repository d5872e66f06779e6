#pragma once

// ui::NavigationController: a stack of screens with a navigation bar. Push,
// pop, pop to root and set the stack, animated (finishing after
// kTransitionSeconds on the run-loop clock) or not, with the platform's
// appearance order: the new screen loads, the old one gets viewWillDisappear,
// the new one viewWillAppear, the delegate willShow; at the end the old one
// viewDidDisappear, the new one viewDidAppear, the delegate didShow. The back
// swipe (interactivePopGestureRecognizer, from the left edge) pops when
// released past half the width or flung, and otherwise puts the screen back;
// after the toolkit's own handling of each update, interactivePopGestureDidUpdate
// runs for subclasses.

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class NavigationBar;
class NavigationController;
class PanGestureRecognizer;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShow(NavigationController& nav, ViewController& vc, bool animated) {}
    virtual void navigationControllerDidShow(NavigationController& nav, ViewController& vc, bool animated) {}
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
    std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The presented screen of the top one, else the top one.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A screen already in the stack (or in another container) is refused with a log line.
    virtual void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    // The popped screen; nullptr when only the root is left.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                      bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    std::weak_ptr<NavigationControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PanGestureRecognizer> interactivePopGestureRecognizer();
    // True while a back swipe is under way.
    bool isInteractivelyPopping() const { return interactive_; }

    void loadView() override;
    // Places the bar and the top screen's view (called by the layout pass).
    void layoutContent();

protected:
    virtual void interactivePopGestureDidUpdate(PanGestureRecognizer& gesture) {}
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    // The first appearance shows the top screen to the delegate (willShow, didShow).
    void appearanceTransitionDidBegin(bool appearing, bool animated) override;
    void appearanceTransitionDidEnd(bool appeared, bool animated) override;

private:
    void handleInteractivePop(PanGestureRecognizer& gesture);
    void updateBar();
    bool isOnScreen() const;
    void showView(const std::shared_ptr<ViewController>& vc, const std::shared_ptr<ViewController>& above);
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    bool animated, std::vector<std::shared_ptr<ViewController>> removed, bool pushed);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> popGesture_;
    bool interactive_ = false;
    bool shown_ = false;  // the delegate has seen the first screen
};

}  // namespace ui
