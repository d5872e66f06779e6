#pragma once

// The screen through which the user sets, verifies and unlocks with the
// gesture pattern. It hosts the pattern view and configures it, when its view
// loads, for the settings store's unlockMarkStatus (0 set after login, 1
// unlock, 2 verify before a reset, 3 set the reset's new pattern, 4 set from
// the settings, 5 set, 6 nothing, 7 verify then lock off, 8 verify then lock
// on); offers Touch ID; stores what a successful gesture changes (settings
// store, and the framework's copy); and decides where the user goes next
// (pushOrPopToNextViewController).
//
// Created by class name ("QZGraphUnlockViewController") with the registry
// property "gestureUnlockDelegate" (held weakly; only pushToMainViewController
// is called). Main thread only; callbacks hold the screen weakly.

#include <memory>

#include "controllers/base/QZViewController.h"

class QZGULoginGestureCodeView;
class QZGestureUnlockDelegate;

class QZGraphUnlockViewController : public QZViewController {
public:
    QZGraphUnlockViewController();
    ~QZGraphUnlockViewController() override;

    // Registers the class and its "gestureUnlockDelegate" property.
    static void registerClass();

    std::shared_ptr<QZGULoginGestureCodeView> gc() const { return gc_; }
    std::shared_ptr<ui::Object> gestureUnlockDelegate() const { return delegate_.lock(); }
    void setGestureUnlockDelegate(std::shared_ptr<ui::Object> delegate);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Configures the pattern view for the current unlock mark status and adds it to the screen.
    void gestureSetAndUnlockViewLoad(const std::shared_ptr<QZGULoginGestureCodeView>& view);
    // The step after a successful gesture, by the unlock mark status now.
    void pushOrPopToNextViewController();
    void qz_graphUnlockConstraints();

private:
    void installCallbacks();
    void configureUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view);
    void offerTouchIDAtFirstLogin();
    void startResetSecondStage();
    // The set-up postponed: status 6, lock off, main status; `markFirstLogin`
    // also marks the first-login set-up as done.
    void notSet(bool stay, bool markFirstLogin);
    std::shared_ptr<QZGestureUnlockDelegate> unlockDelegate() const;

    std::shared_ptr<QZGULoginGestureCodeView> gc_;
    std::weak_ptr<ui::Object> delegate_;
};
