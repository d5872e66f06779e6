/*
 * Runs the reset password screen: a three-row form, a footer with a password rule and a confirm
 * button, and a request that sets the new password. Edits flow from each row's view through its
 * cell to transmitResetOldPwdAndNewPwd. That method stores the two entries by field tag and
 * enables the button only when both are non-empty. A press checks format and match, then the
 * stored strength level, then sends requestResetPassword; the reply either moves on or logs out. A
 * QZResetPwdVariant fixed at construction switches the optional checks and behaviours.
 */
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"

#include <algorithm>
#include <cstdlib>

#include "controllers/base/QZScreenSteps.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using foundation::Value;

const ui::Color kEnabled = ui::Color::rgb(78, 161, 255);
const ui::Color kDisabled = ui::Color::rgb(221, 221, 221);

bool english() {
    return QZLocalPersistenceUtil::sharedInstance().userLanguageResource() == std::optional<std::string>("en");
}

// Absent and empty entries both count as missing.
bool usable(const std::optional<std::string>& text) { return text && !text->empty(); }

// The reset's own refusal; the account refusals follow it.
constexpr qzrecovery::CodeMessage kResetMessages[] = {
    {2, "QZMofigyPasswordViewController_server_error"},
};

}  // namespace

// Default variant: format is checked before match, strength is checked, long entries are cut, a
// success message is shown, phone setup is marked, the cells draw their own lines, and returning
// looks for QZForgetPwdViewController.
const QZResetPwdVariant QZResetPwdViewController::kPlain{
    .ruleKey = "QZMofigyPasswordViewController_passsword_rule",
    .minimumLength = kMinPasswordLength,
    .mismatchFirst = false,
    .checksLevel = true,
    .cutsAtMaximum = true,
    .showsSuccess = true,
    .marksPhoneSetUp = true,
    .cellsDrawLines = true,
    .forgotScreenClass = "QZForgetPwdViewController",
};

QZResetPwdViewController::QZResetPwdViewController() : QZResetPwdViewController(kPlain) {}

// Three rows of 50 points under a 10-point header, and an 80-point footer for the rule label and
// the button.
QZResetPwdViewController::QZResetPwdViewController(const QZResetPwdVariant& variant)
    : QZFormTableSource({.rows = 3, .rowHeight = 50, .headerHeight = 10, .footerHeight = 80}), variant_(variant) {}

void QZResetPwdViewController::registerClass() {
    // Lets the class registry create this controller by name and set the three properties
    // registered below.
    ui::ClassRegistry::shared().registerClass<QZResetPwdViewController>("QZResetPwdViewController", "ViewController");
    registerProperties("QZResetPwdViewController");
}

void QZResetPwdViewController::registerProperties(const std::string& className) {
    auto& r = ui::ClassRegistry::shared();
    // Each property pairs a setter with a getter, so the registry can both write it and read it by
    // name.
    r.property(className, "userName", &QZResetPwdViewController::setUserName, &QZResetPwdViewController::userName);
    r.property(className, "isFromLogin", &QZResetPwdViewController::setIsFromLogin,
               &QZResetPwdViewController::isFromLogin);
    r.property(className, "isNeedSetPhone", &QZResetPwdViewController::setIsNeedSetPhone,
               &QZResetPwdViewController::isNeedSetPhone);
}

void QZResetPwdViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZForgetPwd_ResetPwd"));
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    setEdgesForExtendedLayout(0);  // the table starts below the navigation bar
    auto root = view();
    root->setBackgroundColor(ui::Color::white());

    tableView_ = makeFormTable(sharedAs<QZResetPwdViewController>(), root, "resetTableView");
    // System separators are hidden when the cells draw their own bottom lines.
    if (variant_.cellsDrawLines) tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);

    // Leaving this screen goes back past the screen that opened it.
    if (auto navigation = navigationController()) {
        auto stack = navigation->viewControllers();
        if (stack.size() >= 3) {
            // Removes the entry just below the top, so a stack [A, B, C] becomes [A, C]; stacks of
            // one or two screens are left alone.
            stack.erase(stack.end() - 2);
            navigation->setViewControllers(stack, true);
        }
    }
}

std::shared_ptr<ui::Button> QZResetPwdViewController::nextBtn() {
    if (!nextBtn_) {
        nextBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        nextBtn_->setTitle(QZLocalizedString("QZSetGestureCodeViewController_password_sure"), ui::ControlStateNormal);
        nextBtn_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        // Starts grey and ignoring touches; updateNextButton enables it once both password entries
        // are non-empty.
        nextBtn_->setBackgroundColor(kDisabled);
        nextBtn_->setUserInteractionEnabled(false);
        nextBtn_->setAccessibilityIdentifier("nextBtn");
        nextBtn_->addTarget(sharedAs<QZResetPwdViewController>(), &QZResetPwdViewController::nextBtnClicked,
                            ui::ControlEventTouchDown);
    }
    return nextBtn_;
}

// ---- the table -----------------------------------------------------------------

std::shared_ptr<ui::TableViewCell> QZResetPwdViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZResetPwdTableViewCell>(
        table.dequeueReusableCell(QZResetPwdTableViewCell::kReuseIdentifier));
    // A reused cell of another type casts to null and is replaced.
    if (!cell) cell = makeCell();
    // Set on every call, so both reused and new cells report their edits to this screen.
    cell->setDelegate(std::static_pointer_cast<QZResetPwdCellDelegate>(sharedAs<QZResetPwdViewController>()));
    cell->cellConfigWithIndex(indexPath, userName_);
    return cell;
}

std::shared_ptr<ui::View> QZResetPwdViewController::viewForFooterInSection(ui::TableView&, long) {
    // Built once and cached, so the language and width used on the first call fix its layout.
    if (footer_) return footer_;
    const double width = ui::Screen::main().bounds().size.width;
    const bool en = english();
    footer_ = greyBand(formShape().footerHeight);
    auto rule = std::make_shared<ui::Label>(en ? ui::Rect(15, 5, width - 30, 40) : ui::Rect(15, 5, width - 30, 20));
    rule->setText(QZLocalizedString(variant_.ruleKey));
    // 12-point text only when the main screen is exactly 568 points high.
    rule->setFont(ui::Font::systemFont(ui::Screen::main().bounds().size.height == 568 ? 12 : 14));
    rule->setTextColor(ui::Color::lightGray());
    if (en) rule->setNumberOfLines(2);
    rule->setAccessibilityIdentifier("ruleLabel");
    footer_->addSubview(rule);
    auto button = nextBtn();
    // The button sits 6 points below the label: 5 + 40 + 6 = 51 in English, 5 + 20 + 6 = 31
    // otherwise.
    button->setFrame(en ? ui::Rect(15, 51, width - 30, 44) : ui::Rect(15, 31, width - 30, 44));
    footer_->addSubview(button);
    return footer_;
}

// ---- entries -----------------------------------------------------------------

void QZResetPwdViewController::transmitResetOldPwdAndNewPwd(ui::TextField& field) {
    bool longer = false;
    // With cutsAtMaximum off the text is never cut and longer stays false.
    const std::string text = variant_.cutsAtMaximum ? cutToMaxLength(field.text(), &longer) : field.text();
    if (longer) {
        // The screen sends what it shows: the cut text becomes the entry.
        field.setText(text);
        ProgressHUD::displayHudError(QZLocalizedString("QZMofigyPasswordViewController_password_maxWord"));
    }
    // Tag 1 is the new password row and tag 2 the confirmation. Tag 0, the user name, stores
    // nothing but still refreshes the button.
    if (field.tag() == 1) oldPwd_ = text;
    else if (field.tag() == 2) newPwd_ = text;
    updateNextButton();
}

void QZResetPwdViewController::updateNextButton() {
    const bool ready = usable(oldPwd_) && usable(newPwd_);
    auto button = nextBtn();
    button->setBackgroundColor(ready ? kEnabled : kDisabled);
    button->setUserInteractionEnabled(ready);
}

// Counts UTF-8 code points, not bytes, by skipping continuation bytes (10xxxxxx). The break
// happens only at the start of a new code point, so a multi-byte character is never split. With a
// maximum of 3, "abcd" stops at i = 3 and returns "abc" with longer true, while "abc" ends the
// loop normally with longer false.
std::string QZResetPwdViewController::cutToMaxLength(const std::string& text, bool* longer) {
    std::size_t count = 0, i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (count == kMaxPasswordLength) break;
        ++count;
    }
    if (longer) *longer = i < text.size();
    return text.substr(0, i);
}

// Compares the stored required level with the score the validator gives the password. A missing or
// non-numeric stored value parses as 0, and any score of 0 or more satisfies it.
std::optional<std::string> QZResetPwdViewController::strengthRefusal(const std::string& password) {
    const auto stored = QZLocalPersistenceUtil::sharedInstance().setUserPasswordLevel();
    const long long level = stored ? std::strtoll(stored->c_str(), nullptr, 10) : 0;
    if (level <= QZPhoneValidateObject::checkIsHaveNumAndLetter(password)) return std::nullopt;
    // Levels 3 and 2 have their own messages; any other unmet level returns an empty string, which
    // still counts as a refusal.
    return level == 3   ? QZLocalizedString("QZMofigyPasswordViewController_password_wordNumbersymbol")
           : level == 2 ? QZLocalizedString("QZMofigyPasswordViewController_password_wordNumber")
                        : std::string();
}

// Checks the byte length against the minimum and kMaxPasswordLength. It then allows only printable
// ASCII from '!' to '~' except backslash, so a space or any non-ASCII byte fails.
bool QZResetPwdViewController::checkPassWord(const std::string& password, std::size_t minimum) {
    if (password.size() < minimum || password.size() > kMaxPasswordLength) return false;
    for (unsigned char c : password)
        if (c < 0x21 || c > 0x7E || c == '\\') return false;
    return true;
}

void QZResetPwdViewController::nextBtnClicked(ui::Control&) {
    if (isViewLoaded()) view()->endEditing(true);
    const char* format =
        checkPassWord(oldPwd_.value_or(""), variant_.minimumLength) ? nullptr : "QZForgetPwd_IncorrectPasswordFormat";
    const char* mismatch = oldPwd_ == newPwd_ ? nullptr : "QZForgetPwd_InconsistentPasswordInputTwice";
    // mismatchFirst decides which message wins when both checks fail; with kPlain, a too-short
    // entry that also differs reports the format message.
    const char* refusal = variant_.mismatchFirst ? (mismatch ? mismatch : format) : (format ? format : mismatch);
    if (refusal) {
        qzoverlay::displayHudError(QZLocalizedString(refusal));
        return;
    }
    requestResetPassword();
}

void QZResetPwdViewController::requestResetPassword() {
    // The strength check runs on the confirmation entry, which nextBtnClicked has already found
    // equal to the first.
    if (auto refusal = variant_.checksLevel ? strengthRefusal(newPwd_.value_or("")) : std::nullopt) {
        ProgressHUD::displayHudError(*refusal);
        return;
    }
    auto request = QZRequest::requestWithName("requestResetPassword");
    if (!request) {
        QZLOG("reset screen: no request \"requestResetPassword\"; nothing is sent");
        return;
    }
    request->setHttpBody({{"newPass", Value(newPwd_.value_or(""))}});
    request->setDelegate(sharedAs<QZResetPwdViewController>(), &QZResetPwdViewController::requestSucceedMethondRP,
                         &QZResetPwdViewController::requestFailRP);
    // Counts the requests in flight; hideOverlays lowers the count without going below zero.
    ++awaited_;
    request->start();
    (void)qzoverlay::showOverlay(*this);
}

void QZResetPwdViewController::hideOverlays() {
    if (awaited_ > 0) --awaited_;
    qzoverlay::hideOverlays(*this);
}

void QZResetPwdViewController::requestSucceedMethondRP(QZRequest& request) {
    hideOverlays();
    qzrecovery::logReply("reset screen:", request);
    const auto code = request.resultCode();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (code == 10) {
        // Holds a shared reference so the controller outlives the navigation and notification that
        // follow.
        auto keepAlive = sharedAs<QZResetPwdViewController>();
        if (isFromLogin_) {
            store.setIsNeedModifyPwd(false);
            pushNextViewController();
            if (variant_.showsSuccess) qzoverlay::displayHudError(QZLocalizedString("QZResetPassword_ResetSuccess"));
        } else {
            if (isViewLoaded()) view()->endEditing(true);
            store.setIsLoginByPhone(false);
            // A reset not started from login clears the phone login flag and ends in a logout
            // notification.
            foundation::NotificationCenter::defaultCenter().post("logOut");
        }
        return;
    }
    // A reply with no result code shows nothing.
    if (!code) return;
    // The screen's own codes are tried first; only an unknown code falls through to the shared
    // account refusals.
    if (!qzrecovery::showKnownRefusal(kResetMessages, *code))
        (void)qzrecovery::showKnownRefusal(qzrecovery::kAccountRefusals, *code);
}

void QZResetPwdViewController::requestFailRP(QZRequest& request) {
    hideOverlays();
    qzrecovery::logFailure("reset screen:", request);
}

void QZResetPwdViewController::pushNextViewController() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // With isNeedSetPhone_ set, the bind screen is pushed and no flags or notifications follow.
    if (isNeedSetPhone_) {
        auto bind = makeBindScreen();
        if (auto navigation = navigationController()) navigation->pushViewController(bind, true);
        return;
    }
    if (variant_.marksPhoneSetUp) store.setIsFirstLoginFinishedSetPhoneForLogin(true);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // If the gesture lock is open or its setup was skipped, the app goes straight to the main
    // screen. Otherwise the unlock mark is reset to 0 before the gesture lock is requested.
    if (store.gestureLockOpen() || store.isTemporaryNotSetClicked()) {
        center.post("push_to_main_vc");
        return;
    }
    store.setUnlockMarkStatus(0);
    center.post("openGestureLockOverTime");
}

void QZResetPwdViewController::returnBtnClicked(ui::Control&) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto& registry = ui::ClassRegistry::shared();
    const auto stack = navigation->viewControllers();
    // Searches from the bottom of the stack, so the earliest screen of the variant's forgot class
    // is the pop target; if none is found, nothing happens.
    const auto forgot = std::find_if(stack.begin(), stack.end(), [&](const auto& screen) {
        return screen && registry.isKindOf(*screen, variant_.forgotScreenClass);
    });
    if (forgot != stack.end()) navigation->popToViewController(*forgot, false);
}

std::shared_ptr<QZResetPwdTableViewCell> QZResetPwdViewController::makeCell() {
    return std::make_shared<QZResetPwdTableViewCell>();
}

std::shared_ptr<ui::ViewController> QZResetPwdViewController::makeBindScreen() {
    auto bind = std::make_shared<QZBindPhoneViewController>();
    // Configures the bind screen with verify type 1, as not registered and not back-only.
    bind->setIsRegisted(false);
    bind->setOnlyBack(false);
    bind->setVerifyType(1);
    return bind;
}
