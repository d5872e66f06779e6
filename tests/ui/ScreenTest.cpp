// A small screen as text, alerts and alert views, and the widgets that
// screens lean on.

#include <gtest/gtest.h>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Dump.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace uit = test::uitest;
using ui::Rect;

namespace {

// Adds nothing to the base fixture, so each test below builds its own screen, window and views.
class ScreenTest : public test::LumenhallTest {};

// `login` is kept as a member so the dump test can check that a search by tag finds this very
// button.
class LoginScreen : public ui::ViewController {
public:
    // Runs when the controller's view is first built. The dump test expects every frame below as
    // set here, except the title label's, which only its constraints place.
    void viewDidLoad() override {
        setTitle("Sign in");
        auto v = view();
        auto title = std::make_shared<ui::Label>();
        title->setText("Welcome");
        title->setFont(ui::Font::boldSystemFont(20));
        v->addSubview(title);
        // Pins the label 20 points below the view's top and centres it. With the view 375 wide and
        // the label 103 wide, x = (375 - 103) / 2 = 136, which is the frame the dump expects.
        title->makeConstraints([&](ui::ConstraintMaker& make) {
            make.top().equalTo(v).offset(20);
            make.centerX().equalTo(v);
        });
        auto user = std::make_shared<ui::TextField>(Rect{20, 70, 335, 40});
        user->setPlaceholder("User name");
        user->setAccessibilityIdentifier("user");
        v->addSubview(user);
        auto password = std::make_shared<ui::TextField>(Rect{20, 120, 335, 40});
        password->setSecureTextEntry(true);
        password->setText("secret");
        v->addSubview(password);
        // Given a zero size, the switch still appears as 51 x 31 in the dump, so it takes its own
        // size.
        auto remember = std::make_shared<ui::Switch>(Rect{20, 170, 0, 0});
        remember->setOn(true);
        v->addSubview(remember);
        login = std::make_shared<ui::Button>(Rect{20, 220, 335, 44});
        login->setTitle("Log in", ui::ControlStateNormal);
        login->setEnabled(false);
        login->setTag(7);
        v->addSubview(login);
    }
    std::shared_ptr<ui::Button> login;
};

// The navigation controller wraps the screen. The dump of the screen lists each subview indented
// under its view, with the text, placeholder, id, state, tag or title it carries.
TEST_F(ScreenTest, DumpPrintsASmallScreen) {
    auto screen = std::make_shared<LoginScreen>();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    auto window = uit::showInWindow(nav);
    // With no edges extended, the screen's view starts under the 20-point status bar and the
    // 44-point navigation bar: y = 64, height 667 - 64 = 603. The edges change after the window is
    // shown, so layout is asked for again before dumping.
    screen->setEdgesForExtendedLayout(ui::RectEdgeNone);
    nav->view()->setNeedsLayout();
    // The secure field's "secret" prints as six stars, one for each character. The empty
    // `remember` text field shows only its placeholder.
    EXPECT_EQ(ui::dump(*screen),
              "View {{0, 64}, {375, 603}}\n"
              "  Label {{136, 20}, {103, 24}} text=\"Welcome\"\n"
              "  TextField {{20, 70}, {335, 40}} placeholder=\"User name\" id=user\n"
              "  TextField {{20, 120}, {335, 40}} text=\"******\" secure\n"
              "  Switch {{20, 170}, {51, 31}} on\n"
              "  Button {{20, 220}, {335, 44}} title=\"Log in\" tag=7 disabled\n");
    // A dump of the whole window also holds the navigation bar, which carries the screen's title.
    auto whole = ui::dump(window);
    EXPECT_NE(whole.find("NavigationBar {{0, 20}, {375, 44}} title=\"Sign in\""), std::string::npos) << whole;
    // Both searches must land on the same field: one by accessibility identifier, one by
    // placeholder.
    EXPECT_EQ(uit::findById("user"), uit::findByText("User name"));
    EXPECT_EQ(uit::findByTag(window, 7), screen->login);
}

// The handler captures `screen`, so it can tell whether the alert is still presented at the moment
// it runs.
TEST_F(ScreenTest, AlertRunsTheActionHandlerAfterItIsDismissed) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = uit::showInWindow(screen);
    auto alert = ui::AlertController::create("Delete?", "It cannot be undone.", ui::AlertControllerStyle::Alert);
    std::vector<std::string> ran;
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel, [&](ui::AlertAction&) { ran.push_back("cancel"); }));
    alert->addAction(ui::AlertAction::create("Delete", ui::AlertActionStyle::Destructive, [&](ui::AlertAction& a) {
        ran.push_back(a.title() + (screen->presentedViewController() ? " while shown" : " after dismissal"));
    }));
    alert->addTextField([](ui::TextField& f) { f.setPlaceholder("Reason"); });
    screen->presentViewController(alert, true);
    // Lets the presenting animation finish; the alert covers the screen without making it
    // disappear.
    uit::advance(1);
    EXPECT_EQ(screen->appearance(), ui::ViewController::Appearance::Appeared) << "the screen stays under the alert";
    EXPECT_TRUE(uit::findByText("It cannot be undone."));
    // Text typed before the tap is still in the field after dismissal.
    ASSERT_TRUE(uit::type(alert->textFields().front(), "old"));
    ASSERT_TRUE(uit::tapText("Delete"));
    // The tap starts the dismissal but does not run the handler at once; only after another second
    // does it run, and by then nothing is presented.
    EXPECT_TRUE(ran.empty());
    uit::advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"Delete after dismissal"}));
    EXPECT_EQ(alert->textFields().front()->text(), "old");
    EXPECT_FALSE(uit::findByText("Delete"));

    // Title and message may both be absent. An action sheet ignores addTextField, so its list
    // stays empty.
    auto sheet = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addTextField();
    EXPECT_TRUE(sheet->textFields().empty()) << "action sheets take no text fields";
}

// The two ranges split the 30-character message: "Two updates!" plus the newline is 13 characters
// (0 to 12), and "Mail and one more" is the next 17 (13 to 29).
TEST_F(ScreenTest, AlertShowsAStyledMessageAndActionTitleColours) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = uit::showInWindow(screen);
    // Title and message are empty; the attributed message set below is what shows.
    auto alert = ui::AlertController::create("", "", ui::AlertControllerStyle::Alert);
    ui::AttributedString styled("Two updates!\nMail and one more");
    const auto style = [](double size, ui::Color color) {
        ui::TextAttributes a;
        a.font = ui::Font::systemFont(size);
        a.foregroundColor = color;
        return a;
    };
    styled.addAttributes(style(14, ui::Color::rgb(51, 51, 51)), {0, 13});
    styled.addAttributes(style(12, ui::Color::rgb(153, 153, 153)), {13, 17});
    alert->setAttributedMessage(styled);
    auto later = ui::AlertAction::create("Not now", ui::AlertActionStyle::Cancel);
    later->setTitleTextColor(ui::Color::rgb(153, 153, 153));
    auto now = ui::AlertAction::create("Update", ui::AlertActionStyle::Default);
    now->setTitleTextColor(ui::Color::rgb(35, 155, 254));
    // This action gets no title colour, so its button falls back to the colour of its destructive
    // style.
    auto plain = ui::AlertAction::create("Remove", ui::AlertActionStyle::Destructive);
    alert->addAction(later);
    alert->addAction(now);
    alert->addAction(plain);
    screen->presentViewController(alert, true);
    uit::advance(1);
    auto shown = std::dynamic_pointer_cast<ui::Label>(uit::findByText("Two updates!\nMail and one more"));
    ASSERT_TRUE(shown);
    const auto text = shown->attributedText();
    EXPECT_EQ(text.attributesAt(0).foregroundColor, ui::Color::rgb(51, 51, 51));
    // Index 12 is the newline, still inside the first range, so it keeps the 14-point font.
    EXPECT_EQ(text.attributesAt(12).font, ui::Font::systemFont(14));
    EXPECT_EQ(text.attributesAt(13).foregroundColor, ui::Color::rgb(153, 153, 153));
    EXPECT_EQ(text.attributesAt(13).font, ui::Font::systemFont(12));
    EXPECT_EQ(alert->buttonForAction(later)->currentTitleColor(), ui::Color::rgb(153, 153, 153));
    EXPECT_EQ(alert->buttonForAction(now)->currentTitleColor(), ui::Color::rgb(35, 155, 254));
    EXPECT_EQ(alert->buttonForAction(plain)->currentTitleColor(), ui::Color::red()) << "else the style's colour";
    // A new styled message replaces the one on screen; without one the plain message shows.
    alert->setAttributedMessage(ui::AttributedString("Three updates"));
    EXPECT_TRUE(uit::findByText("Three updates"));
    EXPECT_FALSE(uit::findByText("Two updates!\nMail and one more"));
    // The plain message is set first. It shows once the attributed message is cleared.
    alert->setMessage("plain");
    alert->setAttributedMessage(std::nullopt);
    EXPECT_TRUE(uit::findByText("plain"));
}

// The cancel button takes index 0 and the other titles follow from 1: One = 1, Two = 2, and
// "Three" is added as 3.
TEST_F(ScreenTest, AlertViewNumbersButtonsAndTellsItsDelegate) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = uit::showInWindow(screen);
    struct Delegate : ui::AlertViewDelegate {
        std::vector<std::string> seen;
        void alertViewClickedButtonAtIndex(ui::AlertView& a, long i) override {
            seen.push_back("clicked " + std::to_string(a.tag()) + ":" + std::to_string(i));
        }
        void alertViewDidDismissWithButtonIndex(ui::AlertView&, long i) override {
            seen.push_back("dismissed " + std::to_string(i));
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto alert = std::make_shared<ui::AlertView>("Title", "Message", delegate, "Cancel",
                                                 std::vector<std::string>{"One", "Two"});
    alert->setTag(12);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->addButtonWithTitle("Three"), 3);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Two");
    // The login-and-password style gives two fields, 0 and 1, and the second is secure; index 2
    // yields nothing.
    alert->setAlertViewStyle(ui::AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    EXPECT_FALSE(alert->textFieldAtIndex(2));
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    // The delegate hears the click at once, with the alert's tag 12 and index 2. It hears the
    // dismissal only after the animation time has passed, when the alert also leaves the list of
    // visible alert views.
    ASSERT_TRUE(uit::tapText("Two"));
    EXPECT_EQ(delegate->seen, (std::vector<std::string>{"clicked 12:2"}));
    uit::advance(ui::AlertView::kAnimationSeconds);
    EXPECT_EQ(delegate->seen.back(), "dismissed 2");
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
}

// Clipping on the view turns on masksToBounds on its layer. The view's background colour reads
// back from the layer.
TEST_F(ScreenTest, LayersKeepCornersBordersClippingAndMasks) {
    auto v = std::make_shared<ui::View>(Rect{0, 0, 320, 100});
    v->layer()->setCornerRadius(8);
    v->layer()->setBorderWidth(1);
    v->layer()->setBorderColor(ui::Color::fromHex(0x1E90FF));
    v->setClipsToBounds(true);
    EXPECT_TRUE(v->layer()->masksToBounds());
    EXPECT_EQ(v->layer()->frame(), v->frame());
    v->setBackgroundColor(ui::Color::white(1, 0.1));
    EXPECT_EQ(v->layer()->backgroundColor(), ui::Color::white(1, 0.1));
    auto mask = std::make_shared<ui::ShapeLayer>();
    // Only the two bottom corners are rounded. The mask keeps that corner set and the view's full
    // bounds.
    auto path = ui::BezierPath::roundedRect(v->bounds(), ui::CornerBottomLeft | ui::CornerBottomRight, {10, 10});
    mask->setPath(path);
    v->layer()->setMask(mask);
    auto shape = std::dynamic_pointer_cast<ui::ShapeLayer>(v->layer()->mask());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->path().roundedCorners(), unsigned(ui::CornerBottomLeft | ui::CornerBottomRight));
    EXPECT_EQ(shape->path().bounds(), (Rect{0, 0, 320, 100}));
    EXPECT_EQ(ui::Color::fromHex(0x1E90FF).hexString(), "#1E90FF");
    // Eight hex digits read as red, green, blue, alpha, so 0x80 lands in the lowest byte. Five
    // digits fit no form and give no colour.
    EXPECT_EQ(ui::Color::fromHexString("#1e90ff80")->rgba32(), 0x1E90FF80u);
    EXPECT_FALSE(ui::Color::fromHexString("#12345"));
}

TEST_F(ScreenTest, SmallWidgetsKeepTheirState) {
    auto page = std::make_shared<ui::PageControl>();
    page->setNumberOfPages(3);
    page->setCurrentPage(5);
    EXPECT_EQ(page->currentPage(), 2);
    auto progress = std::make_shared<ui::ProgressView>();
    progress->setProgress(1.5f);
    EXPECT_EQ(progress->progress(), 1.0f);
    // The spinner is hidden while stopped. It has an accessibility label only while it spins.
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->accessibilityLabel(), "In progress");  // as the system's spinner says while it spins
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->accessibilityLabel(), "");
    // An image view made from an image takes the image's size, here 3 x 3.
    auto image = std::make_shared<ui::ImageView>(ui::Image::withColor(ui::Color::red(), {3, 3}));
    EXPECT_EQ(image->frame().size, (ui::Size{3, 3}));
    EXPECT_EQ(ui::Image::named("no-such-image"), nullptr);
}

}  // namespace
