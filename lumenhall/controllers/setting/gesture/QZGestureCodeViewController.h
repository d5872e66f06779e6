#pragma once

// The gesture lock settings list: a switch that turns the lock on or off and
// a row that resets the pattern. Each action opens the gesture screen
// (QZGraphUnlockViewController) with the unlock mark that names its purpose
// (2 reset, 4 set, 7 verify then off, 8 verify then on); that screen pops
// back here when it is done. Every display is derived from the settings
// store when the table reloads.
//
// A variant keeps the switch's three ways, the closing alert and the reset
// and gives its own rows, look and gesture screen.
//
// Registered as "QZGestureCodeViewController"; pushed with a plain init.
// Main thread only; delayed work and alert answers hold the screen weakly.

#include <memory>

#include "controllers/base/QZViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Control;
}

class QZGestureCodeViewController : public QZViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    static constexpr double kSetScreenDelaySeconds = 0.3;

    static void registerClass();

    std::shared_ptr<ui::TableView> tableView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    virtual void qz_addConstraints();

    // The switch row, then the reset row; only the reset row while the server forces the lock.
    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The lock switch changed.
    void gestureUnlockBtnClicked(ui::Control& sender);
    // Asks before the lock goes off; `isOn` is the switch's state.
    void popAlertViewControllerGesCode(bool isOn);
    // Touch ID unlock in the settings store and the framework, by the switch's state.
    void fingerUnlockBtnClicked(ui::Control& sender);

protected:
    // The gesture screen each action pushes.
    virtual std::shared_ptr<ui::ViewController> makeGestureScreen() const;
    virtual bool isResetRow(long row) const;
    // Whether turning the lock on without a pattern waits a moment before the push.
    virtual bool delaysSetScreen() const { return true; }

private:
    void pushGestureScreen(bool animated);

    std::shared_ptr<ui::TableView> tableView_;
};
