// The application's HUD and its class helpers, and the helpers over the
// platform's progress overlay, on the manual clock.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace uit = test::uitest;

namespace {

// Fixture for the HUD tests. keyWindow sets the main screen to 375 points wide and the given
// height, then makes a new window key and visible. The helpers under test are expected to put
// their boxes on that key window, so tests that look for a box on screen call it first.
class ProgressHUDTest : public test::LumenhallTest {
protected:
    // A key window filling a screen of the height.
    std::shared_ptr<ui::Window> keyWindow(double screenHeight = 667) {
        // The screen is sized before the window is made, and the tests expect the window to cover
        // it. The centres they check follow from this: x is 187.5 (half of 375) and y is half the
        // height passed in.
        ui::Screen::main().setSize({375, screenHeight});
        auto window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        return window;
    }
};

// Looks only at direct subviews, in subview order, keeping those the cast accepts (subclasses of T
// included). A HUD's own labels or images nested deeper are not collected when called on a window.
template <class T>
std::vector<std::shared_ptr<T>> childrenOf(const std::shared_ptr<ui::View>& view) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& c : view->subviews())
        if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
    return out;
}

// Counts calls to hudWasHidden. MinimumShowTimeDelaysTheHide expects exactly one call after a
// single hide.
struct HiddenRecorder : ProgressHUDDelegate {
    int hidden = 0;
    void hudWasHidden(ProgressHUD&) override { ++hidden; }
};

TEST_F(ProgressHUDTest, DisplayHudErrorSitsInTheMiddleOnlyOnScreens451To667PointsHigh) {
    const struct {
        double height;
        // Added to half the screen height to give the expected centre y. For example, 736 points
        // gives 368 + 70 = 438, and 480 gives 240 + 0.
        double below;
    } cases[] = {{320, 70}, {375, 70}, {450, 70}, {451, 0}, {480, 0}, {568, 0},
                 {667, 0},  {668, 70}, {736, 70}, {812, 70}, {1024, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // A fresh window per case, so the one HUD looked for is this case's notice.
        auto window = keyWindow(c.height);
        ProgressHUD::displayHudError("网络不可用");
        auto huds = childrenOf<ProgressHUD>(window);
        ASSERT_EQ(huds.size(), 1u);
        auto hud = huds.front();
        // The label below sits 5 points in from each side of this box: 260 - 2 × 5 = 250 wide and
        // 50 - 2 × 5 = 40 high.
        EXPECT_EQ(hud->frame().size, (ui::Size{260, 50}));
        EXPECT_EQ(hud->center(), (ui::Point{187.5, c.height / 2 + c.below}));
        // Text only: no indicator, no labelText; the message in its own 250 x 40 label.
        EXPECT_EQ(hud->mode(), ProgressHUD::ModeCustomView);
        EXPECT_EQ(hud->indicator(), nullptr);
        EXPECT_FALSE(hud->labelText());
        auto labels = childrenOf<ui::Label>(hud);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), "网络不可用");
        EXPECT_EQ(labels[0]->frame(), (ui::Rect{5, 5, 250, 40}));
        EXPECT_EQ(labels[0]->numberOfLines(), 0);
        EXPECT_EQ(labels[0]->font(), ui::Font::systemFont(14));
        // Hides this case's window before the next case makes its own key window.
        window->setHidden(true);
    }
}

TEST_F(ProgressHUDTest, DisplayHudErrorHidesAfterTwoAndAHalfSecondsAndFadesOut) {
    auto window = keyWindow(667);
    ProgressHUD::displayHudError("failed");
    auto hud = childrenOf<ProgressHUD>(window).at(0);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_TRUE(hud->useAnimation());

    // Just short of the 2.5 s delay, so the notice is still fully opaque.
    uit::advance(2.49);
    EXPECT_EQ(hud->alpha(), 1);
    uit::advance(0.01);  // the hide starts: fading towards 0.02 over 0.3 s
    EXPECT_NEAR(hud->alpha(), 0.02, 1e-9);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_FALSE(hud->isFinished());
    // The 0.3 s fade ends 2.8 s after the notice was shown. Only then is the HUD finished and
    // taken off the window.
    uit::advance(0.3);
    EXPECT_TRUE(hud->isFinished());
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_EQ(hud->superview(), nullptr);
}

// Boxes of both families on the window, in order.
std::vector<std::shared_ptr<ui::View>> boxesOn(const std::shared_ptr<ui::View>& window) {
    std::vector<std::shared_ptr<ui::View>> out;
    for (const auto& c : window->subviews())
        if (std::dynamic_pointer_cast<ProgressHUD>(c) || std::dynamic_pointer_cast<ui::ProgressOverlay>(c)) out.push_back(c);
    return out;
}

// The extent of the dark pixels (a box) in the screen's picture at scale 1, as a rectangle in points.
ui::Rect darkExtent() {
    std::string why;
    auto shot = ui::decodePng(ui::renderScreenPngData(1, why));
    if (!shot) return {};
    int x0 = shot->width, y0 = shot->height, x1 = -1, y1 = -1;
    for (int y = 20; y < shot->height; ++y)  // below the status bar
        for (int x = 0; x < shot->width; ++x)
            if (((shot->at(x, y) >> 8) & 0xFF) < 100) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // x1 still -1 means no pixel passed the test. Otherwise the extent is inclusive: dark columns
    // 105 to 269 give a width of 165.
    return x1 < 0 ? ui::Rect{} : ui::Rect{double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

TEST_F(ProgressHUDTest, ANewerMessageTakesThePlaceOfTheOneShown) {
    using Show = void (*)(const std::string&);
    // Captureless lambdas convert to plain function pointers, so every way of showing a message
    // fits the one Show type in the table.
    const Show hud = [](const std::string& m) { ProgressHUD::displayHudError(m); };
    // Passing an offset, even 0, selects the label-text notice: a 165 × 105 box with a 2 s delay,
    // as the offset test below also shows.
    const Show hudWithText = [](const std::string& m) { ProgressHUD::displayHudError(m, 0); };
    const Show busyGoing = [](const std::string& m) {
        // Hiding right after showing leaves this busy box mid-fade when the second message
        // arrives.
        ProgressHUD::showHUDText(m, 0, true);
        ProgressHUD::hideHUDanimated(true);  // its request ended: fading out
    };
    const Show overlay = [](const std::string& m) { qzoverlay::displayHudError(m); };
    // Ignores the message. It only leaves an overlay fading out over a freshly set root view
    // controller.
    const Show busyScreen = [](const std::string&) {
        auto screen = std::make_shared<ui::ViewController>();
        ui::Window::keyWindow()->setRootViewController(screen);
        qzoverlay::showOverlay(*screen);  // over the screen's whole view, its box in the middle
        qzoverlay::hideOverlays(*screen);
    };
    const struct {
        const char* name;
        Show first, second;
        double hidesAfter;  // the second's own delay, then its fade
    } cases[] = {
        {"notice, notice", hud, hud, 2.5},
        {"notice, notice with its text as title", hud, hudWithText, 2},
        {"notice, overlay notice", hud, overlay, 1},
        {"overlay notice, notice", overlay, hud, 2.5},
        {"busy box fading out, notice", busyGoing, hud, 2.5},
        {"busy overlay over a screen fading out, notice", busyScreen, hud, 2.5},
    };
    // Each case draws the screen twice: with both messages, and with the second message alone on a
    // new window. The two dark extents must match, so the first box leaves no trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = keyWindow(667);
        // A white background makes the box the only dark area darkExtent can find.
        window->setBackgroundColor(ui::Color::white());
        c.first("The network is not available");
        // The first box has been up a tenth of a second, well within any of its delays, when it is
        // replaced.
        uit::advance(0.1);
        c.second("Cannot connect to the server");
        auto boxes = boxesOn(window);
        ASSERT_EQ(boxes.size(), 1u);
        // At full alpha straight away: the newer box takes the old one's place without fading in.
        EXPECT_EQ(boxes[0]->alpha(), 1);
        uit::settle();
        EXPECT_EQ(uit::findByText("The network is not available"), nullptr);
        EXPECT_NE(uit::findByText("Cannot connect to the server"), nullptr);
        // The picture: one box, the one the later message shows alone.
        const auto both = darkExtent();
        EXPECT_GT(both.width(), 0);
        // It goes on its own clock.
        uit::advance(c.hidesAfter + 0.31);
        // Nothing of either message is left, so the replaced box did not linger on its own timer.
        EXPECT_TRUE(boxesOn(window).empty());
        window->setHidden(true);

        auto alone = keyWindow(667);
        alone->setBackgroundColor(ui::Color::white());
        c.second("Cannot connect to the server");
        uit::settle();
        EXPECT_EQ(darkExtent(), both);
        // Clears both families at once, without animation, so no box carries over into the next
        // case.
        ProgressHUD::hideHUDanimated(false);
        qzoverlay::hideHUDanimated(false);
        alone->setHidden(true);
    }

    // Shown at once in the place of a box in sight (no fade in), with a fade where none was.
    auto window = keyWindow(667);
    ProgressHUD::displayHudError("first");
    ProgressHUD::displayHudError("second");
    // The second notice replaces one already in sight, so it is shown without a fade in.
    EXPECT_FALSE(childrenOf<ProgressHUD>(window).at(0)->useAnimation());

    // A message elsewhere leaves the one shown alone.
    ProgressHUD::displayHudError("lower", 200);
    // Offset by 200 points, this notice does not replace the centred one. The window now holds two
    // HUDs, and the newer one fades in.
    EXPECT_EQ(childrenOf<ProgressHUD>(window).size(), 2u);
    EXPECT_TRUE(childrenOf<ProgressHUD>(window).at(1)->useAnimation());

    // A busy box whose request is still under way stays under the message.
    auto busy = ProgressHUD::showHUDText("busy", 0, false);
    ProgressHUD::displayHudError("now");
    EXPECT_EQ(busy->superview(), window);
    EXPECT_EQ(busy->alpha(), 1);
}

TEST_F(ProgressHUDTest, AToastIsADarkBoxWithLightTextUntilItGoes) {
    auto window = keyWindow(667);
    window->setBackgroundColor(ui::Color::white());
    qzoverlay::displayHudError("Wallpaper set");
    auto overlay = childrenOf<ui::ProgressOverlay>(window).at(0);
    uit::settle();
    // Both rectangles are converted out of the overlay (to nullptr) so they can be compared with
    // pixels of the screen picture.
    const auto box = overlay->convertRectTo(overlay->boxFrame(), nullptr);
    const auto text = overlay->detailsLabel()->convertRectTo(overlay->detailsLabel()->bounds(), nullptr);
    // Measured at each moment until it has gone: the shown box, and as its fade out begins.
    for (double wait : {0.0, 0.5, 0.5}) {
        SCOPED_TRACE(wait);
        uit::advance(wait);
        std::string why;
        auto shot = ui::decodePng(ui::renderScreenPngData(1, why));
        ASSERT_TRUE(shot);
        auto luma = [&](double x, double y) { return (shot->at(int(x), int(y)) >> 8) & 0xFF; };
        EXPECT_LT(luma(box.minX() + 12, box.midY()), 80u);  // the box, beside the text
        int light = 0;
        for (int y = int(text.minY()); y < int(text.maxY()); ++y)
            for (int x = int(text.minX()); x < int(text.maxX()); ++x) light += luma(x, y) > 200 ? 1 : 0;
        EXPECT_GT(light, 20);
        const auto dark = darkExtent();
        // Within a point on every side, allowing for edge pixels that fall either side of the
        // threshold.
        EXPECT_NEAR(dark.minX(), box.minX(), 1);
        EXPECT_NEAR(dark.maxX(), box.maxX(), 1);
        EXPECT_NEAR(dark.minY(), box.minY(), 1);
        EXPECT_NEAR(dark.maxY(), box.maxY(), 1);
    }
    // 1.3 s in all, one second plus the fade: the overlay is gone and nothing dark remains.
    uit::advance(0.3);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(darkExtent(), ui::Rect{});
}

TEST_F(ProgressHUDTest, NoticesWithOffsetOrInAViewUseLabelTextAndTheirOwnDelays) {
    auto window = keyWindow(667);
    auto panel = std::make_shared<ui::View>(ui::Rect{0, 100, 375, 400});
    window->addSubview(panel);

    ProgressHUD::displayHudError("offset", -150);  // above the other, so both stand
    auto onWindow = childrenOf<ProgressHUD>(window).at(0);
    // A notice with an offset uses the label-text layout. The box is 165 × 105 rather than the 260
    // × 50 of the plain notice.
    EXPECT_EQ(onWindow->frame().size, (ui::Size{165, 105}));
    // 333.5 is half of the 667-point screen.
    EXPECT_EQ(onWindow->center(), (ui::Point{187.5, 333.5 - 150}));
    EXPECT_EQ(onWindow->labelText(), "offset");
    EXPECT_EQ(onWindow->labelFont(), ui::Font::systemFont(14));
    EXPECT_EQ(onWindow->indicator(), nullptr);

    ProgressHUD::displayHudError("in view", panel);
    auto inPanel = childrenOf<ProgressHUD>(panel).at(0);
    EXPECT_EQ(inPanel->center(), (ui::Point{187.5, 333.5}));  // the key window's centre point, as given
    EXPECT_EQ(inPanel->labelText(), "in view");

    uit::advance(1.3);  // 1 s, then the fade
    EXPECT_TRUE(childrenOf<ProgressHUD>(panel).empty());
    EXPECT_EQ(onWindow->superview(), window);
    // 2.3 s in all: the window's notice waits 2 s, then fades for 0.3 s.
    uit::advance(1.0);  // 2 s, then the fade
    EXPECT_TRUE(childrenOf<ProgressHUD>(window).empty());
}

TEST_F(ProgressHUDTest, ShortTextNarrowsTheBoxAndLongTextWrapsOverThreeLines) {
    auto window = keyWindow(667);
    ProgressHUD::displayHudError("好的", 0);
    auto shortHud = childrenOf<ProgressHUD>(window).back();
    shortHud->layoutIfNeeded();
    // The drawn box narrows to 145 for short text, while the view keeps its 165 width. The box
    // therefore starts (165 - 145) / 2 = 10 points in.
    EXPECT_EQ(shortHud->width(), 145);
    EXPECT_EQ(shortHud->frame().width(), 165);
    const double th = ui::TextMeasure::measure("好的", ui::Font::systemFont(14), 0, 1).height;
    // The single-line label spans the whole view and is centred vertically in the 105-point
    // height.
    EXPECT_EQ(shortHud->label()->frame(), (ui::Rect{0, (105 - th) / 2, 165, th}));
    EXPECT_EQ(shortHud->label()->superview(), shortHud);
    // The drawn box is the narrow one, centred in the wider view.
    auto bitmap = ui::decodePng(ui::renderToPngData(*shortHud, 1));
    ASSERT_TRUE(bitmap);
    // Column 5 lies left of the box's 10-point inset, so it is fully transparent.
    EXPECT_EQ(bitmap->at(5, 52) >> 24, 0u);
    EXPECT_EQ(bitmap->at(30, 52), 0xCC000000u);  // black at the opacity 0.8

    const std::string text = "The server could not be reached just now";
    ProgressHUD::displayHudError(text, 0);
    auto longHud = childrenOf<ProgressHUD>(window).back();
    longHud->layoutIfNeeded();
    const double lh = ui::TextMeasure::measure(text, ui::Font::systemFont(14), 0, 1).height;
    EXPECT_EQ(longHud->width(), 165);
    EXPECT_EQ(longHud->label()->numberOfLines(), 0);
    // Five-point insets give 165 - 10 = 155 wide. Three lines are centred: with lh 17, y is (105 -
    // 17) / 2 - 17 = 27 and the label spans 27 to 78, centred on 52.5.
    EXPECT_EQ(longHud->label()->frame(), (ui::Rect{5, (105 - lh) / 2 - lh, 155, 3 * lh}));
    EXPECT_EQ(longHud->label()->textColor(), ui::Color::white());
}

TEST_F(ProgressHUDTest, BusyImagesTurnAndStayUntilHidden) {
    auto window = keyWindow(667);
    auto hud = ProgressHUD::showHUDText("loading", true);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_EQ(hud->frame().size, (ui::Size{80, 80}));
    EXPECT_EQ(hud->center(), window->center());
    EXPECT_EQ(hud->opacity(), 0);
    EXPECT_EQ(hud->indicator(), nullptr);
    auto images = childrenOf<ui::ImageView>(hud);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(childrenOf<ui::Label>(hud).empty());  // the text is not shown
    for (const auto& image : images) EXPECT_EQ(image->frame(), (ui::Rect{0, 0, 80, 80}));
    ASSERT_NE(images[0]->image(), nullptr);
    EXPECT_EQ(images[0]->image()->name(), "yuan2");
    // The upper image turns a quarter every 0.25 s, 1000 times; the lower one stands still.
    EXPECT_TRUE(images[0]->layer()->animationKeys().empty());
    // The empty key is the one the spin is stored under. 1000 repeats of 0.25 s is 250 s, or 250
    // full turns at a quarter turn each.
    auto spin = images[1]->layer()->animationForKey("");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->keyPath, "transform");
    EXPECT_EQ(spin->duration, 0.25);
    EXPECT_EQ(spin->repeatCount, 1000);
    EXPECT_TRUE(spin->cumulative);
    EXPECT_EQ(std::any_cast<ui::AffineTransform>(spin->toValue), ui::AffineTransform::rotation(M_PI / 2));
    ASSERT_NE(images[1]->image(), nullptr);
    EXPECT_EQ(images[1]->image()->size(), (ui::Size{80, 80}));

    // Thirty seconds pass with no hide: a busy box has no delay of its own.
    uit::advance(30);
    EXPECT_EQ(hud->superview(), window);
    EXPECT_EQ(hud->alpha(), 1);

    // Returns true when it found a box to hide. After the 0.3 s fade has removed it, a second call
    // finds none and returns false.
    EXPECT_TRUE(ProgressHUD::hideHUDanimated(true));
    uit::advance(0.3);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_FALSE(ProgressHUD::hideHUDanimated(true));
}

TEST_F(ProgressHUDTest, EachFamilyHidesOnlyItsOwnBoxes) {
    auto window = keyWindow(667);
    auto hud = ProgressHUD::showHUDText("busy", 0, false);
    auto overlay = qzoverlay::showHUDText("busy", false);
    EXPECT_EQ(hud->labelText(), "busy");
    EXPECT_EQ(overlay->labelText(), "busy");
    EXPECT_EQ(overlay->frame().size, (ui::Size{80, 80}));
    EXPECT_EQ(overlay->center(), window->center());
    EXPECT_NE(std::dynamic_pointer_cast<ui::ActivityIndicatorView>(overlay->indicator()), nullptr);

    // Hides only the ProgressHUD, at once because animation is off. The overlay stays untouched at
    // full alpha.
    EXPECT_TRUE(ProgressHUD::hideHUDanimated(false));
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_FALSE(ProgressHUD::hideHUDanimated(false));

    auto again = ProgressHUD::showHUDText("again", 0, false);
    // The overlay family's hide leaves the newer ProgressHUD on the window.
    EXPECT_TRUE(qzoverlay::hideHUDanimated(true));
    uit::advance(0.3);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(again->superview(), window);
    EXPECT_FALSE(qzoverlay::hideHUDanimated(true));
}

TEST_F(ProgressHUDTest, OverlayNoticeIsTextOnlyAndHidesAfterOneSecond) {
    auto window = keyWindow(667);
    qzoverlay::displayHudError("saved");
    auto overlays = childrenOf<ui::ProgressOverlay>(window);
    ASSERT_EQ(overlays.size(), 1u);
    auto overlay = overlays[0];
    EXPECT_EQ(overlay->frame().size, (ui::Size{165, 105}));
    EXPECT_EQ(overlay->center(), window->center());
    EXPECT_EQ(overlay->detailsLabelText(), "saved");
    EXPECT_EQ(overlay->indicator(), nullptr);
    EXPECT_FALSE(ProgressHUD::hideHUDanimated(false));  // not a ProgressHUD
    // The overlay notice is held 1 s and faded for 0.3 s. At 1.29 s it is still on the window; at
    // 1.3 s it is gone.
    uit::advance(1.29);
    EXPECT_EQ(overlay->superview(), window);
    uit::advance(0.01);
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(ProgressHUDTest, WithoutKeyWindowTheHelpersFindNothing) {
    ProgressHUD::displayHudError("nobody sees this");
    // With no key window the busy box is still made, but it has no superview to sit in.
    auto hud = ProgressHUD::showHUDText("x", 0, false);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_FALSE(ProgressHUD::hideHUDanimated(false));
    EXPECT_FALSE(qzoverlay::hideHUDanimated(false));
    // Runs past the longest notice delay and fade, so any timer the notice set fires with no
    // window present.
    uit::advance(3);
}

TEST_F(ProgressHUDTest, MinimumShowTimeDelaysTheHide) {
    auto window = keyWindow();
    auto hud = ProgressHUD::initWithView(window);
    ASSERT_NE(hud, nullptr);
    window->addSubview(hud);
    auto recorder = std::make_shared<HiddenRecorder>();
    hud->setDelegate(recorder);
    hud->setMinShowTime(1);
    hud->show(false);
    uit::advance(0.2);
    // The hide is asked for 0.2 s after the show, inside the 1 s minimum. It waits the remaining
    // 0.8 s.
    hud->hide(false);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_NE(hud->minShowTimer(), nullptr);
    // At 0.99 s from the show the HUD is still opaque. At 1.0 s it hides and the delegate is told
    // once.
    uit::advance(0.79);
    EXPECT_EQ(hud->alpha(), 1);
    uit::advance(0.01);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_TRUE(hud->isFinished());
    EXPECT_EQ(recorder->hidden, 1);
    EXPECT_EQ(hud->superview(), window);  // no removal asked: it stays, invisible
}

TEST_F(ProgressHUDTest, ZoomGrowsInAndShrinksOut) {
    auto hud = std::make_shared<ProgressHUD>(ui::Rect{0, 0, 100, 100});
    hud->setAnimationType(ProgressHUD::AnimationZoom);
    // Clears the record so the count below holds only the show's animation.
    ui::View::resetAnimationHistory();
    hud->show(true);
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_TRUE(hud->transform().isIdentity());  // from 1.5 times back to the plain size
    ASSERT_EQ(ui::View::animationHistory().size(), 1u);
    EXPECT_EQ(ui::View::animationHistory()[0].duration, 0.3);
    hud->hide(true);
    // The hide sets the shrunken transform and the near-zero alpha at once, while the 0.3 s fade
    // runs on the clock.
    EXPECT_EQ(hud->transform(), ui::AffineTransform::scale(0.5, 0.5));
    EXPECT_NEAR(hud->alpha(), 0.02, 1e-9);
    uit::advance(0.3);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_TRUE(hud->isFinished());
}

TEST_F(ProgressHUDTest, GraceTimeShowsOnlyATaskThatStillRuns) {
    auto window = keyWindow();

    // A task that ends within the grace time is never shown.
    auto quick = ProgressHUD::initWithView(window);
    window->addSubview(quick);
    quick->setGraceTime(0.5);
    quick->showWhileExecuting([] {}, false);
    // The task runs off the manual clock, so waiting for it to end does not move time. It ends
    // before the 0.5 s grace passes, and the HUD never shows.
    ASSERT_TRUE(runUntil([&] { return !quick->taskInProgress(); }));
    EXPECT_EQ(quick->alpha(), 0);
    uit::advance(0.5);
    EXPECT_EQ(quick->alpha(), 0);
    EXPECT_FALSE(quick->showStarted());

    // A longer task shows after the grace time and stays up for the minimum time.
    auto hud = ProgressHUD::initWithView(window);
    window->addSubview(hud);
    hud->setGraceTime(0.5);
    hud->setMinShowTime(1);
    std::promise<void> release;
    auto released = release.get_future().share();
    // The task holds a copy of the shared future, so it blocks until release is set below, keeping
    // the task running past the grace time.
    hud->showWhileExecuting([released] { released.wait(); }, false);
    uit::advance(0.49);
    EXPECT_EQ(hud->alpha(), 0);
    uit::advance(0.01);
    // Shown exactly when the 0.5 s grace time runs out.
    EXPECT_EQ(hud->alpha(), 1);
    release.set_value();
    ASSERT_TRUE(runUntil([&] { return !hud->taskInProgress(); }));
    // The clock still stands at 0.5 s when the task ends, so the full 1 s minimum is still owed.
    EXPECT_EQ(hud->alpha(), 1);  // shown for 0 s so far
    uit::advance(0.99);
    EXPECT_EQ(hud->alpha(), 1);
    uit::advance(0.01);
    EXPECT_EQ(hud->alpha(), 0);
    EXPECT_TRUE(hud->isFinished());
}

TEST_F(ProgressHUDTest, ModeChoosesTheIndicatorAndProgressReachesTheRoundView) {
    auto hud = std::make_shared<ProgressHUD>(ui::Rect{0, 0, 200, 200});
    EXPECT_EQ(hud->indicator(), nullptr);  // fresh: no indicator until a mode is set
    hud->setMode(ProgressHUD::ModeIndeterminate);
    auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(hud->indicator());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());

    hud->setMode(ProgressHUD::ModeCustomView);
    EXPECT_EQ(hud->indicator(), nullptr);
    EXPECT_EQ(spinner->superview(), nullptr);

    hud->setMode(ProgressHUD::ModeDeterminate);
    auto round = std::dynamic_pointer_cast<RoundProgressView>(hud->indicator());
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->frame().size, (ui::Size{37, 37}));
    // Setting the same mode again keeps the existing round view rather than making a new one.
    hud->setMode(ProgressHUD::ModeDeterminate);  // the same mode: nothing changes
    EXPECT_EQ(hud->indicator(), round);

    // Set from another thread, the progress and label reach the views only after settling on the
    // main thread.
    std::thread([hud] {
        hud->setProgress(0.25f);
        hud->setLabelText("Loading");
    }).join();
    EXPECT_EQ(round->progress(), 0);  // handed to the main thread
    uit::settle();
    EXPECT_EQ(round->progress(), 0.25f);
    EXPECT_EQ(hud->labelText(), "Loading");

    // The indicator moves up to make room for the label below it.
    hud->layoutIfNeeded();
    const double th = ui::TextMeasure::measure("Loading", ui::Font::boldSystemFont(16), 0, 1).height;
    // With a 200-point view, floor((200 - 37) / 2) is 81. If th is 19, floor(19 / 2 + 5) is 14, so
    // y is 67 and the label's y is floor(67 + 47) = 114.
    const double y = std::floor((200 - 37) / 2.0) - std::floor(th / 2 + 5);
    EXPECT_EQ(round->frame(), (ui::Rect{81, y, 37, 37}));
    EXPECT_EQ(hud->label()->frame(), (ui::Rect{0, std::floor(y + 37 + 10), 200, th}));
}

TEST_F(ProgressHUDTest, RoundProgressDrawsASectorFromTheTopClockwise) {
    auto round = RoundProgressView::initWithDefaultSize();
    round->setProgress(0.5f);
    auto bitmap = ui::decodePng(ui::renderToPngData(*round, 1));
    ASSERT_TRUE(bitmap);
    auto alpha = [&](int x, int y) { return bitmap->at(x, y) >> 24; };
    // At half progress the sector covers the right half. Column 26 lies right of the view's centre
    // and column 10 lies left of it.
    EXPECT_GT(alpha(26, 18), 0xF0u);  // right half: the white sector
    EXPECT_LT(alpha(10, 18), 0x40u);  // left half: the faint disc only
    EXPECT_GT(alpha(10, 18), 0u);
}

TEST_F(ProgressHUDTest, InitWithViewFollowsTheWindowAndRefusesNoView) {
    // A null view gives no HUD.
    EXPECT_EQ(ProgressHUD::initWithView(nullptr), nullptr);
    auto window = keyWindow();
    ui::Screen::main().setOrientation(ui::InterfaceOrientation::LandscapeRight);
    auto hud = ProgressHUD::initWithWindow(window);
    EXPECT_EQ(hud->frame(), window->bounds());
    // Landscape right maps to a quarter turn of +π/2.
    EXPECT_EQ(hud->rotationTransform(), ui::AffineTransform::rotation(M_PI / 2));
    window->addSubview(hud);
    ui::Screen::main().setOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // The HUD is expected to take up the new orientation on this notification, turning to -π/2 for
    // landscape left.
    foundation::NotificationCenter::defaultCenter().post(ProgressHUD::kDeviceOrientationDidChangeNotification);
    EXPECT_EQ(hud->rotationTransform(), ui::AffineTransform::rotation(-M_PI / 2));
}

TEST_F(ProgressHUDTest, BringHUDToFrontMovesTheLastHUDUp) {
    auto window = keyWindow();
    auto first = ProgressHUD::showHUDText("a", 0, false);
    auto second = ProgressHUD::showHUDText("b", 0, false);
    auto cover = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
    window->addSubview(cover);
    // The cover view was added after both HUDs. Only the later HUD is moved above it, to the end
    // of the window's subviews.
    ProgressHUD::bringHUDToFrontForView(window);
    EXPECT_EQ(window->subviews().back(), second);
}

}  // namespace
