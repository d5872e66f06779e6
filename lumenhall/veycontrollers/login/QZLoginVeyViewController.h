#pragma once

// The login screen of the alternative screen set, for one fixed company. Its
// form is the shared login form (QZLoginFormViewController.h) made from the
// interface "QZLoginVeyViewController": a white form with a blue login
// button. At load it stores the company code qzvey::kCompanyCode, shows it in
// a company field that takes no touches and checks it with the directory
// service at once. Forgot password, the about tap and the language button
// open the alternative set's screens by class name. An SMS code goes out for
// any company code in the field, confirmed or not; a refused one shows its
// message with the code in parentheses.
//
// The login is the form's (QZLoginFormViewController.h) with this screen's
// result table, every message with the code in parentheses. A successful
// login stores the session before the screen changes; a first login opens
// the alternative set's reset-password screen (with a phone to bind in
// password mode when "phoneValid" is "0"), an unverified phone otherwise its
// bind-phone screen, else the root screen is told. A reply with code 93 runs
// the erase of QZEraseOptions::alternativeLoginScreen.
//
// Views carry their outlet names as accessibility identifiers. Main thread
// only.

#include <string>

#include "controllers/login/QZLoginFormViewController.h"

class QZLoginVeyViewController : public QZLoginFormViewController {
public:
    // The interface the screen is made from.
    static constexpr const char* kLayoutName = "QZLoginVeyViewController";
    // Colours, screens and request rules of the alternative form.
    static const QZLoginFormVariant kVariant;

    QZLoginVeyViewController();
    explicit QZLoginVeyViewController(std::string nibName);

    // Registers the class "QZLoginVeyViewController" (with its "delegate"
    // property) and the interface kLayoutName.
    static void registerClass();

    // The shared steps, then: the fixed company code stored and shown in a
    // field that takes no touches, and its check sent.
    void viewDidLoad() override;

    // Code 10: the user switch, the first-login rule, the session and the
    // user's tables, the launch records with the device sign-in, the gesture
    // pattern for the managed applications, then the next screen.
    void requestLogInSuccess(const QZLogInModel& model) override;

    // The title image's frame: `scale` 0.6 on "Plus" models, else 0.5, of
    // the image's size, centred across `screenWidth`, 90 points from the top
    // on notched screens, else 70.
    static ui::Rect titleImageFrame(ui::Size image, double screenWidth, const std::string& deviceModel, bool notched);

protected:
    void placeTitleImage(ui::ImageView& image, ui::View& container, bool notched) override;
    void showSmsCodeRefusal(std::int64_t code, const foundation::Value& reply) override;
};
