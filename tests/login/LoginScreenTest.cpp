// The live login screen and its row widgets: what a fresh screen shows, the
// five logo taps, the text rules, the keyboard lift and the erase notice.
#include <gtest/gtest.h>

#include "LoginFixture.h"
#include "controllers/login/QZLoginButton.h"
#include "controllers/login/QZLoginTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "view/alert/QZAlertView.h"

namespace {

using logintest::LoginFixture;

// Adds helpers for tapping a view in bursts, measuring the gap between logo and table, and
// reaching the company row, for the tests that drive screen_ and window_.
class LoginScreenTest : public LoginFixture {
protected:
    // The logo-tap test switches the shared device to the tablet idiom. Each test therefore puts
    // it back to Phone before the base teardown, or later tests would lay out for a tablet.
    void TearDown() override {
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        LoginFixture::TearDown();
    }
    // Taps the view `times` times in a row, as quick successive taps.
    void tapTimes(const std::shared_ptr<ui::View>& view, int times) {
        // Touches are delivered through the view's window, so the view's centre is converted into
        // window coordinates. A view without a window fails here.
        auto window = view->window();
        ASSERT_TRUE(window);
        auto b = view->bounds();
        auto at = view->convertPointTo({b.midX(), b.midY()}, window.get());
        // The loop counter is passed as each touch's tap count, so the fifth touch of a run
        // reports 5. Settle then lets the work the taps queued run.
        for (int count = 1; count <= times; ++count) {
            auto touch = window->touchBegan(at, count);
            ASSERT_TRUE(touch);
            window->touchEnded(touch);
        }
        test::uitest::settle();
    }
    // Lays out first so the frames are current, then subtracts the logo's bottom from the table's
    // top. On a phone this gives 0 with the company row hidden and 50 once it shows.
    double tableGapBelowLogo() {
        window_->layoutIfNeeded();
        return screen_->tableView()->frame().minY() - screen_->loginIcon()->frame().maxY();
    }
    // Row 0 of section 0 holds the company code. Null comes back when the table has no cell for
    // that row.
    std::shared_ptr<ui::View> companyRow() {
        auto cell = screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        return cell ? cell->contentView() : nullptr;
    }
};

// Runs without the fixture. Type 1 shows the image view, type 2 the label and separator, and type
// 3 takes the label out. Going back to type 2 keeps the earlier title because setType does not set
// text.
TEST(LoginButtonTest, KeepsItsLabelAndImageAcrossTypes) {
    auto button = std::make_shared<QZLoginButton>();
    button->setType(0);
    EXPECT_EQ(button->intrinsicContentSize(), (ui::Size{0, 0}));  // no width: the field reaches the edge

    button->setType(1);
    const auto scanIcon = button->qzImgView()->image();
    EXPECT_EQ(button->qzImgView()->superview(), button->contentView());

    button->setType(2);
    button->setTitle("Get code");
    EXPECT_EQ(button->qzLabel()->superview(), button->contentView());
    EXPECT_EQ(button->separatorLine()->superview(), button->contentView());
    button->setType(3);
    EXPECT_EQ(button->qzLabel()->superview(), nullptr);
    EXPECT_EQ(button->qzImgView()->contentMode(), ui::ContentMode::ScaleAspectFit);
    button->setType(2);
    EXPECT_EQ(button->qzLabel()->text(), "Get code");  // not set anew

    auto eye = ui::Image::withColor(ui::Color::white(0), {24, 24});
    // An image given by handleImage replaces the scan icon, and a later setType(1) keeps it.
    button->handleImage(eye);
    button->setType(1);
    EXPECT_EQ(button->qzImgView()->image(), eye);
    EXPECT_NE(button->qzImgView()->image(), scanIcon);
}

TEST_F(LoginScreenTest, AFreshScreenHidesTheCompanyRowWritesThePortalAndDisablesLogin) {
    // show() overwrites a portal stored beforehand with the test server's base URL.
    QZLocalPersistenceUtil::setObject(foundation::Value("https://provisioned.example"), QZSettingsKey::IPTextField);
    show();
    EXPECT_EQ(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField), foundation::Value(server_->baseUrl()));
    // The company code is stored, but with its row hidden it appears nowhere on screen.
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ryn_dorlo"));
    ASSERT_TRUE(companyRow());
    EXPECT_TRUE(companyRow()->isHidden());
    EXPECT_EQ(test::uitest::findByText("ryn_dorlo"), nullptr);
    auto login = screen_->loginButton();
    EXPECT_FALSE(login->isUserInteractionEnabled());
    // The disabled login button takes this pale colour. Once enabled, it turns rgb(77, 119, 237).
    EXPECT_EQ(login->backgroundColor(), ui::Color::rgb(216, 226, 255));
    // Views carry their property names.
    for (const char* id : {"loginButton", "loginIcon", "tableView", "userNameTextField", "passwdTextField",
                           "verCodeButton", "versionLabel", "technicalPhoneLable"})
        EXPECT_TRUE(test::uitest::findById(id)) << id;
}

TEST_F(LoginScreenTest, FiveLogoTapsRevealTheCompanyRowFourDoNothing) {
    // On a phone the gap goes from 0 to 50 when the row appears. On a pad it stays 64 either way.
    const struct {
        ui::UserInterfaceIdiom idiom;
        double hiddenGap, shownGap;
    } cases[] = {{ui::UserInterfaceIdiom::Phone, 0, 50}, {ui::UserInterfaceIdiom::Pad, 64, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.idiom));
        ui::Device::current().setUserInterfaceIdiom(c.idiom);
        show();
        EXPECT_DOUBLE_EQ(tableGapBelowLogo(), c.hiddenGap);
        // Four taps followed by a one-second pause let the run lapse, so these taps are not
        // counted toward the next five.
        tapTimes(screen_->loginIcon(), 4);
        test::uitest::advance(1);  // the fifth tap never comes
        EXPECT_TRUE(screen_->isCompanyCodeHidden());
        EXPECT_EQ(test::uitest::findByText("ryn_dorlo"), nullptr);

        tapTimes(screen_->loginIcon(), 5);
        test::uitest::advance(1);
        EXPECT_FALSE(screen_->isCompanyCodeHidden());
        EXPECT_TRUE(test::uitest::findByText("ryn_dorlo"));
        EXPECT_DOUBLE_EQ(tableGapBelowLogo(), c.shownGap);
        tapTimes(screen_->loginIcon(), 5);  // shown for good: nothing changes
        EXPECT_DOUBLE_EQ(tableGapBelowLogo(), c.shownGap);
    }
}

TEST_F(LoginScreenTest, SpacesVanishAndLoginNeedsAllThreeFields) {
    show();
    // Spaces are stripped as typed, so "de mo" becomes "demo". With only the user name filled in,
    // the button stays disabled.
    enter(screen_->userNameTextField(), "de mo");
    EXPECT_EQ(screen_->userNameTextField()->text(), "demo");
    EXPECT_FALSE(screen_->loginButton()->isUserInteractionEnabled());
    // type() must succeed here. "a b" is stored as "ab", and the login button becomes enabled.
    ASSERT_TRUE(test::uitest::type(screen_->passwdTextField(), "a b"));
    EXPECT_EQ(screen_->passwdTextField()->text(), "ab");
    EXPECT_TRUE(screen_->loginButton()->isUserInteractionEnabled());
    EXPECT_EQ(screen_->loginButton()->backgroundColor(), ui::Color::rgb(77, 119, 237));
    // The eye shows the secret and hides it again without losing it.
    auto eye = screen_->verCodeButton();
    ASSERT_TRUE(test::uitest::tap(eye));
    EXPECT_FALSE(screen_->passwdTextField()->isSecureTextEntry());
    ASSERT_TRUE(test::uitest::tap(eye));
    EXPECT_TRUE(screen_->passwdTextField()->isSecureTextEntry());
    EXPECT_EQ(screen_->passwdTextField()->text(), "ab");
}

TEST_F(LoginScreenTest, SmsModeRefusesAnythingButDigitsWhole) {
    show();
    // loginMethondChoose toggles the mode, so from the default password mode one call switches to
    // SMS. Settle lets the switch finish.
    screen_->loginMethondChoose(nullptr);
    test::uitest::settle();
    ASSERT_TRUE(screen_->isLoginByPhone());
    EXPECT_TRUE(screen_->forgetPwdButton()->isHidden());
    for (const auto& field : {screen_->userNameTextField(), screen_->passwdTextField()}) {
        ASSERT_TRUE(field->becomeFirstResponder());
        // Input containing any non-digit is refused whole: "12a4" inserts nothing, not even its
        // leading digits.
        EXPECT_FALSE(field->insertText("12a4"));
        EXPECT_EQ(field->text(), "");
        EXPECT_TRUE(field->insertText("1234"));
        // Deleting backward drops the last digit, leaving "123". In SMS mode neither field hides
        // its text.
        EXPECT_TRUE(field->deleteBackward());
        EXPECT_EQ(field->text(), "123");
        EXPECT_FALSE(field->isSecureTextEntry());
    }
}

TEST_F(LoginScreenTest, TheFormRisesByTheKeyboardsOverlapAndComesBack) {
    show();
    auto& keyboard = ui::Keyboard::shared();
    // With a 420-point keyboard, top is the keyboard's upper edge in root coordinates, and
    // modeBottom - top is how far the mode button sits beneath it. The assert keeps the test from
    // passing when there is no overlap.
    keyboard.setHeight(420);
    window_->layoutIfNeeded();
    auto root = screen_->view();
    const auto modeBottom =
        screen_->contentView()->convertRectTo(screen_->loginModeButton()->frame(), root.get()).maxY();
    const double top = root->bounds().height() - 420;
    ASSERT_GT(modeBottom - top, 0);
    const double restingY = screen_->contentView()->frame().minY();

    ASSERT_TRUE(test::uitest::tap(screen_->userNameTextField()));
    window_->layoutIfNeeded();
    // Focusing a field lifts the form by exactly that overlap. With a root 1000 high and
    // modeBottom at 700, top is 580 and minY drops by 120.
    EXPECT_DOUBLE_EQ(screen_->contentView()->frame().minY(), restingY - (modeBottom - top));

    (void)screen_->userNameTextField()->resignFirstResponder();
    // Settle lets the keyboard's dismissal take effect, after which the form returns to its
    // resting place.
    test::uitest::settle();
    window_->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(screen_->contentView()->frame().minY(), restingY);
}

TEST_F(LoginScreenTest, TheEraseNoticeShowsOnceAndLeadsToTheLoginScreen) {
    // Counts posts of notigicationPushToLogin, with the name spelled exactly as the code posts it.
    // owner is the handle the observer is registered under.
    int loginPosts = 0;
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "notigicationPushToLogin", [&](const foundation::Notification&) { ++loginPosts; });
    // A stored "YES" makes show() raise the erase notice once and flip the flag to "NO", so the
    // second show() raises none.
    store().setIsEraseDevice(std::string("YES"));
    show();
    auto alerts = test::uitest::findAll<QZAlertView>(ui::Window::keyWindow());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(shows(QZLocalizedString("QZErrorHandler_erase_device")));
    EXPECT_EQ(store().isEraseDevice(), std::optional<std::string>("NO"));
    ASSERT_TRUE(test::uitest::tap(
        test::uitest::findByText(alerts.front(), QZLocalizedString("alertView_sure_button_title"))));
    EXPECT_EQ(loginPosts, 1);

    show();
    EXPECT_TRUE(test::uitest::findAll<QZAlertView>(ui::Window::keyWindow()).empty());
}

}  // namespace
