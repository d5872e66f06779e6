#pragma once

// The gesture reset by login password: the user proves the login password,
// then sets a new pattern on the gesture screen (unlock mark 4; its return
// button restores the mark saved here). A wrong password shows an alert; the
// fifth wrong one in a row ends the session locally as the fifth wrong
// pattern does (password cleared, lock and Touch ID off, the framework's
// copies cleared, the login screen). The entered and the stored password are
// compared in constant time and never logged.
//
// A variant gives its own gesture screen, wrong-password alert and unlock
// window, and says whether typing stops at the form's 32 characters.
//
// Registered as "QZSetGestureCodeViewController"; pushed with a plain init.
// Main thread only.

#include <memory>
#include <string>

#include "controllers/base/QZViewController.h"
#include "controllers/setting/gesture/QZSetGestureCodeView.h"

class QZGesUnLockWindow;

class QZSetGestureCodeViewController : public QZViewController {
public:
    static constexpr int kMaxWrongEntries = 5;

    static void registerClass();
    // Wrong entries in a row since the last right one or the last lockout (all screens of the process).
    static int wrongEntries();

    std::shared_ptr<QZSetGestureCodeView> gesCodeView() const { return gesCodeView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    // The entered password against the stored login password.
    void checkPassword(const std::string& entered);
    virtual void popErrorAlertTip();

protected:
    // The gesture screen a right password leads to.
    virtual std::shared_ptr<ui::ViewController> makeGestureScreen() const;
    // The unlock window taken away when the session ends here.
    virtual std::shared_ptr<QZGesUnLockWindow> unlockWindow() const;
    // Whether the password field stops taking characters at 32.
    virtual QZSetGestureCodeView::Typing passwordTyping() const { return QZSetGestureCodeView::Typing::Capped; }

private:
    void endSession();

    std::shared_ptr<QZSetGestureCodeView> gesCodeView_;
};
