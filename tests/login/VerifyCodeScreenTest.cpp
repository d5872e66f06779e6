// The SMS code screen against the loopback HTTPS server: the bodies of the
// check and the resend, the reply tables, the branches by verify type, the
// result-code registry while signed in, overlapping replies and bad replies.
#include <gtest/gtest.h>

#include "RecoveryFixture.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextView.h"
#include "tests/support/LogCapture.h"
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeView.h"

namespace {

using foundation::Value;
using recoverytest::json;
using recoverytest::kSendSmsPath;
using recoverytest::kValidateSmsPath;

// Tests reach the code screen only through open(); screen_ keeps it alive, so its views can still
// be checked after it leaves the navigation stack.
class VerifyCodeScreenTest : public recoverytest::RecoveryFixture {
protected:
    // The code screen over a root screen, opened as the binding or recovery opens it.
    void open(std::uint64_t verifyType, bool isRegisted = false, std::int32_t countNum = 60) {
        // A plain root under the code screen gives the stack somewhere to return to, which the
        // profile-binding test counts as one controller left.
        root_ = std::make_shared<ui::ViewController>();
        // The screen is made by name through ClassRegistry; the cast fails the test at once if the
        // name is unknown or makes another type.
        auto screen = std::dynamic_pointer_cast<QZGetVerifyCodeViewController>(
            ui::ClassRegistry::shared().create("QZGetVerifyCodeViewController"));
        ASSERT_TRUE(screen);
        screen_ = screen;
        // All four setters run before showStack, so the screen has phone, countdown, registration
        // flag and verify type when it appears.
        screen_->setPhoneNumber("13800138000");
        screen_->setCountNum(countNum);
        screen_->setIsRegisted(isRegisted);
        screen_->setVerifyType(verifyType);
        showStack({root_, screen_});
        // A tenth of a second lets the first box light up and take the keyboard.
        test::uitest::advance(0.1);
    }
    std::shared_ptr<ui::TextView> input() { return screen_->verifyView()->verView()->textView(); }
    // Enters a code and waits until the check's reply was handled.
    void enterCode(const std::string& code = "246810") {
        ASSERT_TRUE(input()->insertText(code));
        // checksAwaited falling to zero marks the check's reply as handled.
        ASSERT_TRUE(runUntil([&] { return screen_->checksAwaited() == 0; }));
        test::uitest::advance(0.5);  // the check's overlay fades out
    }
    // The reply is routed before the code is typed, so the check triggered by the sixth character
    // gets exactly this answer.
    void answerCheck(const std::string& reply, const std::string& code = "246810") {
        server_->on("POST", kValidateSmsPath, json(reply));
        enterCode(code);
    }
    bool boxesEmpty() { return input()->text().empty(); }

    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<QZGetVerifyCodeViewController> screen_;
};

TEST_F(VerifyCodeScreenTest, TheCheckAndTheResendSendExactlyTheirBodies) {
    open(0, true);
    server_->on("POST", kSendSmsPath, json(R"({"code":10})"));
    answerCheck(R"({"code":55})", "135790");
    auto checks = server_->requests(kValidateSmsPath);
    ASSERT_EQ(checks.size(), 1u);
    auto body = Value::fromJson(checks.front().body).value_or(Value());
    // The check body must hold exactly three keys and the resend exactly two, with isRegisted a
    // JSON bool and not a string or number.
    EXPECT_EQ(body.count(), 3u);
    EXPECT_EQ(body["phoneNum"], Value("13800138000"));
    EXPECT_EQ(body["validateNum"], Value("135790"));
    EXPECT_TRUE(body["isRegisted"].isBool());
    EXPECT_EQ(body["isRegisted"], Value(true));

    // Stopping the running countdown lets the send label take the resend tap.
    screen_->verifyView()->clearTimer();
    ASSERT_TRUE(test::uitest::tap(screen_->verifyView()->sendLabel()));
    waitForRequests(kSendSmsPath, 1);
    auto resend = Value::fromJson(server_->requests(kSendSmsPath).front().body).value_or(Value());
    EXPECT_EQ(resend.count(), 2u);
    EXPECT_EQ(resend["phoneNum"], Value("13800138000"));
    EXPECT_TRUE(resend["isRegisted"].isBool());
    EXPECT_EQ(resend["isRegisted"], Value(true));
}

TEST_F(VerifyCodeScreenTest, FiveCharactersSendNothing) {
    open(1);
    // Five characters are one short of the six boxes, so no check may start and the server may see
    // no request at all.
    ASSERT_TRUE(input()->insertText("12345"));
    test::uitest::settle();
    EXPECT_EQ(screen_->checksAwaited(), 0u);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(VerifyCodeScreenTest, ARefusedCodeEmptiesTheBoxesShowsItsTextAndKeepsTheCountdown) {
    // Each row gives a refusal code, its text and whether that text is in the HUD instead of a
    // notice; only 92 goes to the HUD, and 31, having no mapping, shows the server's msg with its
    // code.
    const recoverytest::CodeRefusal cases[] = {
        {30, withCode("QZLoginViewController_companyCode_no_exit", 30), false},
        {32, withCode("QZErrorInvalidTokenHandler_accunt_forbidden", 32), false},
        {33, withCode("QZForgetPwd_User_Not_Exist", 33), false},
        {34, withCode("QZLoginViewController_count_locked", 34), false},
        {51, withCode("QZForgetPwd_InputWrongVerifyCodeTooManyTimes", 51), false},
        {52, withCode("QZForgetPwd_VerificationCodeTimeout", 52), false},
        {55, withCode("QZForgetPwd_VerifyCodeIncorrect", 55), false},
        {56, withCode("QZBindPhoneViewController_bind_failed", 56), false},
        {57, withCode("QZBindPhoneViewController_bind_bound", 57), false},
        {90, withCode("QZLoginViewController_device_state_error", 90), false},
        {92, withCode("QZLoginViewController_device_binding_much", 92), true},
        {31, "too many tries(31)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // countNum 40 keeps the countdown running through the check, so the test can see that a
        // refusal leaves it alone.
        open(1, false, 40);
        // Every reply carries a msg, so mapped codes prove they show their own text and not the
        // server's.
        answerCheck(R"({"code":)" + std::to_string(c.code) + R"(,"msg":"too many tries"})");
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        // A refusal empties the boxes and gives the keyboard back, posts nothing and leaves the
        // screen on top.
        EXPECT_TRUE(boxesEmpty());
        EXPECT_TRUE(input()->isFirstResponder());
        EXPECT_TRUE(screen_->verifyView()->currentTimer());
        EXPECT_TRUE(posted_.empty());
        EXPECT_EQ(navigation_->topViewController(), screen_);
    }
}

TEST_F(VerifyCodeScreenTest, ACheckThatCannotReachTheServerShowsTheServerErrorAndEmptiesTheBoxes) {
    open(2);
    test::ScriptedReply broken;
    // A 500 status stands for a check that cannot reach the server; the shown text carries -1011
    // and no progress overlay may remain.
    broken.status = 500;
    server_->on("POST", kValidateSmsPath, broken);
    enterCode();
    EXPECT_TRUE(noticeShows(withCode("QZMofigyPasswordViewController_server_error", -1011)));
    EXPECT_TRUE(boxesEmpty());
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
}

// Verify type 0 opens the reset screen; a login name reaches the reset screen and the store only
// as a string, otherwise the name is empty and "before" stays stored, and a reply whose data is
// not a record leaves the stored id at 1001.
TEST_F(VerifyCodeScreenTest, ForgottenPasswordOpensTheResetScreenWithTheLoginName) {
    store().setClientUserName(std::string("before"));
    const struct {
        const char* reply;
        std::string userName;
        std::optional<std::string> storedName;
        std::string userId;
    } cases[] = {
        {R"({"code":10,"data":{"userId":"77","loginName":"alice"}})", "alice", "alice", "77"},
        {R"({"code":10,"data":{"userId":"78"}})", "", "before", "78"},
        {R"({"code":10,"data":{"userId":"79","loginName":42}})", "", "before", "79"},
        {R"({"code":10,"data":"not a record"})", "", "before", "1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The store is reset each round because a passing case writes a new id and name.
        store().setClientUserId(std::string("1001"));
        store().setClientUserName(std::string("before"));
        open(0, true);
        answerCheck(c.reply);
        auto reset = std::dynamic_pointer_cast<QZResetPwdViewController>(navigation_->topViewController());
        ASSERT_TRUE(reset);
        EXPECT_EQ(reset->userName(), c.userName);
        EXPECT_FALSE(reset->isFromLogin());
        EXPECT_FALSE(reset->isNeedSetPhone());
        EXPECT_EQ(store().clientUserId(), c.userId);
        EXPECT_EQ(store().clientUserName(), c.storedName);
        EXPECT_EQ(store().userPhoneNumber(), "13800138000");
        // The reset screen took the code screen's place on the stack.
        EXPECT_EQ(navigation_->viewControllers().size(), 2u);
        // Leaving the code screen stopped its countdown.
        EXPECT_EQ(screen_->verifyView()->sendLabel()->text(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    }
}

// Verify type 1 after first sign-in: gesture lock on or put off posts push_to_main_vc and keeps
// unlockMarkStatus at 3; both off posts openGestureLockOverTime and sets it to 0.
TEST_F(VerifyCodeScreenTest, FirstSignInBindingEndsOnTheMainOrTheGestureScreen) {
    const struct {
        bool gestureOn, putOff;
        const char* posted;
    } cases[] = {
        {true, false, "push_to_main_vc"},
        {false, true, "push_to_main_vc"},
        {false, false, "openGestureLockOverTime"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posted);
        posted_.clear();
        store().setGestureLockOpen(c.gestureOn);
        store().setIsTemporaryNotSetClicked(c.putOff);
        store().setIsFirstLoginFinishedSetPhoneForLogin(false);
        // Seeding 3 makes a reset to 0 visible.
        store().setUnlockMarkStatus(3);
        open(1);
        answerCheck(R"({"code":10,"data":{"userId":"1001","loginName":"demo"}})");
        EXPECT_EQ(posted_, std::vector<std::string>{c.posted});
        EXPECT_TRUE(noticeShows(QZLocalizedString("QZBindPhoneViewController_bind_successful")));
        EXPECT_TRUE(store().isFirstLoginFinishedSetPhoneForLogin());
        EXPECT_EQ(store().unlockMarkStatus(), c.gestureOn || c.putOff ? 3 : 0);
        EXPECT_EQ(store().userPhoneNumber(), "13800138000");
    }
}

TEST_F(VerifyCodeScreenTest, ProfileBindingGoesBackToTheRoot) {
    // Verify type 2 pops back to the root, leaving one controller, and posts nothing.
    open(2);
    answerCheck(R"({"code":10,"data":{"userId":"1001"}})");
    test::uitest::settle();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    EXPECT_TRUE(noticeShows(QZLocalizedString("QZBindPhoneViewController_bind_successful")));
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(store().userPhoneNumber(), "13800138000");
}

TEST_F(VerifyCodeScreenTest, TheResendReplyDecidesTheCountdown) {
    // countNum 1 means the label offers the resend at once, so the first tap is taken.
    open(1, false, 1);
    auto view = screen_->verifyView();
    const std::string offer = QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode");
    // 10: the countdown goes on from 60.
    test::ScriptedReply later = json(R"({"code":10})");
    // The 200 ms delay lets the test see the first tick, 59, before the reply sets 60 again; one
    // second later the label shows 59.
    later.delay = std::chrono::milliseconds(200);
    server_->on("POST", kSendSmsPath, later);
    ASSERT_TRUE(test::uitest::tap(view->sendLabel()));
    ASSERT_TRUE(runUntil([&] { return view->countNum() == 59; }));  // the first tick comes at once
    ASSERT_TRUE(runUntil([&] { return view->countNum() == 60; }));  // the reply sets 60 again
    test::uitest::advance(1);
    EXPECT_EQ(view->sendLabel()->text(), QZGetVerifyCodeView::countDownText(59));
    // 54: the countdown stops and the resend text is offered again.
    view->clearTimer();
    server_->on("POST", kSendSmsPath, json(R"({"code":54})"));
    ASSERT_TRUE(test::uitest::tap(view->sendLabel()));
    ASSERT_TRUE(runUntil([&] { return view->sendLabel()->text() == offer; }));
    EXPECT_TRUE(noticeShows(withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54)));
    EXPECT_FALSE(view->currentTimer());
    // A failed transfer: the connection error with its code, and the resend text.
    test::ScriptedReply broken;
    // A 503 transfer failure puts the connection error with -1011 in the HUD and offers the resend
    // text again.
    broken.status = 503;
    server_->on("POST", kSendSmsPath, broken);
    ASSERT_TRUE(test::uitest::tap(view->sendLabel()));
    ASSERT_TRUE(runUntil([&] { return view->sendLabel()->text() == offer; }));
    EXPECT_TRUE(hudShows(withCode("QZRequest_server_connect_error", -1011)));
}

TEST_F(VerifyCodeScreenTest, AResendFailureDoesNotTouchTheCheckInFlight) {
    open(1, false, 1);
    test::ScriptedReply slow = json(R"({"code":55})");
    // The check's reply lands at 600 ms and the failed resend at 200 ms, so the resend failure is
    // handled while the check is still waiting.
    slow.delay = std::chrono::milliseconds(600);
    server_->on("POST", kValidateSmsPath, slow);
    test::ScriptedReply broken;
    broken.status = 500;
    broken.delay = std::chrono::milliseconds(200);
    server_->on("POST", kSendSmsPath, broken);
    ASSERT_TRUE(test::uitest::tap(screen_->verifyView()->sendLabel()));
    ASSERT_TRUE(input()->insertText("112233"));
    // After the resend fails, the check's overlay and typed code must still be there; only the
    // check's own 55 reply empties the boxes.
    ASSERT_TRUE(runUntil([&] { return hudShows(withCode("QZRequest_server_connect_error", -1011)); }));
    // The check's overlay and the entered code stay until the check's own reply.
    EXPECT_EQ(screen_->checksAwaited(), 1u);
    EXPECT_EQ(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).size(), 1u);
    ASSERT_TRUE(runUntil([&] { return screen_->checksAwaited() == 0; }));
    test::uitest::settle();
    EXPECT_TRUE(noticeShows(withCode("QZForgetPwd_VerifyCodeIncorrect", 55)));
    EXPECT_TRUE(boxesEmpty());
}

TEST_F(VerifyCodeScreenTest, WhileSignedInTheRegistryTakesItsCodesAndTheScreenHearsNothing) {
    // forEachRegistryCodeWhileSignedIn supplies each reply the registry takes while signed in; the
    // first callback sets up the screen and sends the code, the second checks the result.
    forEachRegistryCodeWhileSignedIn(
        [&](const test::ScriptedReply& reply) {
            open(1);
            server_->on("POST", kValidateSmsPath, reply);
            ASSERT_TRUE(input()->insertText("123456"));
        },
        [&] {
            // checksAwaited stays 1 and the typed code stays, so the screen's handler never ran;
            // resetting screen_ drops it before the next code.
            EXPECT_EQ(input()->text(), "123456");  // the screen's own handling did not run
            EXPECT_EQ(screen_->checksAwaited(), 1u);
            screen_.reset();
        });
}

TEST_F(VerifyCodeScreenTest, NoCodeReachesTheLog) {
    test::LogCapture log(root() / "log");
    open(1);
    answerCheck(R"({"code":55})", "918273");
    const auto text = log.text();
    EXPECT_EQ(text.find("918273"), std::string::npos);
    // The body is logged with validateNum reduced to its length, so "918273" shows only as "(6
    // characters)".
    EXPECT_NE(text.find("\"validateNum\":\"(6 characters)\""), std::string::npos) << text;
}

}  // namespace
