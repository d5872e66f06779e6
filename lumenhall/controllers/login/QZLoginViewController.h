#pragma once

// The plain login screen of the tablet layout. Its form comes from the
// interface `QZLoginViewController_iPad` (QZLoginViewController_iPad.cpp)
// and is finished in code: three rows (company code, user name or mobile
// number, password or SMS code), the login button, two forgot-password
// buttons, the visible switch between password and SMS-code login, a QR-scan
// button, a version label, a title image and a language button. What it
// shares with the alternative login screen is the login form
// (QZLoginFormViewController.h); this screen adds its own load steps, the
// erase notice, the login and what a login stores.
//
// Requests (company-code check, SMS code, login) go out with this screen as
// their delegate; a reply is handled as the request it answers (the style it
// was sent as), never by what requestStyle holds when it arrives. A
// successful login stores the session through the shared login steps
// (QZLoginSuccessSteps.h) with this screen's first-login rule
// ("firstLoginPassword" "1", "phoneBind" "0"), then posts "push_to_main_vc"
// or "openGestureLockOverTime" for the root screen (the delegate is told
// too when one is set). Bodies and replies reach the log only redacted.
//
// Views carry their outlet names as accessibility identifiers
// ("companyCodeTextField", "firstLogIn", "getVerCodeBtn", ...).
//
// Main thread only: the life cycle, the text-field callbacks, the request
// callbacks and the countdown timer all run there.

#include <memory>
#include <optional>
#include <string>

#include "controllers/login/QZLoginFormViewController.h"

namespace foundation {
struct Notification;
}

class QZLogInModel;

class QZLoginViewController : public QZLoginFormViewController {
public:
    // The interface the screen is made from.
    // (Written in two parts: it is the name of an interface, not a text key.)
    static constexpr const char* kLayoutName = "QZLoginViewController" "_iPad";
    // Colours, screens and request rules of the plain form.
    static const QZLoginFormVariant kVariant;

    // Made from the interface kLayoutName (also when made by class name).
    QZLoginViewController();
    explicit QZLoginViewController(std::string nibName);

    // Registers the class "QZLoginViewController" (with its "delegate"
    // property) and the interface kLayoutName.
    static void registerClass();

    // ---- life cycle (the shared steps and this screen's own)
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- keyboard handlers; nothing subscribes them
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);
    void keyboardWillChangeFrame(const foundation::Notification& notification);
    void keyboardDidHidden(const foundation::Notification& notification);

    // ---- success: the security parameters, the session, the profile, then
    // the reset or bind screen of a first login or the next screen
    void requestLogInSuccess(const QZLogInModel& model) override;

protected:
    void placeTitleImage(ui::ImageView& image, ui::View& container, bool notched) override;
    void showSmsCodeRefusal(std::int64_t code, const foundation::Value& reply) override;
};
