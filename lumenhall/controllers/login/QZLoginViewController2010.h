#pragma once

// The live login screen, shown whenever the application status is 1, on
// phones and tablets alike. One table of three rows (company code, user name
// or mobile number, password or SMS code), the login button, the
// forgot-password and language buttons, a hidden switch between password and
// SMS login, and at the bottom the support line with its callable number, a
// company note and the application version.
//
// This build is made for one customer: the screen fixes the company code
// ("ryn_dorlo") and writes the portal's fixed address into "__IPTextField" on
// every load; the company row stays hidden until five taps on the logo.
//
// The login (requestLogin) checks, in order, the network, the company code,
// the SMS counter and mobile number (SMS mode) or the confirmed company code
// (password mode), the two fields and the push tokens, and sends nothing when
// one fails. Its reply is read into a QZLogInModel and answered by result
// code; code 10 stores the session, sets status 4 and hands over to the root
// screen through `delegate` (QZLoginDelegate). A reply is handled as the
// request it answers (login or company check), never by what requestStyle
// holds when it arrives. Bodies and replies reach the log only redacted.
//
// Views carry their property names as accessibility identifiers
// ("loginButton", "userNameTextField", ...). Screens opened from here (the
// forgot-password page, language and about screens, and after a first login
// the reset password or bind phone screen) are created by class name; an
// unregistered one is logged and nothing opens (after a login, the main or
// gesture screen follows instead).
//
// Main thread only: the view life cycle, table and text-field callbacks,
// notifications, gestures and the request callbacks all run there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "QZLoginDelegate.h"
#include "controllers/base/QZScreenSetRoot.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "utility/network/QZRequest.h"
#include "view/alert/QZAlertView.h"

namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace ui

class QZLoginButton;
class QZLoginTableViewCell;
class QZLogInModel;
class QZModelAppCommonInfo;
class Rowbase;

class QZLoginViewController2010 : public ui::ViewController,
                                  public QZScreenSetRoot,
                                  public ui::TextFieldDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QZAlertViewDelegate,
                                  public QZRequestDelegate {
public:
    // The fixed company code of this build.
    static constexpr const char* kFixedCompanyCode = "ryn_dorlo";
    // The support number shown and called at the bottom.
    static constexpr const char* kSupportPhoneNumber = "400-820-9070";
    // requestStyle values: the company-code check and the login.
    static constexpr std::uint64_t kStyleCheckServer = 0;
    static constexpr std::uint64_t kStyleLogin = 1;

    QZLoginViewController2010();
    ~QZLoginViewController2010() override;

    // Registers the screen under "QZLoginViewController2010" with its
    // "delegate" property (a ui::Object that conforms to QZLoginDelegate).
    static void registerClass();

    // ---- the root screen told where to go after login (held weakly)
    std::shared_ptr<ui::Object> delegate() const { return delegateObject_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate);

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setupUI();
    void addSubviews();
    void qz_addConstraints();

    // ---- actions
    void handleCompanyCodeViewAction(ui::GestureRecognizer& recognizer);
    void changePasswordEntry(ui::Control& sender);
    void loginMethondChoose(ui::Control* sender);
    void login(ui::Control& sender);
    void forgetPwd(ui::Control& sender);
    void setLanguageMethond(ui::Control& sender);
    void tapGestureAboutAction(ui::GestureRecognizer& recognizer);
    void callAction(ui::GestureRecognizer& recognizer);
    void scanQRcodeView(ui::Control& sender);
    // The scan screen's completion: a login QR code sets the server address
    // and the company code, else the QR alert; then the scan screen is popped.
    void scanQRcodeCompletion(const std::optional<std::string>& result);
    // The get-code button's action: requestSMGCode().
    void requestSMGCode(ui::Control& sender);

    // ---- keyboard and text
    void registerForKeyboardNotifications();
    void keyboardWillShowNotification(const foundation::Notification& notification);
    void keyboardWillHideNotification(const foundation::Notification& notification);
    void textFieldChanged(const foundation::Notification& notification);
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- ui::TextFieldDelegate
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- the table
    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    void configureCell(QZLoginTableViewCell& cell, const ui::IndexPath& indexPath);

    // ---- requests
    // Checks the entered values and sends the login (see the top of the file).
    void requestLogin();
    // The shared callbacks of the company check and the login.
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    // Handles a login reply by its result code.
    void requestLogInResponseDataProcess(QZRequest& request);
    // Code 10 (after status 4): wipes the previous user's managed data when
    // the reply's "msg" is "clear", stores the security parameters, picks the
    // next screen, stores the session, the user's four tables, the launch
    // records, the lock state for the framework and the profile, starts the
    // device sign-in and shares the credentials; then the next screen shows
    // (the reset or bind screen pushed here, else pushNextViewController).
    // The reply is checked first (checkedLoginReply).
    void requestLogInSuccess(const QZLogInModel& model);
    // Main screen when the gesture lock is on or its set-up was put off,
    // else the gesture screen (unlock mark 0 first), through the delegate.
    void pushNextViewController();
    // Code 93: the erase at login (the one erase sequence, this screen's preset).
    void eraseDevice(const std::optional<std::string>& timeStamp);
    // Another user than the last one: the home tables are emptied. The wipe
    // of the previous user's managed data: only for "msg" "clear".
    void compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userId,
                                            const std::optional<std::string>& lastUserId, const QZLogInModel& model);
    // Why a code-10 reply cannot be taken (a user id that cannot name a
    // table, departments that are not records); nothing when it can.
    static std::optional<std::string> checkedLoginReply(const QZLogInModel& model);
    // The policy text with its first switched-off launch (no-trace) section
    // switched on; nothing when the text has none. Nothing calls them.
    static std::optional<std::string> replaceStringInDestinationRange(const std::string& policy);
    static std::optional<std::string> replaceStringInNo_traceRange(const std::string& policy);
    // Creates the user's clicked-applications table on `db` when missing and
    // inserts the rows. Nothing calls it.
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    static void writeSynchronousDataToUserClickedTable(Rowbase& db, const Records& rows);

    // ---- company-code check
    // Sends the company code (field text without blanks) to the directory
    // service; nothing while the QR scan screen is up. The re-check also
    // sends the login once the check succeeds.
    void requestCheckTheServer();
    void requestReCheckTheServer();
    // Code 10 confirms the code, stores the server address and company code
    // and resumes the waiting login, then the waiting SMS code request; any
    // other answer, or a reply that does not read, clears the confirmation.
    void requestCheckServerResponseDataProcess(QZRequest& request);
    bool isReRequestURLCloud() const { return isReRequestURLCloud_; }
    bool isRequestVerCode() const { return isRequestVerCode_; }
    void setIsTurnToScanQR(bool v) { isTurnToScanQR_ = v; }

    // ---- SMS login code
    // Asks for a code for the mobile number in the user-name row (after the
    // company check when the code is not confirmed).
    void requestSMGCode();
    void requestSucceedSMGMethond(QZRequest& request);
    void requestSMGFail(QZRequest& request);
    // One second of the countdown on the get-code button.
    void timeFireMethod();
    // The button's countdown title for `seconds` ("59S" in English).
    static std::string countDownTitle(long seconds);
    // The get-code action with the field checks; nothing calls it.
    void getCerMethond();
    // A push-server subscription that nothing calls.
    void requestPushRegist();
    void requestFailPush(QZRequest& request);
    void requestSucceedMethondPush(QZRequest& request);

    // ---- QZAlertViewDelegate
    void alertView(QZAlertView& alertView, long clickedButtonAtIndex) override;

    // ---- state (read by tests and the requests)
    const std::optional<std::string>& companyCode() const { return companyCode_; }
    void setCompanyCode(std::optional<std::string> v) { companyCode_ = std::move(v); }
    const std::optional<std::string>& userName() const { return userName_; }
    const std::optional<std::string>& password() const { return password_; }
    bool isRightCompanyCode() const { return isRightCompanyCode_; }
    void setIsRightCompanyCode(bool v) { isRightCompanyCode_ = v; }
    const std::string& rightCompanyCode() const { return rightCompanyCode_; }
    bool isLoginByPhone() const { return isLoginByPhone_; }
    bool isCompanyCodeHidden() const { return isCompanyCodeHidden_; }
    bool isTurnToScanQR() const { return isTurnToScanQR_; }
    std::uint64_t requestStyle() const { return requestStyle_; }
    // Requests sent from here whose answer has not come yet.
    std::size_t requestsAwaited() const { return sentStyles_.size() + smsRequestsAwaited_; }
    long requestWrongTime() const { return requestWrongTime_; }
    void setRequestWrongTime(long v) { requestWrongTime_ = v; }
    long secondsCountDown() const { return secondsCountDown_; }
    void setSecondsCountDown(long v) { secondsCountDown_ = v; }
    const std::shared_ptr<dispatch::Timer>& countDownTimer() const { return countDownTimer_; }
    // A held timer that is replaced is invalidated first.
    void setCountDownTimer(std::shared_ptr<dispatch::Timer> t) {
        if (countDownTimer_ && countDownTimer_ != t) countDownTimer_->invalidate();
        countDownTimer_ = std::move(t);
    }

    // ---- views (created on first access)
    std::shared_ptr<ui::ImageView> backgroundImageView();
    std::shared_ptr<ui::ImageView> loginIcon();
    std::shared_ptr<ui::View> contentView();
    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<ui::Button> loginButton();
    std::shared_ptr<ui::Button> loginModeButton();
    std::shared_ptr<ui::Button> forgetPwdButton();
    std::shared_ptr<ui::Button> languageButton();
    std::shared_ptr<ui::Label> versionLabel();
    std::shared_ptr<ui::Label> companyMarkLabel();
    std::shared_ptr<ui::View> technicalLineView();
    std::shared_ptr<ui::Label> technicalSupportLable();
    std::shared_ptr<ui::Label> technicalPhoneLable();
    const std::shared_ptr<ui::TextField>& companyCodeTextField() const { return companyCodeTextField_; }
    const std::shared_ptr<ui::TextField>& userNameTextField() const { return userNameTextField_; }
    const std::shared_ptr<ui::TextField>& passwdTextField() const { return passwdTextField_; }
    const std::shared_ptr<QZLoginButton>& verCodeButton() const { return verCodeButton_; }

private:
    void pushScreenNamed(const std::string& className);
    void remakeTableConstraints(double top);
    void setLoginButtonEnabled(bool enabled);
    void startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style);
    void hideOverlays();
    void showOverlay();
    // The countdown timer, made and scheduled (1 s, repeating) when none is held.
    std::shared_ptr<dispatch::Timer> scheduledCountDownTimer();
    // Shows the next screen of a login chosen by requestLogInSuccess.
    void showScreenAfterLogin(const QZLogInModel& model);

    std::weak_ptr<ui::Object> delegateObject_;
    std::optional<std::string> companyCode_, userName_, password_;
    std::string tempUserName_, tempPhoneNumber_, rightCompanyCode_;
    bool isRightCompanyCode_ = false;
    bool isTurnToScanQR_ = false;
    bool isLoginByPhone_ = false;
    bool isReRequestURLCloud_ = false;
    bool isRequestVerCode_ = false;
    bool isFirstLoadView_ = false;
    bool isCompanyCodeHidden_ = true;
    std::uint64_t requestStyle_ = kStyleCheckServer;
    // Where a successful login goes once everything is stored.
    enum class AfterLogin { Next, ResetPassword, BindPhone };
    AfterLogin afterLogin_ = AfterLogin::Next;
    std::shared_ptr<dispatch::Timer> countDownTimer_;
    long secondsCountDown_ = 0;
    long requestWrongTime_ = 0;
    // The style each request in flight was sent as, by request.
    std::unordered_map<const QZRequest*, std::uint64_t> sentStyles_;
    // SMS code requests sent whose answer has not come yet.
    std::size_t smsRequestsAwaited_ = 0;

    std::shared_ptr<ui::TextField> companyCodeTextField_, userNameTextField_, passwdTextField_;
    std::shared_ptr<QZLoginButton> verCodeButton_;
    std::shared_ptr<ui::ImageView> backgroundImageView_, loginIcon_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> loginButton_, loginModeButton_, forgetPwdButton_, languageButton_;
    std::shared_ptr<ui::Label> versionLabel_, companyMarkLabel_, technicalSupportLable_, technicalPhoneLable_;
    std::shared_ptr<ui::View> technicalLineView_;
    // The content view's vertical centre offset (the keyboard lift).
    std::shared_ptr<ui::LayoutConstraint> contentCenterY_;
};
