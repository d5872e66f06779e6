#pragma once
// A navigation controller that keeps an assigned tab bar in step with pushes,
// pops and the interactive back swipe.

#include <memory>

#include "platform/ui/NavigationController.h"

namespace ui {
class GestureRecognizer;
class TabBarController;
class View;
}  // namespace ui

// Told of every update of the back-swipe gesture, after the system's own handling.
class InteractiveTransitionDelegate {
public:
    virtual ~InteractiveTransitionDelegate() = default;
    virtual void handleNavigationTransition(ui::GestureRecognizer& gesture) = 0;
};

class QZNavigationController : public ui::NavigationController,
                               public ui::NavigationControllerDelegate,
                               public InteractiveTransitionDelegate {
public:
    using ui::NavigationController::NavigationController;

    std::shared_ptr<ui::TabBarController> qzTabBarController() const { return tabBarController_.lock(); }
    void setQzTabBarController(const std::shared_ptr<ui::TabBarController>& t) { tabBarController_ = t; }

    void viewDidLoad() override;
    void pushViewController(const std::shared_ptr<ui::ViewController>& vc, bool animated) override;
    std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;
    void navigationControllerWillShow(ui::NavigationController& nav, ui::ViewController& vc, bool animated) override;
    void navigationControllerDidShow(ui::NavigationController& nav, ui::ViewController& vc, bool animated) override;

    // YES when any screen of the stack hides the bottom bar when pushed.
    bool isHiddenTabBar() const;
    void hidden(bool hide, const std::shared_ptr<ui::View>& tabBar);
    void handleNavigationTransition(ui::GestureRecognizer& gesture) override;

protected:
    void interactivePopGestureDidUpdate(ui::PanGestureRecognizer& gesture) override;

private:
    std::shared_ptr<ui::View> tabBarView() const;
    std::weak_ptr<ui::TabBarController> tabBarController_;
};
