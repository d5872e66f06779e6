// The gesture pattern view and its dots: grid geometry, joins from real
// touches, setting (twice alike, at least four dots), verifying with five
// attempts and the lockout, the Touch ID button's visibility, bad stored
// patterns and stray fingers, and what the view draws.

#include <gtest/gtest.h>

#include "controllers/setting/gesture/QZGUResultView.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"
#include "tests/gesture/GestureFixture.h"
#include "veskit/QZAppUtil.h"

namespace {

using namespace gesturetest;

class PatternViewTest : public GestureTest {
protected:
    // The unlock mark is stored before the view is created, so the view reads it while being set
    // up. Hosting puts the view in window_ for real touch delivery.
    std::shared_ptr<QZGULoginGestureCodeView> show(std::int64_t mark) {
        store().setUnlockMarkStatus(mark);
        view_ = QZGULoginGestureCodeView::create();
        host(view_);
        return view_;
    }
    std::string message() const { return view_->labelInAgain()->text(); }
    // One second covers the view's delay before it clears its message and the drawn dots after a
    // result.
    void afterResetDelay() { test::uitest::advance(1.0); }

    std::shared_ptr<QZGULoginGestureCodeView> view_;
};

TEST_F(PatternViewTest, DotsStandInAGridOfTheIdiomsSizeWithGapsOfThirty) {
    // The unspecified idiom falls back to the phone's 60-point dots, while the pad uses 80.
    for (auto [idiom, side] : {std::pair{ui::UserInterfaceIdiom::Phone, 60.0}, std::pair{ui::UserInterfaceIdiom::Pad, 80.0},
                               std::pair{ui::UserInterfaceIdiom::Unspecified, 60.0}}) {
        ui::Device::current().setUserInterfaceIdiom(idiom);
        auto view = QZGULoginGestureCodeView::create();
        ASSERT_EQ(view->circleViews().size(), 9u);
        for (int tag = 0; tag < 9; ++tag) {
            const auto& dot = view->circleViews()[tag];
            EXPECT_EQ(dot->tag(), tag);
            // Dots fill a 3×3 grid in tag order with a 30-point gap. For example, tag 4 on a phone
            // sits at (1·90, 1·90), and tag 5 on a pad at (2·110, 1·110).
            EXPECT_EQ(dot->frame(), (ui::Rect{(tag % 3) * (side + 30), (tag / 3) * (side + 30), side, side}));
        }
    }
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    show(0);
    // The gesture area is three 60-point dots plus two 30-point gaps, 3·60+2·30 = 240, on each
    // side.
    EXPECT_EQ(view_->viewGestureArea()->frame().size, (ui::Size{240, 240}));
    EXPECT_EQ(view_->containerView()->frame().size, (ui::Size{240, 430}));
    EXPECT_EQ(view_->returnBtn()->frame(), (ui::Rect{20, 30, 20, 20}));
}

TEST_F(PatternViewTest, JoinsOnlyDotsThatATouchSampleFallsIn) {
    store().setGestureLockOpen(true);
    // The comment there holds for mark 6; the test only asserts the joined dots, not what the
    // drawing leads to.
    show(6);  // no meaning: the drawing stays as drawn
    // From dot 1 to dot 3 along the top row, the samples jumping over dot 2.
    auto a = centreOf(*view_, 1), c = centreOf(*view_, 3);
    // Dot 2 is only joined if a sample lands in it. The samples 40 points from either end fall in
    // dots 1 and 3, so the jump skips it. The return to dot 1 then adds no repeat.
    stroke({a, {a.x + 40, a.y}, {c.x - 40, c.y}, c, a, {a.x, a.y + 5}});
    EXPECT_EQ(numbers(view_->arrTemp()), (std::vector<long>{1, 3}));  // revisiting dot 1 adds nothing
    // circleViews is indexed by tag, which is the dot number minus one. Index 1 is dot 2, left
    // unselected, and index 2 is dot 3, selected.
    EXPECT_FALSE(view_->circleViews()[1]->isSelected());
    EXPECT_TRUE(view_->circleViews()[2]->isSelected());
}

TEST_F(PatternViewTest, WithTheLockFlagOffTheStartIsNotTested) {
    store().setGestureLockOpen(false);
    show(6);
    stroke({centreOf(*view_, 1), centreOf(*view_, 2), centreOf(*view_, 3)});
    // With the open flag off, the stroke through dots 1, 2 and 3 yields only 2 and 3; the first
    // dot, where the touch began, is not joined.
    EXPECT_EQ(numbers(view_->arrTemp()), (std::vector<long>{2, 3}));
}

TEST_F(PatternViewTest, SettingNeedsFourDotsTwiceAlike) {
    store().setGestureLockOpen(true);
    show(0);
    std::vector<std::vector<long>> confirmed;
    // Called only after a second drawing matches the first. The test collects the patterns it
    // receives to prove that a single confirmation arrives, and only for the matching pair.
    view_->blockGes = [&](bool ok, const Array& p) {
        EXPECT_TRUE(ok);
        confirmed.push_back(numbers(p));
    };
    drawDots(*view_, {1, 2, 3, 6});
    EXPECT_EQ(view_->setTimes(), 1);
    EXPECT_FALSE(view_->resetBtn()->isHidden());
    EXPECT_EQ(message(), "Draw the pattern again");
    afterResetDelay();
    EXPECT_EQ(message(), "");
    // Three dots: the message, and the first drawing is dropped.
    drawDots(*view_, {1, 2, 3});
    EXPECT_EQ(message(), "Connect at least 4 dots");
    EXPECT_EQ(view_->setTimes(), 0);
    afterResetDelay();
    drawDots(*view_, {1, 2, 3, 6});  // a first drawing again
    afterResetDelay();
    // The same dots in reverse order count as a different pattern, because order is compared, not
    // just the set of dots.
    drawDots(*view_, {6, 3, 2, 1});
    EXPECT_EQ(message(), "The patterns differ. Draw it again");
    // The view blocks touches while a mismatch message shows, until the reset delay has passed.
    EXPECT_FALSE(view_->isUserInteractionEnabled());
    afterResetDelay();
    EXPECT_TRUE(confirmed.empty());
    drawDots(*view_, {1, 2, 3, 6});  // compared with the same first drawing
    EXPECT_EQ(confirmed, (std::vector<std::vector<long>>{{1, 2, 3, 6}}));
    EXPECT_TRUE(store().isSetTouchIDAndGestureInFirstLogin());
}

TEST_F(PatternViewTest, WrongDrawingsCountDownAndTheFifthLocksOut) {
    store().setGestureLockOpen(true);
    store().setIsSetFingerVerification(true);
    // The framework passcode and the finger flag are set up front so that the lockout can be seen
    // clearing both.
    ASSERT_TRUE(veskit::QZAppUtil::setAppLockPasscode(std::string("1236")));
    show(1);
    view_->setArrPassword(pattern({1, 2, 3, 6}));
    int right = 0;
    view_->blockRightAns = [&] { ++right; };
    auto toLogin = count("notigicationPushToLogin");
    // Five attempts in all. The first four wrong drawings report 4, 3, 2 and 1 left, using the
    // singular for the last.
    for (int left : {4, 3, 2, 1}) {
        drawDots(*view_, {1, 2, 3, 5});
        EXPECT_EQ(message(), "Wrong pattern: " + std::to_string(left) + (left == 1 ? " attempt left" : " attempts left"));
        EXPECT_FALSE(view_->isUserInteractionEnabled());
        afterResetDelay();
    }
    // The fifth wrong drawing is only three dots. It still counts as wrong, rather than being
    // refused for being too short.
    drawDots(*view_, {4, 5, 6});  // the fifth
    EXPECT_EQ(right, 0);
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_FALSE(store().clientPassword());
    EXPECT_FALSE(store().isSetFingerVerification());
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_FALSE(veskit::QZAppUtil::appLockPasscode());  // the framework's copy is gone
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    // The lockout alert's message is compared as a fixed literal.
    EXPECT_EQ(alert->message(), std::optional<std::string>("尝试次数已达上限，请验证登录密码"));
    // The wrong count stays at 5 until the alert's OK is tapped. Then it resets to 0 and the login
    // notification is posted once.
    EXPECT_EQ(store().gesWrongTimes(), 5);
    ASSERT_TRUE(test::uitest::tapText("OK"));
    test::uitest::advance(1.0);
    EXPECT_EQ(store().gesWrongTimes(), 0);
    EXPECT_EQ(*toLogin, 1);
}

TEST_F(PatternViewTest, ACountLeftAtFiveLocksOutOnTheNextWrongDrawing) {
    store().setGestureLockOpen(true);
    // A stored count of 5 locks out on the very next wrong drawing, with no further countdown.
    store().setGesWrongTimes(5);
    show(1);
    view_->setArrPassword(pattern({1, 2, 3, 6}));
    drawDots(*view_, {7, 8, 9, 6});
    EXPECT_FALSE(store().gestureLockOpen());
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController()));
}

TEST_F(PatternViewTest, ARightDrawingAnswersAndEmptyOrOutsideTouchesCountNothing) {
    store().setGestureLockOpen(true);
    show(2);
    view_->setArrPassword(pattern({1, 5, 9, 8}));
    int right = 0;
    view_->blockRightAns = [&] { ++right; };
    // A stroke that never touches a dot joins nothing and must not raise the wrong count.
    stroke({{5, 5}, {10, 400}});  // outside the grid
    EXPECT_EQ(store().gesWrongTimes(), 0);
    drawDots(*view_, {1, 5, 9, 8});
    EXPECT_EQ(right, 1);
}

TEST_F(PatternViewTest, StoredPatternsThatCannotBeDrawnNeverMatch) {
    store().setGestureLockOpen(true);
    // The stored patterns tried hold a dot 0, a dot 10, a repeated dot, string values instead of
    // numbers, and nothing at all. None can ever be drawn.
    const Array bad[] = {pattern({0, 1, 2, 3}), pattern({1, 2, 3, 10}), pattern({1, 2, 2, 3}),
                         Array{Value("1"), Value("2"), Value("3"), Value("6")}, Array{}};
    for (const auto& stored : bad) {
        store().setGesWrongTimes(0);
        show(1);
        view_->setArrPassword(stored);
        int right = 0;
        view_->blockRightAns = [&] { ++right; };
        drawDots(*view_, {1, 2, 3, 6});
        EXPECT_EQ(right, 0);
        // Each round starts from a count of 0, so a count of exactly 1 shows each bad stored
        // pattern was treated as one wrong drawing.
        EXPECT_EQ(store().gesWrongTimes(), 1);
        // Dropping the window discards this round's view before show() hosts a new one.
        window_.reset();
    }
}

TEST_F(PatternViewTest, ASecondFingerIsIgnored) {
    store().setGestureLockOpen(true);
    show(6);
    auto first = window_->touchBegan(centreOf(*view_, 1));
    ASSERT_TRUE(first);
    auto second = window_->touchBegan(centreOf(*view_, 9));
    // The window may refuse a second touch and return null, so the second finger's moves are only
    // sent if it was accepted.
    if (second) {
        window_->touchMoved(second, centreOf(*view_, 8));
        window_->touchEnded(second);
    }
    window_->touchMoved(first, centreOf(*view_, 2));
    // Only the first finger's movement joins dots: 1 then 2. Dots 9 and 8, touched by the second
    // finger, are ignored.
    EXPECT_EQ(numbers(view_->arrTemp()), (std::vector<long>{1, 2}));
    window_->touchEnded(first);
}

TEST_F(PatternViewTest, TheTouchIDButtonShowsOnlyBesideTheGrid) {
    show(1);
    EXPECT_TRUE(view_->touchIDBtn()->isHidden());
    view_->setIsTouchIDButton(true);
    EXPECT_FALSE(view_->touchIDBtn()->isHidden());
    // The finger view replaces the grid. The Touch ID button hides along with the grid, even
    // though it was asked to show.
    view_->setIsShowFingerView(true);
    EXPECT_TRUE(view_->touchIDBtn()->isHidden());
    EXPECT_TRUE(view_->viewGestureArea()->isHidden());
    EXPECT_FALSE(view_->fingerView()->isHidden());
    // The forget button keeps the same title whether or not the finger view is shown.
    EXPECT_EQ(view_->forgetPasswordBtn()->currentTitle(), "验证登录密码");
    view_->setIsShowFingerView(false);
    EXPECT_EQ(view_->forgetPasswordBtn()->currentTitle(), "验证登录密码");
    EXPECT_FALSE(view_->viewGestureArea()->isHidden());
}

TEST_F(PatternViewTest, TheReturnButtonSitsLowerOnATallScreen) {
    // On an 812-point-tall screen the return button's top is 50, against 30 on the default screen
    // checked earlier.
    ui::Screen::main().setSize({375, 812});
    show(0);
    EXPECT_EQ(view_->returnBtn()->frame().minY(), 50);
}

TEST_F(PatternViewTest, ThePreviewColoursTheDotsAPatternUses) {
    QZGUResultView preview({0, 0, 60, 60});
    ASSERT_EQ(preview.subviews().size(), 9u);
    // A 60-point preview places its nine dots at quarter steps: centres 15, 30 and 45 on each
    // axis.
    EXPECT_EQ(preview.subviews()[0]->center(), (ui::Point{15, 15}));
    EXPECT_EQ(preview.subviews()[4]->center(), (ui::Point{30, 30}));
    EXPECT_EQ(preview.subviews()[8]->center(), (ui::Point{45, 45}));
    const auto blue = ui::Color::rgb(78, 161, 255), idle = ui::Color::rgb(213, 219, 232);
    preview.setArrResult(pattern({9, 5, 1}));
    // Dots 9, 5 and 1 are subviews 8, 4 and 0, which are the indices with i % 4 == 0 below 9. Only
    // these are blue.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*preview.subviews()[i]->backgroundColor(), i % 4 == 0 ? blue : idle) << i;
    // An empty pattern turns every dot back to idle.
    preview.setArrResult({});
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*preview.subviews()[i]->backgroundColor(), idle) << i;
}

TEST_F(PatternViewTest, TheDrawingShowsRingsDiscsAndTheLineBetweenJoinedDots) {
    store().setGestureLockOpen(true);
    show(6);
    drawDots(*view_, {1, 2, 3, 6, 9});
    const auto file = foundation::sandbox::root() / "pattern.png";
    ASSERT_TRUE(ui::renderToPng(*window_, file));
    auto shot = ui::readPng(file);
    ASSERT_TRUE(shot);
    // The same colour as the rgb(78, 161, 255) used for selected dots elsewhere, written as a
    // packed pixel value.
    const std::uint32_t blue = 0xFF4EA1FF;
    auto at = [&](ui::Point p) { return shot->at(int(p.x), int(p.y)); };
    const auto c1 = centreOf(*view_, 1), c2 = centreOf(*view_, 2), c7 = centreOf(*view_, 7);
    EXPECT_EQ(at(c1), blue);                                   // the disc of a joined dot
    // Half a point past the midpoint keeps the sample on a whole pixel inside the line between
    // dots 1 and 2.
    EXPECT_EQ(at({(c1.x + c2.x) / 2 + 0.5, c1.y}), blue);      // the line between dots 1 and 2
    EXPECT_NE(at(c7), blue);                                   // dot 7 is not joined
    // 29 points from the centre of a 60-point dot falls just inside its edge, where the ring is
    // drawn even on an unjoined dot.
    EXPECT_EQ(at({c7.x + 29, c7.y}), blue);                    // its ring
    // The midpoint of dots 1 and 7 is the centre of dot 4, which is not joined. No disc or line
    // may be drawn there.
    EXPECT_NE(at({(c1.x + c7.x) / 2, (c1.y + c7.y) / 2}), blue);  // no line down the left
}

}  // namespace

namespace {

using namespace gesturetest;

class FingerPanelTest : public GestureTest {};

TEST_F(FingerPanelTest, ThePanelShowsTheImageAboveItsTitle) {
    store().setUnlockMarkStatus(1);
    auto view = QZGULoginGestureCodeView::create();
    host(view);
    view->setIsShowFingerView(true);
    test::uitest::settle();
    window_->layoutIfNeeded();
    auto panel = view->fingerPanelBtn();
    ASSERT_TRUE(panel->imageView()->image());
    // Both frames are converted into the panel's coordinates so that the image and title positions
    // can be compared directly.
    const auto image = panel->imageView()->convertRectTo(panel->imageView()->bounds(), panel.get());
    const auto title = panel->titleLabel()->convertRectTo(panel->titleLabel()->bounds(), panel.get());
    EXPECT_LE(image.maxY(), title.minY());
    EXPECT_NEAR(image.midX(), panel->bounds().midX(), 1);
    EXPECT_NEAR(title.midX(), panel->bounds().midX(), 1);
}

}  // namespace
