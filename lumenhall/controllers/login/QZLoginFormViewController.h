#pragma once

// What the interface-made login screens (the plain tablet screen and the
// alternative screen of the fixed company) do alike: their outlets, the form
// set-up at every appearance, the login-button rule, the switch between
// password and SMS-code mode with the resumed countdown, the text rules, the
// 83-point lift, the QR entry, the company-code check and the SMS code with
// its countdown. What differs is a QZLoginFormVariant (colours, the screens
// opened by name, two request rules) and a few hooks a screen overrides: the
// title image's place, the messages of a refused SMS code and what a
// successful login stores and where it goes.
//
// The login itself is shared: the checks, the request, the answer to every
// result code by the screen's table (QZLoginScreenSteps.h), the SMS-login
// counter, the erase a reply orders (with the screen's erase preset), the
// user switch and the next screen by the delegate (or, without one, by the
// notifications the root screen observes).
//
// Requests go out with the screen as their delegate; a reply is handled as
// the request it answers (the style it was sent as), never by what
// requestStyle holds when it arrives. Bodies and replies reach the log only
// redacted.
//
// Main thread only: the life cycle, the text-field callbacks, the request
// callbacks and the countdown timer all run there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "controllers/base/QZScreenSetRoot.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextField.h"
#include "controllers/login/QZLoginScreenSteps.h"
#include "platform/ui/ViewController.h"
#include "utility/network/QZRequest.h"

class QZLogInModel;
class QZModelAppCommonInfo;
class Rowbase;
struct QZEraseOptions;

namespace foundation {
struct Notification;
class Value;
}  // namespace foundation
namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace ui

// What one login screen sets on the shared form.
struct QZLoginFormVariant {
    const char* logPrefix;
    // The screens the forgot-password button, the about tap and the language button open, by class name.
    const char* forgetPwdScreen;
    const char* aboutScreen;
    const char* languageScreen;
    // An SMS code waits for a confirmed company code: an unconfirmed one is checked first.
    bool smsCodeWaitsForCheck;
    // A failed check or SMS-code request shows the connection error with the error's code.
    bool failureShowsErrorCode;
    // Colours of the form.
    ui::Color placeholder;
    ui::Color loginEnabled, loginDisabled, loginBorder;
    std::optional<ui::Color> loginTitleEnabled, loginTitleDisabled;
    std::optional<ui::Color> rowLines, versionText;
    ui::Color languageTitle, languageTitleHighlighted;
    double languageFontSize;
    ui::Color forgetPwdTitle, modeTitle;
    ui::Color codeButtonTitle, codeButtonSeparator;
    // The answers to refused logins; with `withCode` a failed login shows the error's code too.
    qzloginscreen::LoginCodeTable loginCodes;
    // The erase sequence a login reply with code 93 runs.
    QZEraseOptions (*erasePreset)();
};

class QZLoginFormViewController : public ui::ViewController,
                                  public QZScreenSetRoot,
                                  public ui::TextFieldDelegate,
                                  public QZRequestDelegate {
public:
    // requestStyle values: the company-code check and the login.
    static constexpr std::uint64_t kStyleCheckServer = 0;
    static constexpr std::uint64_t kStyleLogin = 1;
    // The form's lift while a field edits, on screens above 450 and up to 633 points.
    static constexpr double kLift = 83;
    // The main screen's bounds are 375 by 812 or 414 by 896 points.
    static bool isNotchedScreen();
    // The user row's distance: 95 on "Plus" models (case-sensitive) and notched screens, else 55.
    static double userRowConstant(const std::string& deviceModel, bool notched);

    // The outlets the interface sets (the views are owned by the view tree too).
    struct Outlets {
        std::shared_ptr<ui::View> loginBackgroundView, headerImageView, loginImageView;
        std::shared_ptr<ui::Label> loginTitleLabel, companyMarkLabel, versionLabel;
        std::shared_ptr<ui::View> companycodebackView, companyLineView;
        std::shared_ptr<ui::TextField> companyCodeTextField;
        std::shared_ptr<ui::View> userNameBackView, userNameLineView;
        std::shared_ptr<ui::ImageView> usrMarkImage;
        std::shared_ptr<ui::TextField> userNameTextField;
        std::shared_ptr<ui::View> passwdBackView, passwdLineView;
        std::shared_ptr<ui::ImageView> pasMarkImage;
        std::shared_ptr<ui::TextField> passwdTextField;
        std::shared_ptr<ui::Button> loginButton, forgetPassWordBtn, forgetPwd, firstLogIn, scanQRButton;
        std::shared_ptr<ui::LayoutConstraint> topConstraint, backgroundConstraint, usernameViewContrains,
            passwordTFConstrains, imgBottom;
    };

    QZLoginFormViewController(std::string nibName, const QZLoginFormVariant& variant);
    ~QZLoginFormViewController() override;

    // ---- the root screen told where to go after login (held weakly; none by default)
    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate) { delegate_ = std::move(delegate); }

    // ---- life cycle (the steps both screens take; each adds its own)
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The form set-up, run at every appearance.
    void setupUI();

    // ---- actions
    void login(ui::Control& sender);
    void forgetPwd(ui::Control& sender);
    // Switches between password and SMS-code mode (sender may be null).
    void loginMethondChoose(ui::Control* sender);
    void scanQRcodeView(ui::Control& sender);
    // The scanner's completion: a login QR code sets the company code and the
    // server address, anything else shows the QR alert; the scanner is popped.
    void scanQRcodeCompletion(const std::optional<std::string>& result);
    void setLanguageMethond(ui::Control& sender);
    void tapGestureAboutAction();

    // ---- text fields
    // Observes the text changes of the three fields (no keyboard notification).
    void registerForKeyboardNotifications();
    // Removes every space from each field, then applies the login-button rule.
    void textFieldChanged(const foundation::Notification& notification);
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- form moves
    // The lift for a main-screen height: kLift when 450 < h <= 633, else 0.
    static double liftForScreenHeight(double height);
    void bringTheViewToUpSituation();
    // Back to the start unless one of the three fields still edits.
    void putTheViewToBeginSatuation();

    // ---- requests
    // The login: the checks (nothing sent, a message shown), in password mode
    // the repeated company check while the code is unconfirmed (its success
    // logs in again), a silent stop on an empty user name or password, then
    // the login request.
    virtual void requestLogin();
    void getCerMethond();
    void requestSMGCode();
    void requestCheckTheServer();
    void requestReCheckTheServer();
    void requestPushRegist();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    void requestCheckServerResponseDataProcess(QZRequest& request);
    // A login reply: unreadable (or a code-10 reply that cannot be taken):
    // the dialog and status 1; 10: status 4 and requestLogInSuccess; 93: when
    // the order is newer than the last erase, its token stored and the
    // erase; else the message of the screen's table. Then, in SMS mode, the
    // SMS-login counter (not after the two alerts of code 31).
    void requestLogInResponseDataProcess(QZRequest& request);
    void requestSucceedSMGMethond(QZRequest& request);
    void requestSMGFail(QZRequest& request);
    void requestSucceedMethondPush(QZRequest& request);
    void requestFailPush(QZRequest& request);
    // One second of the countdown.
    void timeFireMethod();

    // ---- after a login
    // Code 10: what the screen stores and where it goes.
    virtual void requestLogInSuccess(const QZLogInModel& model) = 0;
    // The root screen's next screen: main when the gesture lock is on or its
    // set-up was put off, else the gesture screen (unlock mark 0 first).
    // Without a delegate the root screen hears of it by notification.
    void pushNextViewController();
    // When the ids differ: the home tables are emptied and the previous user's
    // managed data wiped.
    void compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userId,
                                            const std::optional<std::string>& lastUserId);
    // Code 93: the erase sequence with the screen's preset.
    void eraseDevice(const std::optional<std::string>& timeStamp);
    // The policy text with its first switched-off launch (no-trace) section
    // switched on; nothing when the text has none.
    static std::optional<std::string> replaceStringInDestinationRange(const std::string& policy);
    static std::optional<std::string> replaceStringInNo_traceRange(const std::string& policy);
    // Creates the user's clicked-applications table on `db` when missing and
    // inserts the rows. Nothing calls it.
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    static void writeSynchronousDataToUserClickedTable(Rowbase& db, const Records& rows);

    // ---- state
    const Outlets& outlets() const { return outlets_; }
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const QZLoginFormVariant& variant() const { return variant_; }
    const std::optional<std::string>& companyCode() const { return companyCode_; }
    const std::optional<std::string>& userName() const { return userName_; }
    const std::optional<std::string>& password() const { return password_; }
    bool isRightCompanyCode() const { return isRightCompanyCode_; }
    const std::string& rightCompanyCode() const { return rightCompanyCode_; }
    bool isLoginByPhone() const { return isLoginByPhone_; }
    bool isTurnToScanQR() const { return isTurnToScanQR_; }
    bool isReRequestURLCloud() const { return isReRequestURLCloud_; }
    bool isRequestVerCode() const { return isRequestVerCode_; }
    std::uint64_t requestStyle() const { return requestStyle_; }
    const std::string& tempUserName() const { return tempUserName_; }
    const std::string& tempPhoneNumber() const { return tempPhoneNumber_; }
    long requestWrongTime() const { return requestWrongTime_; }
    long secondsCountDown() const { return secondsCountDown_; }
    // Requests sent from here whose answer has not come yet.
    std::size_t requestsAwaited() const { return sentStyles_.size() + smsRequestsAwaited_; }
    const std::shared_ptr<dispatch::Timer>& heldCountDownTimer() const { return countDownTimer_; }
    // The countdown timer, made and scheduled (1 s, repeating) when none is held.
    std::shared_ptr<dispatch::Timer> countDownTimer();
    const std::shared_ptr<ui::Button>& getVerCodeBtn() const { return getVerCodeBtn_; }
    const std::shared_ptr<ui::ImageView>& logInTitleImageView() const { return logInTitleImageView_; }
    const std::shared_ptr<ui::Button>& languageButton() const { return languageButton_; }

protected:
    // Places the title image (already in the form container) for this screen.
    virtual void placeTitleImage(ui::ImageView& image, ui::View& container, bool notched) = 0;
    // Shows the message of an SMS-code reply whose code is neither 10 nor handled otherwise.
    virtual void showSmsCodeRefusal(std::int64_t code, const foundation::Value& reply) = 0;
    // A login request that failed in transport: the certificate or the
    // connection error (with the error's code when the variant shows codes).
    void requestLogInFailed(QZRequest& request);
    // An SMS-login answer: the fifth ends the countdown; each adds one try.
    void countSmsLoginAnswer();

    void applyLoginButtonRule();
    void startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style);
    void showOverlay();
    void hideOverlays();
    void moveForm(double constant, double seconds);
    void stopCountDown(const char* titleKey);
    void pushScreenNamed(const std::string& className);

    std::weak_ptr<ui::Object> delegate_;
    Outlets outlets_;
    std::optional<std::string> companyCode_, userName_, password_;
    std::string rightCompanyCode_, tempUserName_, tempPhoneNumber_;
    std::string deviceType_;
    bool isLoginByPhone_ = false;
    bool isFirstLoadView_ = false;
    bool isRightCompanyCode_ = false;
    bool isTurnToScanQR_ = false;
    bool isReRequestURLCloud_ = false;
    bool isRequestVerCode_ = false;
    std::uint64_t requestStyle_ = kStyleCheckServer;
    long requestWrongTime_ = 0;
    long secondsCountDown_ = 0;

private:
    const QZLoginFormVariant& variant_;
    std::shared_ptr<dispatch::Timer> countDownTimer_;
    std::shared_ptr<ui::Button> getVerCodeBtn_;
    std::shared_ptr<ui::ImageView> logInTitleImageView_;
    std::shared_ptr<ui::Button> languageButton_;
    // The style each request in flight was sent as, by request.
    std::unordered_map<const QZRequest*, std::uint64_t> sentStyles_;
    std::size_t smsRequestsAwaited_ = 0;
};
