/*
 * Keeps a list of child screens and shows the one at selected_ inside a container view, with the
 * tab bar above it, routing bar taps back through select. The container's layoutSubviews calls
 * layoutContent, which frames the bar and the selected screen's view. setViewControllers and
 * select both remove the outgoing view and insert the incoming one below bar_, wrapping the swap
 * in appearance transitions only while this controller has appeared. The bar is made on first use
 * by tabBar(); because tabs_ only changes in setViewControllers, which ends in updateItems, bar_
 * exists whenever tabs_ is non-empty, so select and layoutContent use bar_ directly.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
// The root view, which hands each layout pass to its controller; the owner is held weakly so the
// view does not keep the controller alive, and once the controller is gone only the base layout
// runs.
class TabContainerView : public View {
public:
    TabContainerView(std::weak_ptr<TabBarController> owner, const Rect& frame) : View(frame), owner_(std::move(owner)) {}
    void layoutSubviews() override {
        View::layoutSubviews();
        if (auto owner = owner_.lock()) owner->layoutContent();
    }
    std::weak_ptr<TabBarController> owner_;
};
}  // namespace

TabBarController::TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!bar_) {
        bar_ = std::make_shared<TabBar>();
        std::weak_ptr<TabBarController> weak = sharedAs<TabBarController>();
        // Taps are mapped back to a tab by comparing item addresses, so only the exact item object
        // a child returns from tabBarItem() selects it; the weak capture lets the bar outlive the
        // controller harmlessly.
        bar_->onSelect = [weak](TabBarItem& item) {
            auto self = weak.lock();
            if (!self) return;
            for (std::size_t i = 0; i < self->tabs_.size(); ++i)
                if (self->tabs_[i]->tabBarItem().get() == &item) self->select(i, true);
        };
    }
    return bar_;
}

void TabBarController::loadView() {
    // The container fills the screen bounds; the selected screen's view goes below the bar so the
    // bar stays on top.
    setView(std::make_shared<TabContainerView>(sharedAs<TabBarController>(), Screen::main().bounds()));
    viewIfLoaded()->addSubview(tabBar());
    updateItems();
    if (auto vc = selectedViewController()) viewIfLoaded()->insertSubviewBelow(vc->view(), bar_);
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
    // Only the selected child takes part in appearance forwarding; with no tabs none does.
    if (auto vc = selectedViewController()) return {vc};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    // selected_ stays 0 on an empty list, so this is nullptr then rather than out of range.
    return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool) {
    // The old selection and the on-screen state are captured before tabs_ changes, since both
    // decide which transitions run below.
    auto old = selectedViewController();
    bool onScreen = appearance() == Appearance::Appeared;
    for (auto& t : tabs_) {
        if (std::find(vcs.begin(), vcs.end(), t) != vcs.end()) continue;
        t->willMoveToParentViewController(nullptr);
        // Only the outgoing selected child gets a disappear transition, and only while on screen;
        // other removed tabs are not visible.
        if (t == old && onScreen) t->beginAppearanceTransition(false, false);
        if (auto v = t->viewIfLoaded()) v->removeFromSuperview();
        if (t == old && onScreen) t->endAppearanceTransition();
        t->removeFromParentViewController();
    }
    for (auto& vc : vcs) {
        // Children kept from the previous list are not added again.
        if (vc->parentViewController().get() == this) continue;
        addChildViewController(vc);
        vc->didMoveToParentViewController(this);
    }
    tabs_ = std::move(vcs);
    // The index survives when still in range; e.g. index 3 with a new list of two resets to 0.
    if (selected_ >= tabs_.size()) selected_ = 0;
    updateItems();
    auto now = selectedViewController();
    if (!isViewLoaded() || !now) return;
    // Swaps views when the selection changed, or when the same controller's view is unloaded or
    // not under the container.
    if (now != old || !now->viewIfLoaded() || now->viewIfLoaded()->superview() != viewIfLoaded()) {
        // The parent check skips an old child that the first loop already detached, so it does not
        // get a second disappear transition.
        if (onScreen && old && old != now && old->parentViewController().get() == this) old->beginAppearanceTransition(false, false);
        if (onScreen) now->beginAppearanceTransition(true, false);
        if (old && old != now)
            if (auto v = old->viewIfLoaded()) v->removeFromSuperview();
        viewIfLoaded()->insertSubviewBelow(now->view(), bar_);
        if (onScreen && old && old != now && old->parentViewController().get() == this) old->endAppearanceTransition();
        if (onScreen) now->endAppearanceTransition();
    }
    viewIfLoaded()->setNeedsLayout();
}

void TabBarController::updateItems() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& t : tabs_) items.push_back(t->tabBarItem());
    tabBar()->setItems(items);
    if (auto vc = selectedViewController()) bar_->setSelectedItem(vc->tabBarItem());
}

// Selection from code skips both delegate calls.
void TabBarController::setSelectedIndex(std::size_t index) { select(index, false); }

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    auto it = std::find(tabs_.begin(), tabs_.end(), vc);
    if (it != tabs_.end()) select(static_cast<std::size_t>(it - tabs_.begin()), false);
}

void TabBarController::select(std::size_t index, bool fromTap) {
    if (index >= tabs_.size()) return;
    // Holds a strong reference so delegate callbacks cannot free the controller mid-switch.
    auto self = sharedAs<TabBarController>();
    auto target = tabs_[index];
    if (fromTap) {
        if (auto d = delegate_.lock(); d && !d->tabBarControllerShouldSelect(*this, *target)) return;
    }
    auto old = selectedViewController();
    // Tapping the tab already selected switches nothing but still reports didSelect.
    if (index != selected_) {
        finishPendingTransitions();
        selected_ = index;
        bar_->setSelectedItem(target->tabBarItem());
        if (isViewLoaded()) {
            target->view();  // loads before the appearance calls
            bool onScreen = appearance() == Appearance::Appeared;
            if (onScreen && old) old->beginAppearanceTransition(false, false);
            if (onScreen) target->beginAppearanceTransition(true, false);
            if (old)
                if (auto v = old->viewIfLoaded()) v->removeFromSuperview();
            viewIfLoaded()->insertSubviewBelow(target->view(), bar_);
            if (onScreen && old) old->endAppearanceTransition();
            if (onScreen) target->endAppearanceTransition();
            viewIfLoaded()->setNeedsLayout();
            // Lays out at once so the new view has its frame and insets before returning.
            viewIfLoaded()->layoutIfNeeded();
        }
    }
    if (fromTap)
        if (auto d = delegate_.lock()) d->tabBarControllerDidSelect(*this, *target);
}

bool TabBarController::barShouldHide() const {
    // Only a navigation stack can hide the bar; its root (index 0) is ignored, so e.g. [root,
    // detail] hides it only when detail has hidesBottomBarWhenPushed.
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    if (!nav) return false;
    const auto& stack = nav->viewControllers();
    for (std::size_t i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

void TabBarController::layoutContent() {
    auto v = viewIfLoaded();
    if (!v) return;
    auto b = v->bounds();
    double bottomInset = Screen::main().homeIndicatorHeight();
    // The bar grows by the home indicator height so its items sit above it.
    double barHeight = TabBar::kHeight + bottomInset;
    bool hide = barShouldHide();
    // laidOutSize_ starts at {-1, -1}, so the first pass always places the bar; later passes only
    // when the size or hidden state changes.
    if (b.size != laidOutSize_ || hide != laidOutHidden_) {
        laidOutSize_ = b.size;
        laidOutHidden_ = hide;
        bar_->setFrame({0, b.height() - barHeight, b.width(), barHeight});
        bar_->setHidden(hide);
    }
    if (auto vc = selectedViewController()) {
        if (auto cv = vc->viewIfLoaded(); cv && cv->superview() == v) {
            // The screen fills the whole container and is told about the bar through an extra
            // bottom safe-area inset of TabBar::kHeight, dropped to 0 while the bar hides.
            cv->setFrame(b);
            cv->setAdditionalSafeAreaInsets({0, 0, hide ? 0 : TabBar::kHeight, 0});
        }
    }
    // Repeated every pass so a view inserted later cannot cover the bar.
    v->bringSubviewToFront(bar_);
}

}  // namespace ui
