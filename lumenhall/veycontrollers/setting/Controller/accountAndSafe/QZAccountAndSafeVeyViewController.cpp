/*
 * Builds the alternative account-and-safety list only from a Variant handed to the plain
 * controller: four flags, the class names of the password and gesture screens, and a factory for
 * the switch row. makeVeySwitchCell lets the base create QZGestureCodeVeyTableViewCell rows
 * through a plain function pointer.
 */
#include "veycontrollers/setting/Controller/accountAndSafe/QZAccountAndSafeVeyViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyView.h"

namespace {

// Matches the makeSwitchCell slot; the identifier is taken by value so it can be moved into the
// new cell.
std::shared_ptr<QZGestureCodeTableViewCell> makeVeySwitchCell(std::string reuseIdentifier) {
    return QZGestureCodeVeyTableViewCell::create(std::move(reuseIdentifier));
}

}  // namespace

const QZAccountAndSafeViewController::Variant QZAccountAndSafeVeyViewController::kVey{
    .touchIDRowByDevice = false,
    .notchedWording = false,
    .checksBiometricsOnDraw = false,
    .announcesSwitchSuccess = false,
    .passwordScreen = "QZMofigyPasswordVeyViewController",
    .gestureScreen = "QZGestureCodeVeyViewController",
    .makeSwitchCell = &makeVeySwitchCell,
};

void QZAccountAndSafeVeyViewController::registerClass() {
    // The second name is the plain list's class name.
    ui::ClassRegistry::shared().registerClass<QZAccountAndSafeVeyViewController>("QZAccountAndSafeVeyViewController",
                                                                                 "QZAccountAndSafeViewController");
}
