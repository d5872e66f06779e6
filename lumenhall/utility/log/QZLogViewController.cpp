/*
 * Sets the live-log screen's navigation title once its view loads.
 */
#include "utility/log/QZLogViewController.h"

#include "platform/ui/NavigationItem.h"

void QZLogViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem()->setTitle("实时日志");
}
