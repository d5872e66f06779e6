/*
 * Prepares every screen after load: its content is laid out below the navigation bar, and any
 * custom left or right button is wrapped as a bar item.
 */
#include "controllers/base/QZViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "view/widgets/QZButton.h"

void QZViewController::viewDidLoad() {
    IOCViewController::viewDidLoad();
    setEdgesForExtendedLayout(0);  // content starts below the navigation bar
    if (leftButton_) navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(leftButton_));
    if (rightButton_) navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(rightButton_));
}
