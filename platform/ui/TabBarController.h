#pragma once

// ui::TabBarController: screens side by side, one shown, chosen with the tab
// bar. A tap asks the delegate (shouldSelect), switches (the old screen
// disappears, the new one appears) and tells the delegate (didSelect);
// selecting from code does not ask or tell the delegate. The bar hides while
// the selected navigation stack holds a pushed screen that hides the bottom bar.

#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelect(TabBarController& tbc, ViewController& vc) { return true; }
    virtual void tabBarControllerDidSelect(TabBarController& tbc, ViewController& vc) {}
};

class TabBarController : public ViewController {
public:
    TabBarController();

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
    std::size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);
    std::shared_ptr<TabBar> tabBar();
    std::weak_ptr<TabBarControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

    void loadView() override;
    // Places the selected screen; the bar is placed when the size or its hidden state changes.
    void layoutContent();

protected:
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;

private:
    void select(std::size_t index, bool fromTap);
    bool barShouldHide() const;
    void updateItems();

    std::vector<std::shared_ptr<ViewController>> tabs_;
    std::size_t selected_ = 0;
    std::shared_ptr<TabBar> bar_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    Size laidOutSize_{-1, -1};
    bool laidOutHidden_ = false;
};

}  // namespace ui
