#pragma once

// The plain login screen of the tablet layout. Its form comes from the
// interface `QZLoginViewController_iPad` (QZLoginViewController_iPad.cpp)
// and is finished in code: three rows (company code, user name or mobile
// number, password or SMS code), the login button, two forgot-password
// buttons, the visible switch between password and SMS-code login, a QR-scan
// button, a version label, a title image and a language button.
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

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "utility/network/QZRequest.h"

namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class View;
}  // namespace ui

class QZLogInModel;
class QZModelAppCommonInfo;
class Rowbase;

class QZLoginViewController : public ui::ViewController, public ui::TextFieldDelegate, public QZRequestDelegate {
public:
    // The interface the screen is made from.
    // (Written in two parts: it is the name of an interface, not a text key.)
    static constexpr const char* kLayoutName = "QZLoginViewController" "_iPad";
    // requestStyle values: the company-code check and the login.
    static constexpr std::uint64_t kStyleCheckServer = 0;
    static constexpr std::uint64_t kStyleLogin = 1;
    // The form's lift while a field edits, on screens above 450 and up to 633 points.
    static constexpr double kLift = 83;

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

    // Made from the interface kLayoutName (also when made by class name).
    QZLoginViewController();
    explicit QZLoginViewController(std::string nibName);
    ~QZLoginViewController() override;

    // Registers the class "QZLoginViewController" (with its "delegate"
    // property) and the interface kLayoutName.
    static void registerClass();

    // ---- the root screen told where to go after login (held weakly; none by default)
    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate) { delegate_ = std::move(delegate); }

    // ---- life cycle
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
    // Keyboard handlers; nothing subscribes them.
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);
    void keyboardWillChangeFrame(const foundation::Notification& notification);
    void keyboardDidHidden(const foundation::Notification& notification);

    // ---- requests
    void requestLogin();
    void getCerMethond();
    void requestSMGCode();
    void requestCheckTheServer();
    void requestReCheckTheServer();
    void requestPushRegist();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    void requestCheckServerResponseDataProcess(QZRequest& request);
    void requestLogInResponseDataProcess(QZRequest& request);
    void requestSucceedSMGMethond(QZRequest& request);
    void requestSMGFail(QZRequest& request);
    void requestSucceedMethondPush(QZRequest& request);
    void requestFailPush(QZRequest& request);
    // One second of the countdown.
    void timeFireMethod();

    // ---- success, user switch, erase
    void requestLogInSuccess(const QZLogInModel& model);
    // The root screen's next screen: main when the gesture lock is on or its
    // set-up was put off, else the gesture screen (unlock mark 0 first).
    void pushNextViewController();
    // When the ids differ: the home tables are emptied and the previous user's
    // managed data wiped.
    void compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userId,
                                            const std::optional<std::string>& lastUserId);
    // Code 93: the erase sequence with this screen's preset.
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

private:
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
    std::shared_ptr<dispatch::Timer> countDownTimer_;
    std::shared_ptr<ui::Button> getVerCodeBtn_;
    std::shared_ptr<ui::ImageView> logInTitleImageView_;
    std::shared_ptr<ui::Button> languageButton_;
    // The style each request in flight was sent as, by request.
    std::unordered_map<const QZRequest*, std::uint64_t> sentStyles_;
    std::size_t smsRequestsAwaited_ = 0;
};
