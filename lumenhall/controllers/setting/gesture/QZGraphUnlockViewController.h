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
//
// A variant keeps the dressing by status, the callbacks, the next steps and
// the two-stage reset, and gives its own pattern view, unlock window,
// settings screen to return to, Touch ID offers and a few finishing touches.

#include <memory>
#include <string>

#include "controllers/base/QZViewController.h"

class QZGULoginGestureCodeView;
class QZGesUnLockWindow;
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
    virtual void qz_graphUnlockConstraints();

protected:
    // A new pattern view, for the screen's first view and for the reset's second stage.
    virtual std::shared_ptr<QZGULoginGestureCodeView> makePatternView();
    // The unlock window this screen set raises and takes away.
    virtual std::shared_ptr<QZGesUnLockWindow> unlockWindow() const;
    // The registered name of the settings screen that steps 4 and 6 return to.
    virtual std::string settingsScreenClassName() const { return "QZGestureCodeViewController"; }
    // Touch ID offered when the first pattern is set after sign-in.
    virtual void offerTouchIDAtFirstLogin();
    // Touch ID offered on the unlock step; `due`: the lock interval has passed.
    virtual void offerTouchIDToUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view, bool due);
    // Steps 0 and 1 when no gesture delegate is set (after the step has changed).
    virtual void mainScreenWithoutDelegate() {}
    // Whether the reset's second stage hides its not-now button.
    virtual bool hidesNotNowForNewPattern() const { return true; }
    // The reset's new pattern has been stored.
    virtual void newPatternStored();

private:
    void installCallbacks();
    void configureUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view);
    void startResetSecondStage();
    // The set-up postponed: status 6, lock off, main status; `markFirstLogin`
    // also marks the first-login set-up as done.
    void notSet(bool stay, bool markFirstLogin);
    std::shared_ptr<QZGestureUnlockDelegate> unlockDelegate() const;

    std::shared_ptr<QZGULoginGestureCodeView> gc_;
    std::weak_ptr<ui::Object> delegate_;
};
