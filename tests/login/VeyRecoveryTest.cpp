// The alternative recovery screens: the code boxes on their own, the SMS code
// screen under the manual clock and against the loopback HTTPS server, the
// forgot password form with the 60-second rule, and the static forms.
#include <gtest/gtest.h>

#include "RecoveryFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/support/LogCapture.h"
#include "utility/time/QZTimeCalculate.h"
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeVeyView.h"
#include "veycontrollers/login/forgetPassword/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeVeyView.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyTableViewCell.h"
#include "veycontrollers/login/forgetPassword/forgetPwd/QZForgetPwdVeyViewController.h"
#include "veycontrollers/login/forgetPassword/getVerify/QZGetVerifyCodeVeyViewController.h"
#include "veycontrollers/login/forgetPassword/phoneVerify/QZPhoneVerifyVeyViewController.h"
#include "veycontrollers/login/forgetPassword/resetPwd/QZResetPwdVeyViewController.h"

namespace {

using foundation::Value;
using recoverytest::json;
using recoverytest::kSendSmsPath;
using recoverytest::kValidateSmsPath;

// ---- the code boxes ----------------------------------------------------------------

class VerifyCodeVeyViewTest : public recoverytest::RecoveryFixture {
protected:
    // Shows an empty host, then adds a code row of width × 50 with count boxes. The block records
    // each text and, through current(), which box is current when the block runs. view_ is set
    // before any input arrives, so the block can read it. setMaxLenghth must come before
    // pj_verCodeViewWithMaxLenght, which builds the boxes; layoutIfNeeded then fixes their frames.
    std::shared_ptr<QZVerifyCodeVeyView> build(long count, double width = 325) {
        host_ = std::make_shared<ui::ViewController>();
        showStack({host_});
        auto view = std::make_shared<QZVerifyCodeVeyView>(ui::Rect(0, 0, width, 50));
        view->setMaxLenghth(count);
        view->setBlock([this](const std::string& text) {
            received_.push_back(text);
            boxesAtBlock_ = current(*view_);
        });
        host_->view()->addSubview(view);
        view->pj_verCodeViewWithMaxLenght();
        view->layoutIfNeeded();
        view_ = view;
        return view;
    }
    // The index of the current box (red border, cursor shown and blinking), -1 for none.
    static long current(QZVerifyCodeVeyView& view) {
        long found = -1;
        for (std::size_t i = 0; i < view.viewArr().size(); ++i) {
            // A box counts as current when its border has the highlight colour. The EXPECT fails
            // the test whenever that disagrees with a visible, animated cursor, so every call also
            // checks the pairing.
            const bool red = view.viewArr()[i]->layer()->borderColor() == view.viewColorHL();
            const auto& cursor = view.pointlineArr()[i];
            const bool blinking = !cursor->isHidden() && cursor->animationForKey(QZVerifyCodeView::kOpacityAnimationKey);
            EXPECT_EQ(red, blinking) << i;
            if (red) found = static_cast<long>(i);
        }
        return found;
    }
    // The label texts in box order, one per box.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& label : view_->labelArr()) out.push_back(label->text());
        return out;
    }

    std::shared_ptr<ui::ViewController> host_;
    std::shared_ptr<QZVerifyCodeVeyView> view_;
    std::vector<std::string> received_;
    // -2 differs from every box index and from current()'s -1, so a block that never ran can be
    // told apart from one that ran with no current box.
    long boxesAtBlock_ = -2;
};

// Box size always comes from six boxes, whatever the count. Worked with width 325: 325 - 50 = 275,
// and 275 / 6 = 45.83 per box. Four boxes with three gaps of 10 give 4 × 45.83 + 30 = 213.3,
// centred at x = (325 - 213.3) / 2 = 55.8. Six boxes fill 275 + 50 = 325.
TEST_F(VerifyCodeVeyViewTest, TheRowTakesItsSizeFromSixBoxesWhateverTheCount) {
    const struct {
        long count;
        double width;
        std::size_t boxes;
        double box, row;
    } cases[] = {
        {0, 325, 0, 0, 0},
        {-1, 325, 0, 0, 0},
        {1, 325, 1, 275.0 / 6, 275.0 / 6},
        {4, 325, 4, 275.0 / 6, 4 * 275.0 / 6 + 30},
        {6, 325, 6, 275.0 / 6, 325 - 50 + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto view = build(c.count, c.width);
        ASSERT_EQ(view->viewArr().size(), c.boxes);
        EXPECT_EQ(view->labelArr().size(), c.boxes);
        EXPECT_EQ(view->pointlineArr().size(), c.boxes);
        // With no boxes the view has no subviews at all, so contairView is not checked.
        if (c.boxes == 0) {
            EXPECT_TRUE(view->subviews().empty());
            continue;
        }
        // The row is as tall as one box and centred in the 50-point height; for 45.83 that puts y
        // at about 2.08.
        const ui::Rect row = view->contairView()->frame();
        EXPECT_NEAR(row.size.width, c.row, 0.01);
        EXPECT_NEAR(row.size.height, c.box, 0.01);
        EXPECT_NEAR(row.origin.x, (c.width - c.row) / 2, 0.01);  // centred
        EXPECT_NEAR(row.origin.y, (50 - c.box) / 2, 0.01);
        for (std::size_t i = 0; i < c.boxes; ++i) {
            const ui::Rect box = view->viewArr()[i]->frame();
            EXPECT_NEAR(box.size.width, c.box, 0.01);
            EXPECT_NEAR(box.size.height, c.box, 0.01);
            // Box i starts at i × (45.83 + 10), e.g. box 3 at 167.5. The boxes themselves take no
            // touches.
            EXPECT_NEAR(box.origin.x, static_cast<double>(i) * (c.box + 10), 0.01);
            EXPECT_FALSE(view->viewArr()[i]->isUserInteractionEnabled());
            // The cursor: a bar 2 points wide in the middle, 5 from the top.
            const ui::Rect bar = view->pointlineArr()[i]->path().bounds();
            EXPECT_NEAR(bar.origin.x, (c.box - 2) / 2, 0.01);
            EXPECT_NEAR(bar.origin.y, 5, 0.01);
            EXPECT_NEAR(bar.size.width, 2, 0.01);
            // For a 45.83 box, the bar sits at x 21.92 and is 35.83 tall.
            EXPECT_NEAR(bar.size.height, c.box - 10, 0.01);
        }
        // A fresh row makes the first box current.
        EXPECT_EQ(current(*view), 0);
        EXPECT_NEAR(view->boxSize(), 45.83, 0.01);
    }
    // Checks the arithmetic behind the four-box row width on its own.
    EXPECT_NEAR(4 * 275.0 / 6 + 30, 213.3, 0.05);
}

// A paste fills the boxes and ends editing. A delete after refocusing moves the current box back.
// Emptying the text returns to box 0. An overlong paste is cut to the box count.
TEST_F(VerifyCodeVeyViewTest, PastingDeletingAndEmptyingMoveTheCurrentBox) {
    build(6);
    auto input = view_->textView();
    EXPECT_TRUE(input->isFirstResponder());
    // The paste holds eight digits and spaces; the text keeps "123456", the first six digits.
    ASSERT_TRUE(input->insertText("12 34 56 78"));
    test::uitest::settle();
    EXPECT_EQ(input->text(), "123456");
    EXPECT_EQ(received_, std::vector<std::string>{"123456"});
    EXPECT_EQ(boxesAtBlock_, 0);  // the block comes before the boxes are redrawn
    // Filling the last box resigns the keyboard and leaves no box current.
    EXPECT_FALSE(input->isFirstResponder());
    EXPECT_EQ(shown(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(current(*view_), -1);

    ASSERT_TRUE(input->becomeFirstResponder());  // a touch on the row
    // Deleting from six digits gives "12345": the sixth label empties and becomes the current box.
    ASSERT_TRUE(input->deleteBackward());
    test::uitest::settle();
    EXPECT_EQ(received_.back(), "12345");
    EXPECT_EQ(shown().back(), "");
    EXPECT_EQ(current(*view_), 5);

    // The change handler is called by hand after setText, so the empty text goes through the same
    // handler as typing. Every label empties and box 0 is current again.
    input->setText("");
    view_->textViewDidChange(*input);
    EXPECT_EQ(received_.back(), "");
    EXPECT_EQ(shown(), std::vector<std::string>(6, ""));
    EXPECT_EQ(current(*view_), 0);

    // A very long paste is cut to the boxes.
    ASSERT_TRUE(input->insertText(std::string(10000, '8')));
    // 10000 eights reach the block as six.
    test::uitest::settle();
    EXPECT_EQ(received_.back(), "888888");
}

// ---- the SMS code screen -------------------------------------------------------------

class VeyCodeScreenTest : public recoverytest::RecoveryFixture {
protected:
    // The code screen is created through ClassRegistry by name. The number, starting count and
    // isRegisted are set before showStack, so they are in place when the screen appears above
    // root_.
    void open(bool isRegisted, std::int32_t countNum) {
        root_ = std::make_shared<ui::ViewController>();
        screen_ = std::dynamic_pointer_cast<QZGetVerifyCodeVeyViewController>(
            ui::ClassRegistry::shared().create("QZGetVerifyCodeVeyViewController"));
        ASSERT_TRUE(screen_);
        screen_->setPhoneNumber("13900139000");
        screen_->setCountNum(countNum);
        screen_->setIsRegisted(isRegisted);
        showStack({root_, screen_});
    }
    std::shared_ptr<ui::Label> sendLabel() { return screen_->veyView()->sendLabel(); }
    std::shared_ptr<ui::TextView> input() { return screen_->veyView()->verView()->textView(); }
    // Six digits trigger the check. checksAwaited reaching 0 means the reply has been handled, and
    // the 0.5 s advance on the manual clock lets delayed work that falls within that time run.
    void enterCode(const std::string& code = "135790") {
        ASSERT_TRUE(input()->insertText(code));
        ASSERT_TRUE(runUntil([&] { return screen_->checksAwaited() == 0; }));
        test::uitest::advance(0.5);
    }

    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<QZGetVerifyCodeVeyViewController> screen_;
};

// Opening with 60 ticks once straight away, showing 59, and three seconds later it shows 56. While
// another screen is on top the timer is gone and the count holds. Back on top it ticks at once to
// 55, and 55 more seconds bring it to the recapture text, with the label taking taps again.
TEST_F(VeyCodeScreenTest, TheCountdownFollowsTheCountItOpensWith) {
    open(true, 60);
    EXPECT_EQ(sendLabel()->text(), QZGetVerifyCodeView::countDownText(59));  // the first tick at once
    EXPECT_FALSE(sendLabel()->isUserInteractionEnabled());
    EXPECT_EQ(screen_->veyView()->labelPhoneNumber()->text(),
              QZLocalizedString("QZForgetPwd_Message_Has_Sent") + " +86 13900139000");
    test::uitest::advance(3);
    EXPECT_EQ(screen_->veyView()->secondsLeft(), 56);
    // A tap while counting does nothing.
    test::uitest::tap(sendLabel());
    test::uitest::settle();
    // The label ignores taps while counting, so the server receives no request.
    EXPECT_TRUE(server_->requests().empty());

    // Leaving stops the timer and keeps the counter; coming back goes on.
    auto other = std::make_shared<ui::ViewController>();
    navigation_->pushViewController(other, false);
    test::uitest::settle();
    EXPECT_FALSE(screen_->veyView()->currentTimer());
    test::uitest::advance(10);
    EXPECT_EQ(screen_->veyView()->secondsLeft(), 56);
    navigation_->popViewControllerAnimated(false);
    test::uitest::settle();
    EXPECT_EQ(screen_->veyView()->secondsLeft(), 55);
    test::uitest::advance(55);
    EXPECT_EQ(sendLabel()->text(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    EXPECT_TRUE(sendLabel()->isUserInteractionEnabled());
    EXPECT_FALSE(screen_->veyView()->currentTimer());

    // English puts the text first.
    store().setUserLanguageResource(std::string("en"));
    EXPECT_EQ(QZGetVerifyCodeView::countDownText(42), QZLocalizedString("QZForgetPwd_Count_Down") + " 42S");
}

// Counts 0 and 61 start no timer and leave secondsLeft at the count, so the label can be tapped at
// once. The last screen was opened with isRegisted false, which is what the tap sends.
TEST_F(VeyCodeScreenTest, ZeroOrMoreThanSixtyRunNoCountdownAndATapResends) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10})"));
    for (std::int32_t count : {0, 61}) {
        SCOPED_TRACE(count);
        open(false, count);
        test::uitest::advance(2);
        EXPECT_FALSE(screen_->veyView()->currentTimer());
        EXPECT_EQ(screen_->veyView()->secondsLeft(), count);
        EXPECT_TRUE(sendLabel()->isUserInteractionEnabled());
    }
    // The fixture's advance moves time seven seconds before tapTime is read, so the stored
    // countRecordTime has to be the time at the tap.
    advance(std::chrono::seconds(7));
    const std::string tapTime = QZTimeCalculate::sharedInstance().getCurrentTime();
    ASSERT_TRUE(test::uitest::tap(sendLabel()));
    waitForRequests(kSendSmsPath, 1);
    auto body = Value::fromJson(server_->requests(kSendSmsPath).front().body).value_or(Value());
    // Exactly two keys: the number and isRegisted.
    EXPECT_EQ(body.count(), 2u);
    EXPECT_EQ(body["phoneNum"], Value("13900139000"));
    EXPECT_EQ(body["isRegisted"], Value(false));
    EXPECT_EQ(store().countRecordTime(), tapTime);
    // A successful send restarts the countdown at 59.
    EXPECT_EQ(sendLabel()->text(), QZGetVerifyCodeView::countDownText(59));
    EXPECT_FALSE(sendLabel()->isUserInteractionEnabled());
}

// Each case opens a screen at count 0 and taps send. The countdown starts whatever the code. Codes
// 30, 37, 54, 57 and 99 show a notice, 92 shows a HUD and 10 shows nothing, and the screen stays
// on top every time.
TEST_F(VeyCodeScreenTest, ResendRepliesShowTheirTextAndTheCountdownGoesOn) {
    const recoverytest::ReplyRefusal cases[] = {
        {R"({"code":10})", "", false},
        {R"({"code":30})", withCode("QZLoginViewController_companyCode_no_exit", 30), false},
        {R"({"code":37})", withCode("QZForgetPwd_Input_Correct_PhoneNumber", 37), false},
        {R"({"code":54})", withCode("QZForgetPwd_TooManyTimesToGetVerificationcode", 54), false},
        {R"({"code":57})", withCode("QZBindPhoneViewController_bind_bound", 57), false},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92), true},
        {R"({"code":99,"msg":"msg"})", "msg(99)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Requests pile up across cases, so the wait is for one more than before.
        const auto before = server_->requests(kSendSmsPath).size();
        server_->on("POST", kSendSmsPath, json(c.reply));
        open(true, 0);
        ASSERT_TRUE(test::uitest::tap(sendLabel()));
        waitForRequests(kSendSmsPath, before + 1);
        test::uitest::settle();
        // The server has the request before the reply reaches the screen.
        if (!c.shown.empty()) {
            EXPECT_TRUE(runUntil([&] { return c.hud ? hudShows(c.shown) : noticeShows(c.shown); }));
        }
        EXPECT_TRUE(screen_->veyView()->currentTimer());
        EXPECT_EQ(navigation_->topViewController(), screen_);
    }
}

// Five digits send nothing; the sixth sends phoneNum, validateNum and isRegisted. Each refused
// code shows its text, replaces verView with a new code view, empties the input and leaves the
// timer running. A reply with status 500 shows the server-error text followed by "(" in a progress
// overlay.
TEST_F(VeyCodeScreenTest, TheSixthDigitChecksTheCodeAndRefusalsEmptyTheBoxes) {
    const recoverytest::CodeRefusal cases[] = {
        {30, withCode("QZLoginViewController_companyCode_no_exit", 30), false},
        {51, withCode("QZForgetPwd_InputWrongVerifyCodeTooManyTimes", 51), false},
        {52, withCode("QZForgetPwd_VerificationCodeTimeout", 52), false},
        {55, withCode("QZForgetPwd_VerifyCodeIncorrect", 55), false},
        {56, withCode("QZBindPhoneViewController_bind_failed", 56), false},
        {92, withCode("QZLoginViewController_device_binding_much", 92), true},
        {99, "msg(99)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto sentBefore = server_->requests(kValidateSmsPath).size();
        // Every reply carries msg "msg", which only the 99 case shows, as "msg(99)".
        server_->on("POST", kValidateSmsPath, json(R"({"code":)" + std::to_string(c.code) + R"(,"msg":"msg"})"));
        open(true, 40);
        auto before = screen_->veyView()->verView();
        ASSERT_TRUE(input()->insertText("13579"));
        test::uitest::settle();
        EXPECT_EQ(server_->requests(kValidateSmsPath).size(), sentBefore);
        ASSERT_TRUE(input()->insertText("0"));
        ASSERT_TRUE(runUntil([&] { return screen_->checksAwaited() == 0; }));
        test::uitest::advance(0.5);
        auto checks = server_->requests(kValidateSmsPath);
        ASSERT_EQ(checks.size(), sentBefore + 1);
        auto body = Value::fromJson(checks.back().body).value_or(Value());
        EXPECT_EQ(body.count(), 3u);
        EXPECT_EQ(body["phoneNum"], Value("13900139000"));
        EXPECT_EQ(body["validateNum"], Value("135790"));
        EXPECT_EQ(body["isRegisted"], Value(true));
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        EXPECT_NE(screen_->veyView()->verView(), before);
        EXPECT_TRUE(input()->text().empty());
        EXPECT_TRUE(screen_->veyView()->currentTimer());
    }
    // A failed check: the server error with its code.
    test::ScriptedReply broken;
    broken.status = 500;
    server_->on("POST", kValidateSmsPath, broken);
    open(true, 40);
    enterCode();
    EXPECT_TRUE(input()->text().empty());
    bool shown = false;
    // Scans every ProgressOverlay in the key window. rfind at position 0 tests for a prefix, so
    // any code after the bracket matches.
    for (const auto& overlay : test::uitest::findAll<ui::ProgressOverlay>(ui::Window::keyWindow()))
        shown = shown || overlay->detailsLabelText().rfind(QZLocalizedString("QZMofigyPasswordViewController_server_error") + "(", 0) == 0;
    EXPECT_TRUE(shown);
}

// With isRegisted true, a valid code pushes a reset screen that is not from login, and it stores
// the number. The user name is taken only when data holds loginName as a string: "vey" is shown
// and stored. A null loginName, or data given as an array, leaves the name empty and the stored
// "before" unchanged.
TEST_F(VeyCodeScreenTest, AValidCodeOpensTheResetScreenOrEndsTheBinding) {
    const struct {
        const char* reply;
        std::string userName;
        std::optional<std::string> stored;
    } cases[] = {
        {R"({"code":10,"data":{"userId":"31","loginName":"vey"}})", "vey", "vey"},
        {R"({"code":10,"data":{"userId":31,"loginName":null}})", "", "before"},
        {R"({"code":10,"data":["vey"]})", "", "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        store().setClientUserName(std::string("before"));
        server_->on("POST", kValidateSmsPath, json(c.reply));
        open(true, 30);
        enterCode();
        auto reset = std::dynamic_pointer_cast<QZResetPwdVeyViewController>(navigation_->topViewController());
        ASSERT_TRUE(reset);
        EXPECT_EQ(reset->userName(), c.userName);
        EXPECT_FALSE(reset->isFromLogin());
        EXPECT_EQ(store().clientUserName(), c.stored);
        EXPECT_EQ(store().userPhoneNumber(), "13900139000");
    }

    // NO ends a binding.
    for (bool gestureOn : {true, false}) {
        // With isRegisted false, a valid code ends a binding: the screen stays, the success notice
        // shows and the number is stored. With the gesture on, push_to_main_vc is posted and
        // unlockMarkStatus keeps its 3. With the gesture off, openGestureLockOverTime is posted
        // and the status becomes 0.
        SCOPED_TRACE(gestureOn);
        posted_.clear();
        store().setClientUserId(std::string("1001"));  // the flags are the user's
        store().setGestureLockOpen(gestureOn);
        store().setIsTemporaryNotSetClicked(false);
        store().setUnlockMarkStatus(3);
        store().setUserPhoneNumber(std::string());
        server_->on("POST", kValidateSmsPath, json(R"({"code":10,"data":{"userId":"1001"}})"));
        open(false, 30);
        enterCode();
        EXPECT_EQ(posted_, std::vector<std::string>{gestureOn ? "push_to_main_vc" : "openGestureLockOverTime"});
        EXPECT_TRUE(noticeShows(QZLocalizedString("QZBindPhoneViewController_bind_successful")));
        EXPECT_TRUE(store().isFirstLoginFinishedSetPhoneForLogin());
        EXPECT_EQ(store().unlockMarkStatus(), gestureOn ? 3 : 0);
        EXPECT_EQ(store().userPhoneNumber(), "13900139000");
        EXPECT_EQ(navigation_->topViewController(), screen_);
    }
}

// sendButtonClicked sends even with 56 seconds left and restarts the count at 59 in grey. Unlike a
// tap on the label, it does not write countRecordTime; the seven-second advance means a newly
// written time would differ.
TEST_F(VeyCodeScreenTest, TheSendButtonResendsEvenWhileCountingAndStoresNoTime) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10})"));
    open(true, 60);
    test::uitest::advance(3);
    auto view = screen_->veyView();
    ASSERT_EQ(view->secondsLeft(), 56);
    const auto recordTime = store().countRecordTime();
    advance(std::chrono::seconds(7));

    // Made once, never placed.
    EXPECT_EQ(view->sendButton(), view->sendButton());
    EXPECT_EQ(view->fieldText(), view->fieldText());
    // Both are built on first access and the same object is returned afterwards, but neither is
    // added to a view.
    EXPECT_FALSE(view->sendButton()->superview());
    EXPECT_FALSE(view->fieldText()->superview());

    view->sendButtonClicked(*view->sendButton());
    waitForRequests(kSendSmsPath, 1);
    auto body = Value::fromJson(server_->requests(kSendSmsPath).front().body).value_or(Value());
    EXPECT_EQ(body["phoneNum"], Value("13900139000"));
    EXPECT_EQ(body["isRegisted"], Value(true));
    test::uitest::settle();
    EXPECT_EQ(view->secondsLeft(), 59);  // back at 60, the first tick at once
    EXPECT_EQ(sendLabel()->text(), QZGetVerifyCodeView::countDownText(59));
    EXPECT_EQ(sendLabel()->textColor(), ui::Color::rgb(102, 102, 102));
    EXPECT_FALSE(sendLabel()->isUserInteractionEnabled());
    EXPECT_EQ(store().countRecordTime(), recordTime);

    // Configuring the content with a number changes nothing shown.
    const auto sentTo = view->labelPhoneNumber()->text();
    // Another number leaves phoneNumber and the shown label as they were when the screen opened,
    // even after a layout pass.
    view->configViewContentPhoneNumber("13700137000");
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->phoneNumber(), "13900139000");
    EXPECT_EQ(view->labelPhoneNumber()->text(), sentTo);
}

// A refused check logs the input's length but never its digits.
TEST_F(VeyCodeScreenTest, TheCodeNeverReachesTheLog) {
    test::LogCapture log(root() / "log");
    server_->on("POST", kValidateSmsPath, json(R"({"code":55})"));
    open(true, 30);
    enterCode("902716");
    const auto text = log.text();
    EXPECT_EQ(text.find("902716"), std::string::npos);
    EXPECT_NE(text.find("text = (6 characters)"), std::string::npos) << text;
}

// ---- the forgot password form ------------------------------------------------------

class VeyForgetPwdTest
    : public recoverytest::ForgetFormFixture<QZForgetPwdVeyViewController, QZGetVerifyCodeVeyViewController> {
protected:
    VeyForgetPwdTest() : ForgetFormFixture("QZForgetPwdVeyViewController") {}
    // Counts send-code requests, which accumulate over a test.
    std::size_t sent() { return server_->requests(kSendSmsPath).size(); }
};

// The company and region fields never take input. The company field shows the stored code, or the
// placeholder when there is none. Next becomes active only when a code is stored and a number is
// typed. A ten-digit number beginning "12" is refused with a notice, and nothing is sent.
TEST_F(VeyForgetPwdTest, TheRowsAndNextNeedAStoredCodeAndANumber) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        store().setLoginCompanyCode(stored ? std::optional<std::string>("Kuvo") : std::nullopt);
        open();
        auto company = field("companyCodeField");
        ASSERT_TRUE(company);
        EXPECT_FALSE(company->isEnabled());
        EXPECT_EQ(company->text(), stored ? "Kuvo" : "");
        EXPECT_EQ(company->placeholder(), stored ? "" : QZLocalizedString("QZLoginViewController_company_code"));
        EXPECT_FALSE(field("regionField")->isEnabled());
        EXPECT_EQ(field("regionField")->text(), QZLocalizedString("QZForgetPwd_China"));
        EXPECT_TRUE(field("phoneNumberField")->isEnabled());
        EXPECT_FALSE(screen_->nextBtn()->isUserInteractionEnabled());
        ASSERT_TRUE(test::uitest::type(field("phoneNumberField"), "13900139000"));
        EXPECT_EQ(screen_->nextBtn()->isUserInteractionEnabled(), stored);
    }
    // A number that fails the strict test sends nothing.
    screen_->transmitTelephoneNumAndUserName("1290013900", 2);
    next();
    EXPECT_TRUE(noticeShows(QZLocalizedString("QZForgetPwd_Input_Correct_PhoneNumber")));
    EXPECT_EQ(sent(), 0u);
}

// A send opens the code screen with 60 and stores the reply's user id. Worked: 30 s later, next
// opens the screen with the remaining 30 and sends nothing; after another 30 s, 60 in all, it
// sends again.
TEST_F(VeyForgetPwdTest, ACodeIsRequestedAtMostOnceInSixtySeconds) {
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":"2002"}})"));
    store().setLoginCompanyCode(std::string("Kuvo"));
    open();
    ASSERT_TRUE(test::uitest::type(field("phoneNumberField"), "13900139000"));
    next();
    waitForReplies();
    ASSERT_EQ(sent(), 1u);
    auto body = Value::fromJson(server_->requests(kSendSmsPath).front().body).value_or(Value());
    EXPECT_EQ(body.count(), 2u);
    EXPECT_EQ(body["isRegisted"], Value(true));
    ASSERT_TRUE(codeScreen());
    EXPECT_EQ(codeScreen()->countNum(), 60);
    EXPECT_TRUE(codeScreen()->isRegisted());
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("2002"));

    backToForm();
    advance(std::chrono::seconds(30));
    next();
    ASSERT_TRUE(codeScreen());
    // The request count stays at one, since the earlier send is only 30 s old.
    EXPECT_EQ(codeScreen()->countNum(), 30);
    EXPECT_EQ(sent(), 1u);

    backToForm();
    advance(std::chrono::seconds(30));
    next();
    waitForReplies();
    // At 60 s the window has passed, so a second request goes out.
    EXPECT_EQ(sent(), 2u);

    // Without a user id nothing is stored, so the next tap sends again.
    server_->on("POST", kSendSmsPath, json(R"({"code":10,"data":{"userId":7}})"));
    // Set to an id with no stored send time, so the tap right after the last send is not held
    // back; the numeric userId 7 in the reply is not stored either.
    store().setClientUserId(std::string("3003"));
    backToForm();
    next();
    waitForReplies();
    EXPECT_EQ(codeScreen()->countNum(), 60);
    EXPECT_FALSE(store().countRecordTime());
}

// Each refused send shows its text, a HUD for 92 and a notice for the rest, and the form stays on
// top; the empty data array in the 99 reply does not change that.
TEST_F(VeyForgetPwdTest, RefusedCodeRequestsShowTheAlternativeTexts) {
    const recoverytest::ReplyRefusal cases[] = {
        {R"({"code":37})", withCode("QZForgetPwd_Input_Correct_PhoneNumber", 37), false},
        {R"({"code":57})", withCode("QZBindPhoneViewController_bind_bound", 57), false},
        {R"({"code":92})", withCode("QZLoginViewController_device_binding_much", 92), true},
        {R"({"code":99,"msg":"msg","data":[]})", "msg(99)", false},
    };
    store().setLoginCompanyCode(std::string("Kuvo"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server_->on("POST", kSendSmsPath, json(c.reply));
        open();
        screen_->transmitTelephoneNumAndUserName("13900139000", 2);
        next();
        waitForReplies();
        EXPECT_TRUE(c.hud ? hudShows(c.shown) : noticeShows(c.shown));
        EXPECT_EQ(navigation_->topViewController(), screen_);
    }
}

// ---- the static forms ----------------------------------------------------------------

TEST_F(VeyForgetPwdTest, TheStaticFormsAreTheirTwinsByClassName) {
    // The phone verify screen builds two rows from its table, holding the phone-number and code
    // views, and tapping send or next sends nothing. The forgot password screen can be created by
    // name, and the listed classes are registered.
    auto& registry = ui::ClassRegistry::shared();
    auto phone = std::dynamic_pointer_cast<QZPhoneVerifyVeyViewController>(registry.create("QZPhoneVerifyVeyViewController"));
    ASSERT_TRUE(phone);
    showStack({phone});
    auto table = phone->tableViewPhoneVerify();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto row0 = std::dynamic_pointer_cast<QZPhoneVerifyVeyTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    auto row1 = std::dynamic_pointer_cast<QZPhoneVerifyVeyTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row0 && row1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QZPhoneVerifyPhoneNumberVeyView>(row0->phoneNumberView()));
    EXPECT_TRUE(std::dynamic_pointer_cast<QZPhoneVerifyCodeVeyView>(row1->verifyCodeView()));
    (void)test::uitest::tap(row1->verifyCodeView()->btnSendVerifyCode());
    (void)test::uitest::tap(phone->btnNextPV());
    test::uitest::settle();
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_TRUE(registry.create("QZForgetPasswordVeyViewController"));
    for (const char* name : {"QZForgetPwdVeyTableViewCell", "QZForgetPwdVeyView", "QZGetVerifyCodeVeyView",
                             "QZVerifyCodeVeyView", "QZPhoneVerifyVeyTableViewCell"})
        EXPECT_TRUE(registry.hasClass(name)) << name;
}

}  // namespace
