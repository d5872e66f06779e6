/*
 * Keeps the tab bar of the assigned tab controller in step with the navigation stack. After
 * pushes, pops and each finished show, the bar slides below the bottom edge when any screen in the
 * stack hides the bottom bar, and back on otherwise. During the interactive back swipe,
 * handleNavigationTransition moves the bar with the finger from a start point and frame kept in
 * two file-level variables. The controller makes itself its own delegate on load, so the did-show
 * callback reaches it.
 */
#include "common/QZNavigationController.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

namespace {
// Shared by all navigation controllers between gesture updates.
double gStartX = 0;
// Written only in the Began state and read by every Changed update that follows it.
ui::Rect gStartFrame;
}  // namespace

void QZNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    // Without this delegate assignment navigationControllerDidShow is never called, and the bar
    // would not follow a pop done by the system's back swipe.
    setDelegate(std::dynamic_pointer_cast<ui::NavigationControllerDelegate>(sharedAs<ui::NavigationController>()));
}

std::shared_ptr<ui::View> QZNavigationController::tabBarView() const {
    auto tbc = qzTabBarController();
    return tbc ? std::static_pointer_cast<ui::View>(tbc->tabBar()) : nullptr;
}

void QZNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& vc, bool animated) {
    NavigationController::pushViewController(vc, animated);
    // A push checks that the bar exists before calling hidden. Pop and did-show pass a possibly
    // null bar, which hidden returns from at once.
    if (auto bar = tabBarView()) hidden(isHiddenTabBar(), bar);
}

std::shared_ptr<ui::ViewController> QZNavigationController::popViewControllerAnimated(bool animated) {
    auto popped = NavigationController::popViewControllerAnimated(animated);
    hidden(isHiddenTabBar(), tabBarView());
    return popped;
}

void QZNavigationController::navigationControllerWillShow(ui::NavigationController&, ui::ViewController&, bool) {}

void QZNavigationController::navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool) {
    hidden(isHiddenTabBar(), tabBarView());
}

bool QZNavigationController::isHiddenTabBar() const {
    // Walks the whole stack, not only the top screen. One hiding screen anywhere below therefore
    // keeps the bar hidden for every screen pushed above it.
    for (const auto& vc : viewControllers())
        if (vc->hidesBottomBarWhenPushed()) return true;
    return false;
}

void QZNavigationController::hidden(bool hide, const std::shared_ptr<ui::View>& tabBar) {
    if (!tabBar) return;
    // When hidden, the bar's top sits at the view's height, just past the bottom edge. When shown,
    // it sits one bar height above that: a view 812 high with an 83-high bar gives y 812 or 729.
    // Hiding animates in 0.215 s and showing in 0.28 s.
    const double H = view()->frame().size.height;
    const ui::Rect f = tabBar->frame();
    ui::Rect target = f;
    target.origin.y = hide ? H : H - f.size.height;
    ui::View::animate(hide ? 0.215 : 0.28, 0, 0, [tabBar, target] { tabBar->setFrame(target); });
}

void QZNavigationController::interactivePopGestureDidUpdate(ui::PanGestureRecognizer& gesture) {
    handleNavigationTransition(gesture);
}

void QZNavigationController::handleNavigationTransition(ui::GestureRecognizer& gesture) {
    auto bar = tabBarView();
    if (!bar) return;
    const double x = gesture.locationInView(view().get()).x;
    switch (gesture.state()) {
        case ui::GestureRecognizer::State::Began:
            gStartX = x;
            gStartFrame = bar->frame();
            break;
        case ui::GestureRecognizer::State::Changed: {
            const auto& s = gStartFrame;
            ui::Rect f = s;
            // The bar starts one bar height below its start frame and rises by height/width for
            // each point the finger moves right. Crossing the bar's whole width brings it back to
            // its start: with height 49, width 375 and the finger 150 points right, y is start +
            // 49 − 19.6. A zero width leaves the frame unchanged.
            if (s.size.width > 0) f.origin.y = s.origin.y + s.size.height - (s.size.height / s.size.width) * (x - gStartX);
            bar->setFrame(f);
            break;
        }
        default:
            // On end, cancel or any other state: with the finger past the view's middle, the bar
            // follows isHiddenTabBar for the stack as it is now. Short of the middle, it is
            // hidden.
            hidden(x > view()->frame().size.width / 2 ? isHiddenTabBar() : true, bar);
            break;
    }
}
