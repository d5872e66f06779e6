// The reset password screen: the format rule, the order of the checks, the
// level against the strength, the 20-character cap, the request and its
// replies on both paths, the next step of the first sign-in and the stack trim.
#include <gtest/gtest.h>

#include "ResetBindFixture.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TextField.h"
#include "tests/support/LogCapture.h"

namespace {

using foundation::Value;
using recoverytest::json;
using recoverytest::kResetPath;

// Each test builds its screen through open(), which puts fresh plain screens under a reset screen
// made by class name with the user name "newcomer". Calling open() again replaces the window and
// the stack, so a loop starts every case on an untouched screen.
class ResetPwdScreenTest : public recoverytest::ResetScreenFixture {
protected:
    // The reset screen on top of `below` other screens.
    void open(bool fromLogin, bool needPhone = false, int below = 1) {
        // `below` counts only the plain screens, so below = 2 gives a three-screen stack before
        // the reset screen trims anything.
        std::vector<std::shared_ptr<ui::ViewController>> stack;
        for (int i = 0; i < below; ++i) stack.push_back(std::make_shared<ui::ViewController>());
        openReset("QZResetPwdViewController", "newcomer", fromLogin, needPhone, stack);
    }
};

TEST_F(ResetPwdScreenTest, TheFormatRuleTakesEightToTwentyPrintableCharactersButSpaceAndBackslash) {
    // Length is the first limit these cases pin down: 7 characters fail, 8 pass, 20 pass and 21
    // fail. Space, backslash, tab and a non-ASCII letter fail at any length.
    const struct {
        std::string password;
        bool ok;
    } cases[] = {
        {"abc1234", false},          {"abc12345", true},           {"abc 12345", false},
        {"abc\\12345", false},       {"abc~12345", true},          {"abc<12345", true},
        {std::string(20, 'a'), true}, {std::string(21, 'a'), false}, {"pässwort1", false},
        {"tab\t12345", false},       {"!\"#$%&'()*+,-./:;=>?@[]^_`{|}", false},
        {"!\"#$%&'()*+,-./:;", true}, {"", false},
    };
    // The 29-character symbol run fails on length alone, because its first 17 characters pass as a
    // whole. That keeps `~`, `<` and the other symbols apart from the length rule.
    for (const auto& c : cases) EXPECT_EQ(QZResetPwdViewController::checkPassWord(c.password), c.ok) << c.password;
}

TEST_F(ResetPwdScreenTest, TheRowsAndTheButton) {
    open(true);
    EXPECT_EQ(screen_->title(), QZLocalizedString("QZForgetPwd_ResetPwd"));
    auto name = field("userNameField");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "newcomer");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(field("newPasswordField")->isSecureTextEntry());
    EXPECT_TRUE(field("ensurePasswordField")->isSecureTextEntry());
    EXPECT_TRUE(shows(QZLocalizedString("QZMofigyPasswordViewController_passsword_rule")));
    auto button = screen_->nextBtn();
    EXPECT_FALSE(button->isUserInteractionEnabled());
    // The button turns on as soon as both rows hold any text, with no format check: "abc" and "x"
    // are enough.
    enter("newPasswordField", "abc");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    enter("ensurePasswordField", "x");
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->backgroundColor(), ui::Color::rgb(78, 161, 255));
    // Deleting the last character of either row turns the button off and grey again.
    ASSERT_TRUE(field("ensurePasswordField")->deleteBackward());
    test::uitest::settle();
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->backgroundColor(), ui::Color::rgb(221, 221, 221));
    test::uitest::settle();
    // Writes a 2x rendering of the screen under the test's root directory; the test only needs the
    // write to succeed.
    EXPECT_TRUE(ui::renderToPng(*screen_->view(), root() / "reset.png", 2));
}

TEST_F(ResetPwdScreenTest, A21stCharacterIsCutAndTheEntryIsWhatTheFieldShows) {
    open(true);
    // oldPwd() follows the newPasswordField row and NewPwd() the ensurePasswordField row, so each
    // getter is checked against the row it mirrors.
    enter("newPasswordField", std::string(20, 'b'));
    EXPECT_EQ(screen_->oldPwd(), std::string(20, 'b'));
    auto f = field("newPasswordField");
    // A 21st typed character is refused: the row and its entry stay at 20 and the maximum-length
    // HUD appears.
    ASSERT_TRUE(f->insertText("c"));
    test::uitest::settle();
    EXPECT_EQ(f->text(), std::string(20, 'b'));
    EXPECT_EQ(screen_->oldPwd(), std::string(20, 'b'));
    EXPECT_TRUE(hudShows(QZLocalizedString("QZMofigyPasswordViewController_password_maxWord")));
    // 25 characters pasted into an empty row: the field and the entry hold the first 20.
    auto confirmField = field("ensurePasswordField");
    (void)confirmField->becomeFirstResponder();
    ASSERT_TRUE(confirmField->insertText("Abcdefghij1234567890KLMNO"));
    test::uitest::settle();
    EXPECT_EQ(confirmField->text(), "Abcdefghij1234567890");
    EXPECT_EQ(screen_->NewPwd(), "Abcdefghij1234567890");
    // Both rows hold text, so the button is on even though the two entries differ.
    EXPECT_TRUE(screen_->nextBtn()->isUserInteractionEnabled());
}

TEST_F(ResetPwdScreenTest, FormatComesBeforeEqualityAndNothingFailingIsSent) {
    const struct {
        std::string first, second, shown;
    } cases[] = {
        {"abc1234", "different", "QZForgetPwd_IncorrectPasswordFormat"},
        {"has space1", "has space1", "QZForgetPwd_IncorrectPasswordFormat"},
        {"abc12345", "abc12346", "QZForgetPwd_InconsistentPasswordInputTwice"},
    };
    // Each case opens a fresh screen. "abc1234" with "different" fails both checks yet shows the
    // format text, so format is checked first; only "abc12345" against "abc12346" reaches the
    // equality text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        open(true);
        enterBoth(c.first, c.second);
        confirm();
        EXPECT_TRUE(noticeShows(QZLocalizedString(c.shown)));
    }
    // No request of any path reached the server across the three cases, so a failing check stops
    // before anything is sent.
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(ResetPwdScreenTest, TheLevelDecidesWhichStrengthIsSent) {
    // Strength 1 letters only, 2 letters and digits, 3 letters, digits and a symbol.
    const std::string byStrength[] = {"", "abcdefgh", "abcd1234", "abc123#x"};
    server_->on("POST", kResetPath, json(R"({"code":31})"));
    // Levels run from none through "0" to "4", and none counts as 0. A request goes out when the
    // level is at most the password's strength: level "2" with "abcdefgh" (strength 1) is blocked,
    // while level "1" or lower never blocks.
    for (const std::optional<std::string>& level :
         {std::optional<std::string>(), std::optional<std::string>("0"), std::optional<std::string>("1"),
          std::optional<std::string>("2"), std::optional<std::string>("3"), std::optional<std::string>("4")}) {
        // byStrength is indexed by strength, 1 to 3, so strength 3 types "abc123#x" into both
        // rows.
        for (int strength = 1; strength <= 3; ++strength) {
            const long lv = level ? std::stol(*level) : 0;
            SCOPED_TRACE(level.value_or("none") + " x " + std::to_string(strength));
            store().setSetUserPasswordLevel(level);
            open(true);
            const auto before = server_->requests(kResetPath).size();
            enterBoth(byStrength[strength], byStrength[strength]);
            confirm();
            // Requests are counted before and after, because the server keeps every request on the
            // path across iterations.
            const bool sent = server_->requests(kResetPath).size() > before;
            EXPECT_EQ(sent, lv <= strength);
            if (!sent) {
                // Only levels 2 and 3 have a text of their own here. Level "3" with "abcd1234"
                // shows the letters-digits-symbol text, and level "4" blocks all three strengths
                // and is checked against an empty HUD text.
                const std::string expected = lv == 3   ? QZLocalizedString("QZMofigyPasswordViewController_password_wordNumbersymbol")
                                             : lv == 2 ? QZLocalizedString("QZMofigyPasswordViewController_password_wordNumber")
                                                       : "";
                EXPECT_TRUE(hudShows(expected));
            }
        }
    }
}

TEST_F(ResetPwdScreenTest, TheBodyHoldsOnlyTheNewPasswordAndTheLogNone) {
    test::LogCapture log(root() / "log");
    // The screen is opened off the login path, and the reply code 31 is handled without any
    // visible change.
    open(false);
    server_->on("POST", kResetPath, json(R"({"code":31})"));
    enterBoth("Secr3t!pass", "Secr3t!pass");
    confirm();
    auto seen = server_->requests(kResetPath);
    ASSERT_EQ(seen.size(), 1u);
    // The body is compared as parsed JSON, so key order and spacing don't matter, and it must hold
    // newPass and nothing else.
    EXPECT_EQ(Value::fromJson(seen.front().body), Value(Value::Dictionary{{"newPass", Value("Secr3t!pass")}}));
    // The log captured while the request ran must not contain the new password.
    EXPECT_EQ(log.text().find("Secr3t!pass"), std::string::npos);
    // 31 shows nothing and leaves the screen as it was.
    EXPECT_EQ(navigation_->topViewController(), screen_);
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(ui::Window::keyWindow()).empty());
}

TEST_F(ResetPwdScreenTest, RefusalsShowTheirTexts) {
    const struct {
        std::int64_t code;
        std::string key;
        bool hud;
    } cases[] = {
        {2, "QZMofigyPasswordViewController_server_error", false},
        {30, "QZLoginViewController_companyCode_no_exit", false},
        {32, "QZErrorInvalidTokenHandler_accunt_forbidden", false},
        {33, "QZForgetPwd_User_Not_Exist", false},
        {34, "QZLoginViewController_count_locked", false},
        {90, "QZLoginViewController_device_state_error", false},
        {92, "QZLoginViewController_device_binding_much", true},
    };
    // Every refusal shows its localized text followed by the code in brackets; code 33, for
    // example, gives the user-not-exist text plus "(33)". Only 92 uses the error HUD, the rest use
    // the one-second notice, and none posts a notification.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        open(false);
        server_->on("POST", kResetPath, json(R"({"code":)" + std::to_string(c.code) + "}"));
        enterBoth("abcd1234", "abcd1234");
        confirm();
        EXPECT_TRUE(c.hud ? hudShows(withCode(c.key, c.code)) : noticeShows(withCode(c.key, c.code)));
        EXPECT_TRUE(posted_.empty());
    }
}

// A code 10 reply off the login path posts logOut alone, clears the phone sign-in flag and shows
// no success notice.
TEST_F(ResetPwdScreenTest, AForgottenPasswordResetSignsOut) {
    store().setIsLoginByPhone(true);
    open(false);
    server_->on("POST", kResetPath, json(R"({"code":10})"));
    enterBoth("abcd1234", "abcd1234");
    confirm();
    EXPECT_EQ(posted_, std::vector<std::string>{"logOut"});
    EXPECT_FALSE(store().isLoginByPhone());
    EXPECT_FALSE(noticeShows(QZLocalizedString("QZResetPassword_ResetSuccess")));
}

TEST_F(ResetPwdScreenTest, AFirstSignInResetGoesOnToBindingOrTheGestureScreen) {
    server_->on("POST", kResetPath, json(R"({"code":10})"));
    // Binding due: the bind phone screen follows.
    store().setIsNeedModifyPwd(true);
    // On the login path code 10 continues the first sign-in. With needPhone set, the bind phone
    // screen is pushed with verifyType 1, the modify-password flag is cleared and nothing is
    // posted.
    open(true, true);
    enterBoth("abcd1234", "abcd1234");
    confirm();
    auto bind = std::dynamic_pointer_cast<QZBindPhoneViewController>(navigation_->topViewController());
    ASSERT_TRUE(bind);
    EXPECT_FALSE(bind->onlyBack());
    EXPECT_FALSE(bind->isRegisted());
    EXPECT_EQ(bind->verifyType(), 1u);
    EXPECT_FALSE(store().isNeedModifyPwd());
    EXPECT_TRUE(noticeShows(QZLocalizedString("QZResetPassword_ResetSuccess")));
    EXPECT_TRUE(posted_.empty());
    // No binding: the gesture screen, or the main screen when the lock is on.
    for (bool lockOn : {false, true}) {
        SCOPED_TRACE(lockOn);
        posted_.clear();
        store().setGestureLockOpen(lockOn);
        // unlockMarkStatus starts at 5 so a reset is visible. With the lock off, the screen posts
        // openGestureLockOverTime and sets it to 0; with the lock on, it posts push_to_main_vc and
        // leaves 5.
        store().setUnlockMarkStatus(5);
        open(true, false);
        enterBoth("abcd1234", "abcd1234");
        confirm();
        EXPECT_EQ(posted_, std::vector<std::string>{lockOn ? "push_to_main_vc" : "openGestureLockOverTime"});
        EXPECT_EQ(store().unlockMarkStatus(), lockOn ? 5 : 0);
        // Both cases mark the first sign-in's phone step as finished.
        EXPECT_TRUE(store().isFirstLoginFinishedSetPhoneForLogin());
        EXPECT_TRUE(noticeShows(QZLocalizedString("QZResetPassword_ResetSuccess")));
    }
}

// With one plain screen below, the stack stays at two. With two below, three screens are pushed
// and the one under the reset screen is removed, leaving two with the reset screen on top.
TEST_F(ResetPwdScreenTest, TheScreenBelowIsDroppedOnlyFromThreeScreensOn) {
    open(false, false, 1);
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
    open(false, false, 2);
    const auto& stack = navigation_->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.back(), screen_);
}

// A 502 from the server shows no overlay in the screen and posts nothing. It leaves the entries
// and the button as typed, so the user can confirm again.
TEST_F(ResetPwdScreenTest, AFailedRequestShowsNothingAndKeepsTheEntries) {
    open(true);
    test::ScriptedReply broken;
    broken.status = 502;
    server_->on("POST", kResetPath, broken);
    enterBoth("abcd1234", "abcd1234");
    confirm();
    EXPECT_EQ(screen_->oldPwd(), "abcd1234");
    EXPECT_TRUE(screen_->nextBtn()->isUserInteractionEnabled());
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
}

}  // namespace
