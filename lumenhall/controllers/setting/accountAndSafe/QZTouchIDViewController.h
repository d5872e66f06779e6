#pragma once

// The Touch ID settings page: one row with a switch. The choice changes only
// after a successful biometric check: then it is stored in the settings store
// ("__isSetFingerVerificationMark") and in the framework's "touchIDEnable";
// any other answer springs the switch and the store's flag back, and leaves
// the framework's flag alone.
//
// Registered as "QZTouchIDViewController" (nothing in the application opens
// it; the object factory's plists may name it). Main thread only.

#include <memory>

#include "controllers/base/QZViewController.h"

namespace ui {
class Control;
class View;
}  // namespace ui

class QZGestureCodeView;

class QZTouchIDViewController : public QZViewController {
public:
    static void registerClass();

    std::shared_ptr<QZGestureCodeView> mainView() const { return mainView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The switch's value-changed action.
    void fingerprintUnlockBtnClicked(ui::Control& sender);

private:
    std::shared_ptr<QZGestureCodeView> mainView_;
};
