#pragma once

// The reset password screen: the user name (read-only) and the new password
// twice. The confirm button checks, in this order, the format (8 to 20
// printable ASCII characters other than space and backslash), that both
// entries are equal, and that the password's strength reaches the level the
// server set at sign-in; then it sends "requestResetPassword" with the new
// password only (the server knows the account from the signed headers).
//
// After a reset from the first sign-in (isFromLogin) the sequence goes on to
// the bind phone screen (isNeedSetPhone) or, through "push_to_main_vc" or
// "openGestureLockOverTime", to the main or gesture screen; after a
// forgotten-password reset it posts "logOut", and the user signs in with the
// new password.
//
// A row holds at most 20 characters: a 21st cuts the field back to 20 and the
// stored entry becomes what the field shows. Passwords never reach the log.
// Creation: setUserName, setIsFromLogin, setIsNeedSetPhone, then push.
// Another screen set derives its screen with a QZResetPwdVariant of its own
// (rule, order of the checks, notices) and its own cells and bind screen.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "controllers/base/QZFormTableSource.h"
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdTableViewCell.h"
#include "platform/ui/ViewController.h"
#include "utility/network/QZRequest.h"

namespace ui {
class Button;
class Control;
class Label;
class ProgressOverlay;
}  // namespace ui

// What sets a screen of this family apart from the plain reset screen.
struct QZResetPwdVariant {
    // The key of the rule text in the footer.
    const char* ruleKey;
    // The fewest characters the format rule takes (the most is 20).
    std::size_t minimumLength;
    // The two entries are compared before the format is checked.
    bool mismatchFirst;
    // The password level stored at sign-in refuses weaker passwords.
    bool checksLevel;
    // A 21st character is cut from a row.
    bool cutsAtMaximum;
    // A reset from the first sign-in says so in a notice.
    bool showsSuccess;
    // A reset from the first sign-in without a binding marks the phone as set up.
    bool marksPhoneSetUp;
    // The cells draw their own bottom line and the table none.
    bool cellsDrawLines;
    // The registered class of the forgot-password screen that returnBtnClicked goes back to.
    const char* forgotScreenClass;
};

class QZResetPwdViewController : public ui::ViewController,
                                 public QZFormTableSource,
                                 public QZResetPwdCellDelegate,
                                 public QZRequestDelegate {
public:
    static constexpr std::size_t kMaxPasswordLength = 20;
    static constexpr std::size_t kMinPasswordLength = 8;
    static const QZResetPwdVariant kPlain;

    QZResetPwdViewController();

    // Registers the screen under "QZResetPwdViewController" with the
    // properties userName, isFromLogin and isNeedSetPhone.
    static void registerClass();

    const std::string& userName() const { return userName_; }
    void setUserName(std::string v) { userName_ = std::move(v); }
    bool isFromLogin() const { return isFromLogin_; }
    void setIsFromLogin(bool v) { isFromLogin_ = v; }
    bool isNeedSetPhone() const { return isNeedSetPhone_; }
    void setIsNeedSetPhone(bool v) { isNeedSetPhone_ = v; }
    const std::optional<std::string>& oldPwd() const { return oldPwd_; }
    const std::optional<std::string>& NewPwd() const { return newPwd_; }
    std::shared_ptr<ui::Button> nextBtn();
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    void viewDidLoad() override;

    // The format rule: `minimum` to 20 characters, each printable ASCII other
    // than space and backslash.
    static bool checkPassWord(const std::string& password, std::size_t minimum = kMinPasswordLength);
    // The message that refuses `password` when its strength falls short of the
    // level stored at sign-in (the empty text above level 3); nothing when it passes.
    static std::optional<std::string> strengthRefusal(const std::string& password);
    // The first kMaxPasswordLength characters of `text`; `longer` tells whether it held more.
    static std::string cutToMaxLength(const std::string& text, bool* longer);

    // ---- actions
    void transmitResetOldPwdAndNewPwd(ui::TextField& field) override;
    void nextBtnClicked(ui::Control& sender);
    void requestResetPassword();
    void requestSucceedMethondRP(QZRequest& request);
    void requestFailRP(QZRequest& request);
    void pushNextViewController();
    void returnBtnClicked(ui::Control& sender);

    // Resets sent whose answer has not come yet.
    std::size_t requestsAwaited() const { return awaited_; }

    // ---- the table: three rows, a footer with the rule and the confirm button
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;

protected:
    explicit QZResetPwdViewController(const QZResetPwdVariant& variant);
    // Registers the properties userName, isFromLogin and isNeedSetPhone under `className`.
    static void registerProperties(const std::string& className);
    // A new row cell of this screen set.
    virtual std::shared_ptr<QZResetPwdTableViewCell> makeCell();
    // The bind phone screen that follows a first-sign-in reset, ready to push.
    virtual std::shared_ptr<ui::ViewController> makeBindScreen();

private:
    void updateNextButton();
    void hideOverlays();

    const QZResetPwdVariant& variant_;
    std::string userName_;
    bool isFromLogin_ = false;
    bool isNeedSetPhone_ = false;
    std::optional<std::string> oldPwd_, newPwd_;
    std::shared_ptr<ui::Button> nextBtn_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> footer_;
    std::size_t awaited_ = 0;
};
