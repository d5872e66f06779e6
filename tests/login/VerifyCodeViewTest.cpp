// The code entry views on their own: the six boxes over the hidden input
// (typing, deleting, pasting, cutting), and the shared resend countdown under
// the manual clock with its texts and the resend tap.
#include <gtest/gtest.h>

#include "RecoveryFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"
#include "tests/support/LogCapture.h"
#include "utility/time/QZTimeCalculate.h"
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZGetVerifyCodeView.h"
#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeView.h"

namespace {

struct CodeRecorder : QZGetVerifyCodeViewDelegate {
    std::vector<std::string> codes;
    int taps = 0;
    void passGetSMGCodeGestureEventToVC(bool tapped) override { taps += tapped ? 1 : 0; }
    void passGetVerifyViewSMGCode(const std::string& code) override { codes.push_back(code); }
};

class VerifyCodeViewTest : public recoverytest::RecoveryFixture {
protected:
    // A code view on a plain screen in a key window, as the code screen sets it up.
    void showView(std::int32_t countNum = 60) {
        host_ = std::make_shared<ui::ViewController>();
        showStack({host_});
        view_ = QZGetVerifyCodeView::initWithFrame(host_->view()->bounds());
        view_->setDelegate(recorder_);
        view_->setPhoneNumber("13800138000");
        // The count is set before the view is added, so the shared countdown starts from it as the
        // view appears.
        view_->setCountNum(countNum);
        host_->view()->addSubview(view_);
        test::uitest::advance(0.1);  // the first box lights up 0.1 seconds later
    }
    std::shared_ptr<QZVerifyCodeView> boxes() { return view_->verView(); }
    std::shared_ptr<ui::TextView> input() { return boxes()->textView(); }
    // Types each character as a key press.
    void typeKeys(const std::string& keys) {
        // Each character is inserted on its own, as key presses, unlike the paste test that
        // inserts the whole string at once.
        for (char c : keys) ASSERT_TRUE(input()->insertText(std::string(1, c)));
        test::uitest::settle();
    }
    std::vector<std::string> shownBoxes() {
        std::vector<std::string> out;
        for (const auto& box : boxes()->labelArr()) out.push_back(box->text());
        return out;
    }
    // Gives the index of a box bordered in the highlight colour, or -1 when none is, as after six
    // digits; if several matched, the last one would win.
    long highlighted() {
        long found = -1;
        const auto& boxes_ = boxes();
        for (std::size_t i = 0; i < boxes_->labelArr().size(); ++i)
            if (boxes_->labelArr()[i]->layer()->borderColor() == boxes_->viewColorHL()) found = static_cast<long>(i);
        return found;
    }

    std::shared_ptr<CodeRecorder> recorder_ = std::make_shared<CodeRecorder>();
    std::shared_ptr<ui::ViewController> host_;
    std::shared_ptr<QZGetVerifyCodeView> view_;
};

TEST_F(VerifyCodeViewTest, SixDigitsTypedOneByOneFillTheBoxesInTurnAndAreSentOnce) {
    showView();
    ASSERT_EQ(boxes()->labelArr().size(), 6u);
    EXPECT_TRUE(input()->isFirstResponder());
    EXPECT_EQ(input()->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(boxes()->cursorIndex(), 0);
    const std::string code = "482915";
    for (std::size_t i = 0; i < code.size(); ++i) {
        typeKeys(code.substr(i, 1));
        const auto shown = shownBoxes();
        // After digit i, boxes 0 to i show their digits and the rest are empty; after "482" the
        // boxes read 4, 8, 2 and three blanks.
        for (std::size_t b = 0; b < shown.size(); ++b) EXPECT_EQ(shown[b], b <= i ? code.substr(b, 1) : "") << i;
        if (i + 1 < code.size()) {
            EXPECT_EQ(highlighted(), static_cast<long>(i + 1));
            EXPECT_EQ(boxes()->cursorIndex(), static_cast<long>(i + 1));
            EXPECT_FALSE(boxes()->flashView()->isHidden());
            EXPECT_TRUE(recorder_->codes.empty());
        }
    }
    // A full code hides the cursor, clears the highlight, gives up the keyboard and is sent
    // exactly once.
    EXPECT_EQ(highlighted(), -1);
    EXPECT_TRUE(boxes()->flashView()->isHidden());
    EXPECT_FALSE(input()->isFirstResponder());
    EXPECT_EQ(recorder_->codes, std::vector<std::string>{code});
    // The cursor blinks for ever.
    auto blink = boxes()->flashView()->layer()->animationForKey(QZVerifyCodeView::kOpacityAnimationKey);
    ASSERT_TRUE(blink);
    EXPECT_EQ(blink->keyPath, "opacity");
    EXPECT_DOUBLE_EQ(blink->duration, 0.9);
    EXPECT_EQ(blink->repeatCount, ui::Animation::kRepeatForever);
}

TEST_F(VerifyCodeViewTest, DeletingEmptiesTheLastBoxAndMovesTheCursorBack) {
    showView();
    typeKeys("123");
    // Deleting after "123" empties box 2 and moves both highlight and cursor there; no code is
    // sent.
    ASSERT_TRUE(input()->deleteBackward());
    test::uitest::settle();
    EXPECT_EQ(shownBoxes(), (std::vector<std::string>{"1", "2", "", "", "", ""}));
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(boxes()->cursorIndex(), 2);
    EXPECT_TRUE(recorder_->codes.empty());
}

// Pasted text loses its spaces, keeps letters and is cut to six characters: "12 34 56 78" becomes
// "123456"; shorter text is kept and the keyboard stays, and only six characters are sent.
TEST_F(VerifyCodeViewTest, PastedTextIsCleanedCutAndSentOnlyWhenComplete) {
    const struct {
        std::string pasted;
        std::vector<std::string> sent;
        std::string kept;
    } cases[] = {
        {"12 34 56 78", {"123456"}, "123456"},
        {"abcdef", {"abcdef"}, "abcdef"},
        {"12345", {}, "12345"},
        {" 9 ", {}, "9"},
        {std::string(10000, '7'), {"777777"}, "777777"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.substr(0, 20));
        recorder_->codes.clear();
        showView();
        ASSERT_TRUE(input()->insertText(c.pasted));
        test::uitest::settle();
        EXPECT_EQ(recorder_->codes, c.sent);
        EXPECT_EQ(input()->text(), c.kept);
        EXPECT_EQ(input()->isFirstResponder(), c.sent.empty());
    }
}

TEST_F(VerifyCodeViewTest, TheCodeNeverReachesTheLogOnlyItsLength) {
    test::LogCapture log(root() / "log");
    showView();
    typeKeys("905172");
    const auto text = log.text();
    EXPECT_EQ(text.find("905172"), std::string::npos);
    // The log must carry the length of the typed text and never the code itself.
    EXPECT_NE(text.find("text = (6 characters)"), std::string::npos) << text;
}

TEST_F(VerifyCodeViewTest, TheCountdownStartsAtOnceAndOffersTheResendTextWhenItEnds) {
    // English puts the count-down text before the count and Chinese after it; from 45 the first
    // tick shows 44 at once.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        store().setUserLanguageResource(std::string(language));
        showView(45);
        const std::string text = QZLocalizedString("QZForgetPwd_Count_Down");
        const std::string at44 = std::string(language) == "en" ? text + " 44S" : "44S" + text;
        EXPECT_EQ(view_->sendLabel()->text(), at44);
        EXPECT_EQ(QZGetVerifyCodeView::countDownText(44), at44);
        EXPECT_FALSE(view_->sendLabel()->isUserInteractionEnabled());
        // 43 seconds take 44 down to 1, and one more offers the resend text and frees the label.
        test::uitest::advance(43);
        EXPECT_EQ(view_->sendLabel()->text(), QZGetVerifyCodeView::countDownText(1));
        test::uitest::advance(1);
        EXPECT_EQ(view_->sendLabel()->text(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
        EXPECT_TRUE(view_->sendLabel()->isUserInteractionEnabled());
        EXPECT_FALSE(view_->currentTimer());
    }
    // The loop left zh-Hans set, so the count comes first.
    EXPECT_EQ(QZGetVerifyCodeView::countDownText(7), "7S" + QZLocalizedString("QZForgetPwd_Count_Down"));
}

TEST_F(VerifyCodeViewTest, ATapOnTheResendTextRestartsAt60AndStoresTheTimeForTheUser) {
    // countNum 1 offers the resend at once; the tap stores the current time for this user and
    // restarts at 60, whose first tick shows 59.
    showView(1);
    EXPECT_EQ(view_->sendLabel()->text(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    ASSERT_FALSE(store().countRecordTime());
    test::uitest::advance(5);
    const std::string tapTime = QZTimeCalculate::sharedInstance().getCurrentTime();
    ASSERT_TRUE(test::uitest::tap(view_->sendLabel()));
    test::uitest::settle();
    EXPECT_EQ(recorder_->taps, 1);
    EXPECT_EQ(store().countRecordTime(), tapTime);
    EXPECT_EQ(view_->sendLabel()->text(), QZGetVerifyCodeView::countDownText(59));
    EXPECT_FALSE(view_->sendLabel()->isUserInteractionEnabled());
    // While it runs the label takes no tap.
    EXPECT_FALSE(test::uitest::tap(view_->sendLabel()) && recorder_->taps > 1);
    EXPECT_EQ(recorder_->taps, 1);
    // Another user's time is not this user's.
    store().setClientUserId(std::string("2002"));
    EXPECT_FALSE(store().countRecordTime());
}

TEST_F(VerifyCodeViewTest, ClearTimerOffersTheResendTextAtOnceAndKeepsTheCounter) {
    showView(30);
    // clearTimer offers the resend at once but keeps the counter at 29, one tick down from 30, and
    // the count stays there.
    view_->clearTimer();
    EXPECT_EQ(view_->sendLabel()->text(), QZLocalizedString("QZForgetPwd_RecaptureVerifycationCode"));
    EXPECT_TRUE(view_->sendLabel()->isUserInteractionEnabled());
    EXPECT_EQ(view_->countNum(), 29);
    test::uitest::advance(5);
    EXPECT_EQ(view_->countNum(), 29);
}

TEST_F(VerifyCodeViewTest, NewBoxesStartEmptyWithTheKeyboardAndTheCountdownGoesOn) {
    showView(50);
    typeKeys("1234");
    auto old = boxes();
    // Clearing the code puts new boxes in place of the old ones, which leave the view, while the
    // countdown keeps running; the final render checks that the view draws.
    view_->clearTheVerityCode();
    test::uitest::advance(0.1);
    EXPECT_NE(boxes(), old);
    EXPECT_FALSE(old->superview());
    EXPECT_EQ(shownBoxes(), std::vector<std::string>(6, ""));
    EXPECT_TRUE(input()->isFirstResponder());
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(view_->currentTimer());
    typeKeys("654321");
    EXPECT_EQ(recorder_->codes, std::vector<std::string>{"654321"});
    test::uitest::settle();
    EXPECT_TRUE(ui::renderToPng(*view_, root() / "code-view.png", 2));
}

}  // namespace
