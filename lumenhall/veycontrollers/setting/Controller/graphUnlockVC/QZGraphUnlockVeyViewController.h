#pragma once

// The alternative screen set's screen for every gesture step: the landed
// gesture screen (dressing by unlockMarkStatus, callbacks, next steps, the
// two-stage reset) over the alternative pattern view, placed at y 40 on a
// 375 by 812 or 414 by 896 screen and y 20 elsewhere, as large as the
// screen. On the unlock step with Touch ID on it offers the Touch ID button
// and starts the prompt at once (a success counts as a right drawing). Steps 4
// and 6 return to "QZGestureCodeVeyViewController"; the window it raises and
// takes away is QZGesUnLockVeyWindow; without a gesture delegate, steps 0
// and 1 post "push_to_main_vc". The reset's second stage keeps its not-now
// button and shows no message.
//
// Registered as "QZGraphUnlockVeyViewController" with the property
// "gestureUnlockDelegate"; the creator sets unlockMarkStatus before the view
// loads. Main thread only.

#include <memory>
#include <string>

#include "controllers/setting/gesture/QZGraphUnlockViewController.h"

class QZGraphUnlockVeyViewController : public QZGraphUnlockViewController {
public:
    static void registerClass();
    // The pattern view's frame for a screen size.
    static ui::Rect patternViewFrame(ui::Size screen);

    void qz_graphUnlockConstraints() override {}  // the view keeps its frame

protected:
    std::shared_ptr<QZGULoginGestureCodeView> makePatternView() override;
    std::shared_ptr<QZGesUnLockWindow> unlockWindow() const override;
    std::string settingsScreenClassName() const override { return "QZGestureCodeVeyViewController"; }
    void offerTouchIDAtFirstLogin() override {}
    void offerTouchIDToUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view, bool due) override;
    void mainScreenWithoutDelegate() override;
    bool hidesNotNowForNewPattern() const override { return false; }
    void newPatternStored() override {}
};
