#pragma once
// The base of every screen: action routing, light status bar, content below
// the navigation bar and optional custom bar buttons.

#include <memory>

#include "common/IOC/IOCViewController.h"

class QZButton;

class QZViewController : public IOCViewController {
public:
    using IOCViewController::IOCViewController;

    std::shared_ptr<QZButton> navigationBarLeftButton() const { return leftButton_; }
    void setNavigationBarLeftButton(std::shared_ptr<QZButton> b) { leftButton_ = std::move(b); }
    std::shared_ptr<QZButton> navigationBarRightButton() const { return rightButton_; }
    void setNavigationBarRightButton(std::shared_ptr<QZButton> b) { rightButton_ = std::move(b); }

    void viewDidLoad() override;
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

private:
    std::shared_ptr<QZButton> leftButton_, rightButton_;
};
