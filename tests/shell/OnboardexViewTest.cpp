// The first-launch introduction: its pages on a phone and a tablet, page
// tracking and rotation, and the enter button that ends it.

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/onboard/OnboardexView.h"

namespace {

namespace uitest = test::uitest;

// Gathers each page's image name in page order, with an empty string for a page that has no image,
// so one expectation can compare the whole page list.
std::vector<std::string> imageNames(const OnboardexView& view) {
    std::vector<std::string> names;
    for (const auto& page : view.imageViews()) names.push_back(page->image() ? page->image()->name() : "");
    return names;
}

// Finds the view under root that shows the text and casts it to a label. The result is null when
// nothing matches or the match is not a label, which lets callers test it as a boolean.
std::shared_ptr<ui::Label> labelWithText(const std::shared_ptr<ui::View>& root, const std::string& text) {
    return std::dynamic_pointer_cast<ui::Label>(uitest::findByText(root, text));
}

class OnboardexViewTest : public test::LumenhallTest {
protected:
    // The introduction over a fresh application window.
    std::shared_ptr<OnboardexView> showIntroduction() {
        // The plain view controller's window becomes window_, so the tests can check that show()
        // put the introduction into it.
        window_ = uitest::showInWindow(std::make_shared<ui::ViewController>());
        // The view is built at the main screen's bounds, so a test must set the idiom, screen size
        // or orientation before calling this.
        auto view = OnboardexView::create(ui::Screen::main().bounds());
        view->show();
        uitest::settle();
        return view;
    }
    void rotate(ui::InterfaceOrientation orientation) {
        // The orientation changes first and the notification is posted after it, so whatever
        // handles the notification reads the new orientation.
        ui::Screen::main().setOrientation(orientation);
        foundation::NotificationCenter::defaultCenter().post(ui::Application::DidChangeStatusBarFrameNotification);
    }
    std::shared_ptr<ui::Window> window_;
};

TEST_F(OnboardexViewTest, PhonePagesSitSideBySideWithTheirSlogansAndTheEnterButtonLast) {
    auto view = showIntroduction();
    EXPECT_EQ(view->superview(), window_);
    EXPECT_EQ(view->frame(), window_->bounds());

    auto scroll = view->launchScrollView();
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->bounces());
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    // The width 750 is two pages of 375, and the height is the 667-point screen: the pages lie
    // side by side with no vertical scrolling.
    EXPECT_EQ(scroll->contentSize(), (ui::Size{750, 667}));
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexPortrait_ip_1", "OnboardexPortrait_ip_2"}));
    ASSERT_EQ(view->imageViews().size(), 2u);
    // Each page's x is its index times the screen width: page 0 at 0, page 1 at 375.
    EXPECT_EQ(view->imageViews()[0]->frame(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_EQ(view->imageViews()[1]->frame(), (ui::Rect{375, 0, 375, 667}));

    const auto first = view->imageViews()[0];
    const auto last = view->imageViews()[1];
    auto upper = labelWithText(first, OnboardexView::kUpperText);
    auto lower = labelWithText(first, OnboardexView::kLowerText);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->font().size, 25);
    EXPECT_EQ(lower->font().size, 13);
    EXPECT_DOUBLE_EQ(upper->frame().y(), 20 + 60);  // below the status bar's safe area
    EXPECT_DOUBLE_EQ(lower->frame().y(), upper->frame().maxY() + 20);
    // 187.5 is half of 375, so the upper slogan is centred on its page.
    EXPECT_DOUBLE_EQ(upper->center().x, 187.5);
    EXPECT_TRUE(labelWithText(last, OnboardexView::kLastUpperText));
    EXPECT_TRUE(labelWithText(last, OnboardexView::kLastLowerText));
    EXPECT_FALSE(labelWithText(last, OnboardexView::kUpperText));

    auto button = view->enterBtn();
    EXPECT_EQ(button->superview(), last);
    // The button is a subview of the last page's image view, so that view must take touches or the
    // button could never be tapped.
    EXPECT_TRUE(last->isUserInteractionEnabled());
    EXPECT_EQ(button->title(ui::ControlStateNormal), OnboardexView::kEnterTitle);
    EXPECT_EQ(button->titleLabel()->font().size, 15);
    // 67.5 is (375 − 240) / 2, which centres the 240-wide button. Its y, 667 − 140 − 48 = 479,
    // leaves its bottom edge 140 above the bottom of the screen.
    EXPECT_EQ(button->frame(), (ui::Rect{67.5, 667 - 140 - 48, 240, 48}));

    // Turning a phone changes nothing visible: both lists are the same.
    rotate(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexPortrait_ip_1", "OnboardexPortrait_ip_2"}));
}

TEST_F(OnboardexViewTest, PageTrackingRoundsHalvesUpAndHoldsThePageDuringARotation) {
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    ui::Screen::main().setSize({768, 1024});
    auto view = showIntroduction();
    auto scroll = view->launchScrollView();
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexPortrait_1", "OnboardexPortrait_2"}));

    const struct {
        double x;
        int page;
    } offsets[] = {{0, 0}, {383.9, 0}, {384, 1}, {768, 1}, {100, 0}};
    for (const auto& o : offsets) {
        scroll->setContentOffset({o.x, 0});
        EXPECT_EQ(view->currentPage(), o.page) << o.x;
    }
    ASSERT_TRUE(uitest::swipe(scroll, uitest::Direction::Left));
    uitest::advance(1);
    EXPECT_EQ(view->currentPage(), 1);

    // Turning the tablet: landscape images, and scrolling keeps the page for 0.25 seconds.
    rotate(ui::InterfaceOrientation::LandscapeLeft);
    // While dragByRotate is set, the view holds its page: the request for offset 0 ends at 768,
    // which is still page 1.
    EXPECT_TRUE(view->dragByRotate());
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexLandscape_1", "OnboardexLandscape_2"}));
    scroll->setContentOffset({0, 0});
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{768, 0}));
    EXPECT_EQ(view->currentPage(), 1);
    // After 250 ms the flag clears and the same request reaches page 0.
    advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(view->dragByRotate());
    scroll->setContentOffset({0, 0});
    EXPECT_EQ(view->currentPage(), 0);

    // Upside-down portrait is not portrait: it takes the landscape images too.
    rotate(ui::InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexLandscape_1", "OnboardexLandscape_2"}));
    rotate(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexPortrait_1", "OnboardexPortrait_2"}));
}

TEST_F(OnboardexViewTest, TabletSizes) {
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    ui::Screen::main().setSize({768, 1024});
    // The orientation is set before creation, so the view starts with the landscape images and the
    // tablet's larger fonts.
    ui::Screen::main().setOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    auto view = showIntroduction();
    EXPECT_EQ(imageNames(*view), (std::vector<std::string>{"OnboardexLandscape_1", "OnboardexLandscape_2"}));
    auto upper = labelWithText(view->imageViews()[0], OnboardexView::kUpperText);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->font().size, 35);
    EXPECT_EQ(labelWithText(view->imageViews()[0], OnboardexView::kLowerText)->font().size, 20);
    EXPECT_DOUBLE_EQ(upper->frame().y(), 20 + 100);
    auto button = view->enterBtn();
    EXPECT_EQ(button->titleLabel()->font().size, 20);
    EXPECT_EQ(button->frame().size, button->intrinsicContentSize());  // its natural size
    // The button's bottom edge sits 160 above the bottom of the 1024-point screen, where the phone
    // leaves 140.
    EXPECT_DOUBLE_EQ(button->frame().maxY(), 1024 - 160);
}

TEST_F(OnboardexViewTest, EnterRecordsTheIntroductionAsSeenAndFadesItOut) {
    // The seen-flag starts true on a fresh device, and the enter tap must clear it.
    EXPECT_TRUE(QZLocalPersistenceUtil::launchIntroduceShow());
    auto view = showIntroduction();
    // 375 is one phone page, so this scrolls to the last page, the one that holds the button.
    view->launchScrollView()->setContentOffset({375, 0});
    uitest::settle();
    ASSERT_TRUE(uitest::tap(view->enterBtn()));

    EXPECT_FALSE(QZLocalPersistenceUtil::launchIntroduceShow());
    // The alpha drops to 0 at once, but the view leaves the window only after the fade.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->superview(), window_);  // still there while it fades
    // At 499 ms the view is still in the window, and one more millisecond removes it, so removal
    // happens exactly at 500 ms.
    advance(std::chrono::milliseconds(499));
    EXPECT_EQ(view->superview(), window_);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(view->superview(), nullptr);
}

}  // namespace
