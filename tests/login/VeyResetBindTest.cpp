// The alternative reset password and bind phone screens: the 6-to-20 rule
// after the equality check, the request and its replies, where a reset goes
// next, how both treat the navigation stack, the number entry with the
// 60-second rule, and replies that do not look as expected.
#include <gtest/gtest.h>

#include "ResetBindFixture.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Utf16.h"
#include "tests/support/LogCapture.h"
#include "utility/time/QZTimeCalculate.h"
#include "veycontrollers/login/bindPhoneNumber/QZBindPhoneVeyViewController.h"
#include "veycontrollers/login/forgetPassword/getVerify/QZGetVerifyCodeVeyViewController.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyTableViewCell.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyViewController.h"

namespace {

using foundation::Value;
using recoverytest::json;
using recoverytest::kResetPath;
using recoverytest::kSendSmsPath;

std::shared_ptr<ui::ViewController> make(const char* className) {
    return std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create(className));
}

// ---- the reset screen ----------------------------------------------------------------

class VeyResetTest : public recoverytest::ResetScreenFixture {
protected:
    // The reset screen on top of `below` (one screen when empty).
    void open(bool fromLogin, bool needPhone = false, std::vector<std::shared_ptr<ui::ViewController>> below = {}) {
        // When no screens are given, one plain controller is put below so the reset screen always
        // has a screen under it; "veynew" is the account name that the disabled userNameField
        // shows.
        if (below.empty()) below.push_back(std::make_shared<ui::ViewController>());
        openReset("QZResetPwdVeyViewController", "veynew", fromLogin, needPhone, below);
    }
    // The next button's interaction state is the test's measure of whether the screen will accept
    // a confirm.
    bool ready() { return screen_->nextBtn()->isUserInteractionEnabled(); }
};

// Every case opens a fresh screen, and `sent` counts only the cases expected to reach the server,
// so the running request count shows that refused cases send nothing. The code 31 reply is one
// that, in the replies test, leaves the screen in place with no message.
TEST_F(VeyResetTest, EqualityComesFirstThenSixToTwentyPrintableCharacters) {
    server_->on("POST", kResetPath, json(R"({"code":31})"));
    const std::string mismatch = "QZForgetPwd_InconsistentPasswordInputTwice";
    const std::string format = "QZForgetPwd_IncorrectPasswordFormat";
    const struct {
        std::string first, second;
        std::string shown;  // empty: sent
    } cases[] = {
        {"abcd5", "abcd5", format},
        {"abcd56", "abcd56", ""},
        {std::string(20, 'z'), std::string(20, 'z'), ""},
        {std::string(21, 'z'), std::string(21, 'z'), format},
        {"abc def", "abc def", format},
        {"abc\\def", "abc\\def", format},
        {"abc密码def", "abc密码def", format},
        {",-./:;<", ",-./:;<", ""},
        {",-./:;<,-./:;<,-./:;", ",-./:;<,-./:;<,-./:;", ""},
        {"!\"#$%&'()*+=>?@[]^_`{|}~", "!\"#$%&'()*+=>?@[]^_`{|}~", format},  // 24 characters
        {"!\"#$%&'()*+=>?@[]^_`", "!\"#$%&'()*+=>?@[]^_`", ""},
        {"abcd56", "abcd57", mismatch},
        {"abc", "abd", mismatch},
        {"a b\\", "a b\\c", mismatch},
        {std::string(10000, 'q'), std::string(10000, 'q'), format},
    };
    // The pairs "abc"/"abd" and "a b\\"/"a b\\c" report a mismatch even though each is also too
    // short or holds a space or backslash. This shows that equality is checked before format. The
    // 20-character punctuation case shows those symbols are allowed, so its 24-character twin
    // fails on length alone.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.substr(0, 30));
        open(false);
        enterBoth(c.first, c.second);
        // A 10000-character entry stays whole in the first field, so only the length rule on
        // confirm refuses it.
        EXPECT_EQ(screen_->oldPwd(), c.first);  // nothing is cut
        confirm();
        if (c.shown.empty()) {
            ++sent;
            ASSERT_EQ(server_->requests(kResetPath).size(), sent);
            // The body holds exactly one key, newPass, carrying the first entry; the confirmation
            // copy is not sent.
            EXPECT_EQ(Value::fromJson(server_->requests(kResetPath).back().body),
                      Value(Value::Dictionary{{"newPass", Value(c.first)}}));
        } else {
            EXPECT_TRUE(noticeShows(QZLocalizedString(c.shown)));
            EXPECT_EQ(server_->requests(kResetPath).size(), sent);
        }
    }
    // The password level of the sign-in does not apply.
    store().setSetUserPasswordLevel(std::string("3"));
    // "abcdef" has only lower-case letters yet is still sent after level "3" is stored, so exactly
    // one more request follows.
    open(false);
    enterBoth("abcdef", "abcdef");
    confirm();
    EXPECT_EQ(server_->requests(kResetPath).size(), sent + 1);
}

// Besides the labels, this checks that the next button depends only on both rows being non-empty.
// The edits "a" then "b" make it ready although they differ and are too short, and clearing either
// row disables it again.
TEST_F(VeyResetTest, TheRowsTheRuleAndTheButtonFollowingBothRows) {
    open(true);
    EXPECT_EQ(screen_->title(), QZLocalizedString("QZForgetPwd_ResetPwd"));
    EXPECT_EQ(field("userNameField")->text(), "veynew");
    EXPECT_FALSE(field("userNameField")->isEnabled());
    EXPECT_TRUE(field("newPasswordField")->isSecureTextEntry());
    EXPECT_TRUE(shows(QZLocalizedString("QZForgetPwd_User_password_rule")));
    // The rule text must differ from its key, so the check above cannot pass just by showing the
    // untranslated key.
    EXPECT_NE(QZLocalizedString("QZForgetPwd_User_password_rule"), "QZForgetPwd_User_password_rule");
    // Row 1 of section 0 must be the screen's own cell type.
    EXPECT_TRUE(std::dynamic_pointer_cast<QZResetPwdVeyTableViewCell>(
        screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0))));
    const struct {
        const char* id;
        const char* text;
        bool ready;
    } edits[] = {
        {"newPasswordField", "a", false}, {"ensurePasswordField", "b", true}, {"newPasswordField", "", false},
        {"newPasswordField", "abcdef", true}, {"ensurePasswordField", "", false},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(std::string(e.id) + "=" + e.text);
        auto f = field(e.id);
        (void)f->becomeFirstResponder();
        // The whole text is selected in UTF-16 units, so insertText replaces it and deleteBackward
        // clears it to empty.
        f->setSelectedRange({0, ui::utf16::length(f->text())});
        if (*e.text) ASSERT_TRUE(f->insertText(e.text));
        else ASSERT_TRUE(f->deleteBackward());
        test::uitest::settle();
        EXPECT_EQ(ready(), e.ready);
        // Ready uses the blue rgb(78, 161, 255), otherwise the grey rgb(221, 221, 221).
        EXPECT_EQ(screen_->nextBtn()->backgroundColor(),
                  e.ready ? ui::Color::rgb(78, 161, 255) : ui::Color::rgb(221, 221, 221));
    }
}

// Each reply maps to its expected text; only code 92 shows in a HUD, and the others show as
// notices. Codes 31, a missing code or a string code show nothing, which is checked by finding no
// progress overlay.
TEST_F(VeyResetTest, RepliesShowTheirRowAndThePasswordStaysOutOfTheLog) {
    test::LogCapture log(root() / "log");
    const recoverytest::ReplyRefusal cases[] = {
        {R"({"code":2})", withCode("QZMofigyPasswordViewController_server_error", 2), false},
        {R"({"code":30})", withCode("QZLoginViewController_companyCode_no_exit", 30), false},
        {R"({"code":32})", withCode("QZErrorInvalidTokenHandler_accunt_forbidden", 32), false},
        {R"({"code":33,"msg":7})", withCode("QZForgetPwd_User_Not_Exist", 33), false},
        {R"({"code":34})", withCode("QZLoginViewController_count_locked", 34), false},
        {R"({"code":90})", withCode("QZLoginViewController_device_state_error", 90), false},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92), true},
        {R"({"code":31,"msg":"no"})", "", false},
        {R"({"msg":"no code"})", "", false},
        {R"({"code":"x"})", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        open(false);
        server_->on("POST", kResetPath, json(c.reply));
        enterBoth("Vey!pass9", "Vey!pass9");
        confirm();
        if (!c.shown.empty()) EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        else EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(ui::Window::keyWindow()).empty());
        // Whatever the reply, nothing is posted, the screen stays on top, the typed password
        // stays, and the button stays ready for another try.
        EXPECT_TRUE(posted_.empty());
        EXPECT_EQ(navigation_->topViewController(), screen_);
        EXPECT_EQ(screen_->oldPwd(), "Vey!pass9");
        EXPECT_TRUE(ready());
    }
    // The captured log text must never hold the typed password.
    EXPECT_EQ(log.text().find("Vey!pass9"), std::string::npos);
}

// On a code 10 reply, a reset opened from login with needPhone pushes the bind screen. Without
// needPhone it posts push_to_main_vc when the gesture lock is open or postponed, and
// openGestureLockOverTime otherwise. A reset not opened from login always posts logOut.
TEST_F(VeyResetTest, SuccessGoesOnByWhereTheScreenCameFrom) {
    enum class Gesture { Open, Postponed, Neither };
    const struct {
        bool fromLogin, needPhone;
        Gesture gesture;
        const char* posted;  // nothing: the bind screen is pushed
    } cases[] = {
        {true, true, Gesture::Neither, nullptr},
        {true, false, Gesture::Open, "push_to_main_vc"},
        {true, false, Gesture::Postponed, "push_to_main_vc"},
        {true, false, Gesture::Neither, "openGestureLockOverTime"},
        {false, true, Gesture::Neither, "logOut"},
        {false, false, Gesture::Open, "logOut"},
    };
    server_->on("POST", kResetPath, json(R"({"code":10})"));
    for (const auto& c : cases) {
        // The trace joins the three values as digits; for example, true, false, Neither reads
        // "102".
        SCOPED_TRACE(std::to_string(c.fromLogin) + std::to_string(c.needPhone) + std::to_string(int(c.gesture)));
        // posted_ collects across the loop, so it is emptied before each case, and the store flags
        // are set to known values so every change can be traced to this success.
        posted_.clear();
        store().setIsNeedModifyPwd(true);
        store().setIsLoginByPhone(true);
        store().setIsFirstLoginFinishedSetPhoneForLogin(false);
        store().setGestureLockOpen(c.gesture == Gesture::Open);
        store().setIsTemporaryNotSetClicked(c.gesture == Gesture::Postponed);
        store().setUnlockMarkStatus(7);
        open(c.fromLogin, c.needPhone);
        enterBoth("abcdef", "abcdef");
        confirm();
        if (c.posted) {
            EXPECT_EQ(posted_, std::vector<std::string>{c.posted});
            EXPECT_EQ(navigation_->topViewController(), screen_);
        } else {
            EXPECT_TRUE(posted_.empty());
            auto bind = std::dynamic_pointer_cast<QZBindPhoneVeyViewController>(navigation_->topViewController());
            ASSERT_TRUE(bind);
            EXPECT_FALSE(bind->isRegisted());
        }
        // The modify-password flag is cleared only for the login path, and login-by-phone ends
        // equal to fromLogin.
        EXPECT_EQ(store().isNeedModifyPwd(), !c.fromLogin);
        EXPECT_EQ(store().isLoginByPhone(), c.fromLogin);
        const bool toGesture = c.posted && std::string_view(c.posted) == "openGestureLockOverTime";
        // Only the openGestureLockOverTime path resets the unlock mark from 7 to 0.
        EXPECT_EQ(store().unlockMarkStatus(), toGesture ? 0 : 7);
        EXPECT_FALSE(store().isFirstLoginFinishedSetPhoneForLogin());
        EXPECT_FALSE(noticeShows(QZLocalizedString("QZResetPassword_ResetSuccess")));
    }
}

// The plain controller on top of the given stack is dropped when the reset screen is shown. Going
// back then pops to the forgot form beneath, given here by class name.
TEST_F(VeyResetTest, TheStacksItLeaves) {
    auto login = std::make_shared<ui::ViewController>();
    auto forgot = make("QZForgetPwdVeyViewController");
    open(false, false, {login, forgot, std::make_shared<ui::ViewController>()});
    EXPECT_EQ(navigation_->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{login, forgot, screen_}));
    screen_->returnBtnClicked(*screen_->nextBtn());
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), forgot);

    // The first alternative form, not a plain one below it.
    login = std::make_shared<ui::ViewController>();
    auto plain = make("QZForgetPwdViewController");
    auto first = make("QZForgetPwdVeyViewController");
    auto second = make("QZForgetPwdVeyViewController");
    // The stack becomes [login, plain, first, second, reset]; going back stops at the lowest
    // alternative forgot form and skips both the plain form and the second alternative one.
    open(false, false, {login, plain, first, second, std::make_shared<ui::ViewController>()});
    ASSERT_EQ(navigation_->viewControllers().size(), 5u);
    screen_->returnBtnClicked(*screen_->nextBtn());
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), first);

    // The login screen alone stays; without a forgot form going back does nothing.
    login = std::make_shared<ui::ViewController>();
    // With only the login screen below, going back leaves the reset screen on top, so the button
    // is a no-op.
    open(true, false, {login});
    EXPECT_EQ(navigation_->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{login, screen_}));
    screen_->returnBtnClicked(*screen_->nextBtn());
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), screen_);

    // The bind screen pushed over [login, reset] leaves [login, bind].
    server_->on("POST", kResetPath, json(R"({"code":10})"));
    login = std::make_shared<ui::ViewController>();
    // After a successful reset with needPhone, the bind screen replaces the reset screen instead
    // of stacking above it.
    open(true, true, {login});
    enterBoth("abcdef", "abcdef");
    confirm();
    test::uitest::settle();
    const auto& stack = navigation_->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.front(), login);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZBindPhoneVeyViewController>(stack.back()));
}

// In English the rule label gets two lines, 40 points tall from y 5, and the button starts at y
// 51. Both are inset 15 on each side; on a 375-point screen that is 345 wide.
TEST_F(VeyResetTest, InEnglishTheRuleTakesTwoLinesAndTheButtonMovesDown) {
    store().setUserLanguageResource(std::string("en"));
    open(true);
    auto rule = std::dynamic_pointer_cast<ui::Label>(test::uitest::findById(screen_->view(), "ruleLabel"));
    ASSERT_TRUE(rule);
    const double width = ui::Screen::main().bounds().size.width;
    EXPECT_EQ(rule->frame(), ui::Rect(15, 5, width - 30, 40));
    EXPECT_EQ(rule->numberOfLines(), 2);
    EXPECT_EQ(screen_->nextBtn()->frame(), ui::Rect(15, 51, width - 30, 44));
    EXPECT_EQ(field("newPasswordField")->font().size, 14);
}

// ---- the bind screen ----------------------------------------------------------------

class VeyBindTest : public recoverytest::BindScreenFixture {
protected:
    void open(std::vector<std::shared_ptr<ui::ViewController>> below = {}) {
        // Same default as the reset fixture: one plain controller under the bind screen when none
        // are given.
        if (below.empty()) below.push_back(std::make_shared<ui::ViewController>());
        openBind("QZBindPhoneVeyViewController", below);
    }
    // Types `text` as a replacement of the field's selection (all of it when
    // `all`); whether the field's text changed.
    bool type(const std::string& text, bool all = false) {
        auto f = screen_->phoneNumberField();
        // Focus is taken only when the field lacks it, so repeated calls keep the same editing
        // session.
        if (!f->isFirstResponder()) (void)f->becomeFirstResponder();
        const std::size_t length = ui::utf16::length(f->text());
        // When not replacing all, the caret sits at the end, so text is appended and an empty
        // `text` deletes the last character.
        f->setSelectedRange(all ? ui::TextRange{0, length} : ui::TextRange{length, 0});
        const std::string before = f->text();
        if (text.empty()) (void)f->deleteBackward();
        else (void)f->insertText(text);
        test::uitest::settle();
        return f->text() != before;
    }
};

// " " alone is refused, and "13900" is taken but leaves the button off. "12800138000" has eleven
// digits but fails the strict test, while "13912345678" passes. Clearing afterwards keeps the
// button on, so the empty number is only refused at next().
TEST_F(VeyBindTest, TypingRefusesALoneSpaceAndFollowsTheStrictTestFromSixCharacters) {
    open();
    EXPECT_EQ(screen_->title(), QZLocalizedString("QZBindPhoneViewController_bind_phoneNumber"));
    EXPECT_TRUE(shows("+86"));
    const struct {
        std::string text;
        bool all, changes, ready;
    } steps[] = {
        {" ", false, false, false},         {"13900", false, true, false},  // five characters change nothing
        {"12800138000", true, true, false}, {"13912345678", true, true, true},
        {"", true, true, true},  // all deleted: still ready
    };
    for (const auto& s : steps) {
        SCOPED_TRACE("'" + s.text + "'");
        EXPECT_EQ(type(s.text, s.all), s.changes);
        EXPECT_EQ(nextEnabled(), s.ready);
    }
    next();
    EXPECT_TRUE(noticeShows(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")));
    // The empty-number notice comes before any request, so the server sees none.
    EXPECT_TRUE(server_->requests().empty());
}

// The last send time is stored N seconds back. Below 60 seconds no code is requested and the code
// screen counts down the remainder: 30 ago gives 30, and 59 ago gives 1. At 60 seconds, or with no
// stored time, a request goes out and the countdown starts at 60.
TEST_F(VeyBindTest, OneCodeAMinuteThenTheAlternativeCodeScreen) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":"1001"}})"));
    auto& time = QZTimeCalculate::sharedInstance();
    const struct {
        std::optional<int> agoSeconds;
        bool request;
        int countNum;
    } cases[] = {
        {30, false, 30}, {59, false, 1}, {60, true, 60}, {std::nullopt, true, 60},
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        // -1 marks the case with no stored time.
        SCOPED_TRACE(c.agoSeconds.value_or(-1));
        store().setCountRecordTime(c.agoSeconds ? std::optional(time.getTheTimeBeforeCurrentTime(*c.agoSeconds))
                                                : std::nullopt);
        open();
        // The surrounding spaces are trimmed, as the request body and the code screen's
        // phoneNumber both show the bare eleven digits.
        screen_->phoneNumberField()->setText(" 13912345678 ");
        next();
        if (c.request) ++sent;
        const auto seen = server_->requests(kSendSmsPath);
        ASSERT_EQ(seen.size(), sent);
        if (c.request) {
            EXPECT_EQ(Value::fromJson(seen.back().body),
                      Value(Value::Dictionary{{"phoneNum", Value("13912345678")}, {"isRegisted", Value(false)}}));
        }
        auto code = std::dynamic_pointer_cast<QZGetVerifyCodeVeyViewController>(codeScreen());
        ASSERT_TRUE(code);
        EXPECT_EQ(code->countNum(), c.countNum);
        EXPECT_EQ(code->phoneNumber(), "13912345678");
        EXPECT_FALSE(code->isRegisted());
    }
}

// A string msg is shown before the code, as "slow down(55)". A non-string msg leaves just "(55)".
// A string code is treated like no reply and shown in a HUD as connection error -2001.
TEST_F(VeyBindTest, RefusalsReadAsOnTheAlternativeForm) {
    const recoverytest::ReplyRefusal cases[] = {
        {R"({"code":37})", withCode("QZForgetPwd_Input_Correct_PhoneNumber", 37), false},
        {R"({"code":57})", withCode("QZBindPhoneViewController_bind_bound", 57), false},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92), true},
        {R"({"code":55,"msg":"slow down"})", "slow down(55)", false},
        {R"({"code":55,"msg":12})", "(55)", false},
        {R"({"code":"x","msg":"odd"})", withCode("QZRequest_server_connect_error", -2001), true},  // no reply at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server_->on("POST", kSendSmsPath, json(c.reply));
        open();
        screen_->phoneNumberField()->setText("13912345678");
        next();
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        EXPECT_EQ(navigation_->topViewController(), screen_);
        // After any refusal no send time is recorded, so the next attempt is not held back by the
        // 60-second rule.
        EXPECT_FALSE(store().countRecordTime());
    }
}

TEST_F(VeyBindTest, ThePanelSitsBelowTheBarsAndTheStackKeepsItsFirstScreen) {
    store().setUserLanguageResource(std::string("en"));
    auto login = std::make_shared<ui::ViewController>();
    // As on the reset screen, the plain controller on top is dropped, leaving [login, bind].
    open({login, std::make_shared<ui::ViewController>()});
    EXPECT_EQ(navigation_->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{login, screen_}));
    screen_->view()->layoutIfNeeded();
    const double bars =
        ui::Screen::main().statusBarFrame().size.height + navigation_->navigationBar()->frame().size.height;
    // The content panel starts 10 points below the status bar plus the navigation bar, measured
    // after layout.
    EXPECT_EQ(screen_->contentView()->frame().origin.y, bars + 10);
    const auto next = screen_->nextBtn()->frame();
    // The button is inset 40 points on each side of the view.
    EXPECT_EQ(next.origin.x, 40);
    EXPECT_EQ(next.size.width, screen_->view()->bounds().size.width - 80);
    EXPECT_EQ(screen_->phoneNumberField()->font().size, 12);
    EXPECT_EQ(screen_->navigationItem()->backBarButtonItem()->title(),
              QZLocalizedString("QZAccountAndSafeViewController_back_button_title"));
    // Leaving keeps the navigation bar.
    navigation_->setNavigationBarHidden(false, false);
    navigation_->popViewControllerAnimated(false);
    test::uitest::settle();
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
}

}  // namespace
