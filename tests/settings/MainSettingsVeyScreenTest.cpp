// The alternative settings list: the security rows by the password
// permission and the device, the whole list redrawn when the permission
// changes (also after the server answered an unknown one), its "208" icons
// and looks, the title with the user's name, the header snapping and the
// bottom inset of a short list, and the server log-out request that only
// hides the overlays.

#include <gtest/gtest.h>

#include "view/hud/ProgressOverlay+QZ.h"
#include "controllers/setting/settingMainVC/QZMainSettingsVeyViewController.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/gesture/GestureFixture.h"
#include "tests/support/HttpsTestServer.h"
#include "utility/passwordPermission/QZPasswordPermission.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/uuid/QZGlobalValue.h"
#include "view/QZSettingTableViewCell.h"

namespace {

using namespace gesturetest;
using State = sys::BiometryState;

// Only the body is set; every other field of the reply keeps its default value.
test::ScriptedReply json(std::string body) {
    test::ScriptedReply reply;
    reply.body = std::move(body);
    return reply;
}

// Covers only the alternative list, so the screen is typed as that class directly.
class MainSettingsVeyScreenTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        shell::registerPlaceholderScreens();
        sys::LocalAuthentication::shared().setBiometryState(State::Available);
        permission().setPermissionType(QZPasswordPermission::kMayNotChange);
    }
    // The window is released before the base teardown, and the server only after it.
    void TearDown() override {
        window_.reset();
        GestureTest::TearDown();
        server_.reset();
    }
    QZPasswordPermission& permission() { return QZPasswordPermission::sharedInstance(); }

    // A loopback company server that answers the permission and the log-out.
    void withServer() {
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZLocalPersistenceUtil::setObject(foundation::Value(server_->baseUrl()), QZSettingsKey::IPTextField);
        store().setSessionToken(std::string("token-1"));
    }

    std::shared_ptr<QZMainSettingsVeyViewController> open() {
        screen_ = std::dynamic_pointer_cast<QZMainSettingsVeyViewController>(
            ui::ClassRegistry::shared().create("QZMainSettingsVeyViewController"));
        EXPECT_TRUE(screen_);
        window_ = test::uitest::showInNavigation(screen_, nav_);
        return screen_;
    }
    std::shared_ptr<ui::TableView> table() { return screen_->tableViewSetting(); }
    // The accessibility ids of the security rows, in order.
    std::vector<std::string> securityRows() {
        std::vector<std::string> ids;
        for (long r = 0; r < table()->numberOfRowsInSection(1); ++r)
            if (auto cell = table()->cellForRowAtIndexPath({1, r})) ids.push_back(cell->accessibilityIdentifier());
        return ids;
    }
    std::shared_ptr<QZSettingTableViewCell> row(long section, long r) {
        return std::dynamic_pointer_cast<QZSettingTableViewCell>(table()->cellForRowAtIndexPath({section, r}));
    }

    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<QZMainSettingsVeyViewController> screen_;
    std::shared_ptr<ui::NavigationController> nav_;
};

// Permission 0 puts the login password row first and 1 hides it; NotAvailable drops the biometric
// row in both cases. passwordPermission() must return the value that was set.
TEST_F(MainSettingsVeyScreenTest, SecurityRowsByPermissionAndDevice) {
    const std::vector<std::string> all{"loginPasswordRow", "gestureLockRow", "touchIDRow", "appLockTimeRow"};
    const struct {
        int permission;
        State state;
        std::vector<std::string> rows;
    } cases[] = {
        {0, State::Available, all},
        {1, State::Available, {"gestureLockRow", "touchIDRow", "appLockTimeRow"}},
        {0, State::NotAvailable, {"loginPasswordRow", "gestureLockRow", "appLockTimeRow"}},
        {1, State::NotAvailable, {"gestureLockRow", "appLockTimeRow"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "permission " << c.permission << " state " << static_cast<int>(c.state));
        sys::LocalAuthentication::shared().setBiometryState(c.state);
        permission().setPermissionType(c.permission);
        open();
        EXPECT_EQ(securityRows(), c.rows);
        EXPECT_EQ(screen_->passwordPermission(), c.permission);
    }
    // Each row with its "208" icon; the list has no update reminder.
    sys::LocalAuthentication::shared().setBiometryState(State::NotAvailable);
    permission().setPermissionType(0);
    open();
    const struct {
        long section, row;
        const char* icon;
    } icons[] = {{1, 0, "ic_loginpassword208"}, {1, 1, "ic_gesture208"}, {1, 2, "ic_locktime208"},
                 {2, 0, "ic_language208"},      {2, 1, "ic_background208"}, {3, 0, "ic_qrcode208"},
                 {3, 1, "ic_feedback208"},     {3, 2, "ic_version208"},   {3, 3, "ic_about208"}};
    for (const auto& i : icons) {
        auto cell = row(i.section, i.row);
        ASSERT_TRUE(cell && cell->image()) << i.icon;
        EXPECT_EQ(cell->image()->name(), i.icon);
    }
    EXPECT_EQ(row(1, 0)->titleLabel()->text(), "Login password");
    EXPECT_EQ(row(3, 2)->titleLabel()->text(), "Current version V" + QZGlobalValue::appVersion() + "_vrn2.2");
}

// The change arrives while the screen is shown, and the whole table reloads (loadCount rises) with
// the password row now first.
TEST_F(MainSettingsVeyScreenTest, APermissionChangeWhileShownRedrawsTheWholeList) {
    open();
    EXPECT_EQ(securityRows().front(), "gestureLockRow");
    const auto loads = table()->loadCount();
    permission().setPermissionType(QZPasswordPermission::kMayChange);
    test::uitest::settle();
    EXPECT_GT(table()->loadCount(), loads);
    EXPECT_EQ(securityRows().front(), "loginPasswordRow");

    // Gone with the screen: a later change reaches nobody.
    window_.reset();
    nav_.reset();
    std::weak_ptr<QZMainSettingsVeyViewController> gone = screen_;
    screen_.reset();
    EXPECT_TRUE(gone.expired());
    permission().setPermissionType(QZPasswordPermission::kMayNotChange);
}

// An unknown permission makes the screen send exactly one POST; the reply with adStatus "0" makes
// passwordPermission() 0 and brings the password row to the top. The wait is capped at 30 s.
TEST_F(MainSettingsVeyScreenTest, AnUnknownPermissionIsAskedForAndItsAnswerShown) {
    withServer();
    server_->on("POST", "/tavrix/ryn/base/rest/getAdLdapStatus", json(R"({"code":10,"adStatus":"0"})"));
    permission().setPermissionType(QZPasswordPermission::kUnknown);
    open();
    ASSERT_TRUE(runUntil([&] { return screen_->passwordPermission() == 0; }, std::chrono::seconds(30)));
    test::uitest::settle();
    EXPECT_EQ(securityRows().front(), "loginPasswordRow");
    EXPECT_EQ(server_->requests("/tavrix/ryn/base/rest/getAdLdapStatus").size(), 1u);
}

// Heights 812 and 896 give the face wording and 667 the fingerprint one. The row is (1, 1) because
// kMayNotChange from SetUp hides the password row.
TEST_F(MainSettingsVeyScreenTest, FaceWordingOnNotchedScreens) {
    const struct {
        ui::Size size;
        const char* icon;
        const char* title;
    } cases[] = {{{375, 812}, "ic_faceidkey208", "Face ID unlock"},
                 {{414, 896}, "ic_faceidkey208", "Face ID unlock"},
                 {{375, 667}, "ic_fingerprint208", "Touch ID unlock"}};
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.size);
        open();
        auto cell = row(1, 1);
        ASSERT_TRUE(cell && cell->image());
        EXPECT_EQ(cell->accessibilityIdentifier(), "touchIDRow");
        EXPECT_EQ(cell->titleLabel()->text(), c.title);
        EXPECT_EQ(cell->image()->name(), c.icon);
    }
}

// One- or two-character names get a kern of 12, three characters get 2, and longer or Latin names
// get none. An empty real name falls back to the login name. The label comes from a static call,
// so no screen is needed.
TEST_F(MainSettingsVeyScreenTest, TitleSpreadsShortChineseNames) {
    const struct {
        std::string realName, loginName;
        std::string shown;
        std::optional<double> kern;
    } cases[] = {
        {"王", "w", "王", 12}, {"王五", "w", "王五", 12}, {"欧阳锋", "w", "欧阳锋", 2},
        {"司马相如", "w", "司马相如", std::nullopt}, {"Alice Chen", "w", "Alice Chen", std::nullopt},
        {"", "vey", "vey", std::nullopt}, {std::string(200, 'n'), "w", std::string(200, 'n'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 20));
        store().setUserRealName(c.realName);
        store().setClientUserName(c.loginName);
        auto label = QZMainSettingsVeyViewController::titleLabelView();
        EXPECT_EQ(label->text(), c.shown);
        const auto attributes = label->attributedText().attributesAt(0);
        EXPECT_EQ(attributes.kern, c.kern);
        // When the first character carries no font attribute, the label's own font is checked
        // instead.
        const auto font = attributes.font.value_or(label->font());
        EXPECT_EQ(font.size, 22);
        EXPECT_TRUE(font.bold);
        EXPECT_EQ(label->textColor(), ui::Color::white());
    }
    // On an opened screen, the navigation item's title view must be such a label.
    store().setUserRealName(std::string("王五"));
    open();
    auto title = std::dynamic_pointer_cast<ui::Label>(screen_->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "王五");
}

// The backdrop, 280 high and as wide as the screen, must be the first of two subviews so that it
// lies under the list; the table is clear so the backdrop shows through. Section 0 rows are 90
// high, the rest 44, and section 0's header is 0.1.
TEST_F(MainSettingsVeyScreenTest, BackdropHeightsAndHeaderColours) {
    open();
    const auto bar = qzcolor::navigationBarBackgroundColor();
    auto backdrop = screen_->backForTable();
    ASSERT_EQ(screen_->view()->subviews().size(), 2u);
    EXPECT_EQ(screen_->view()->subviews()[0], backdrop) << "the backdrop lies under the list";
    EXPECT_EQ(backdrop->frame(), (ui::Rect{0, 0, ui::Screen::main().bounds().size.width, 280}));
    EXPECT_EQ(backdrop->backgroundColor(), bar);
    EXPECT_EQ(table()->backgroundColor(), ui::Color::clear());
    auto& t = *table();
    const double rows[] = {90, 44, 44, 44, 44};
    for (long s = 0; s < 5; ++s) EXPECT_EQ(screen_->heightForRowAtIndexPath(t, {s, 0}), rows[s]);
    const double headers[] = {0.1, 15, 15, 14, 20, 15};
    for (long s = 0; s < 6; ++s) EXPECT_EQ(screen_->heightForHeaderInSection(t, s), headers[s]);
    EXPECT_EQ(screen_->viewForHeaderInSection(t, 0)->backgroundColor(), bar);
    EXPECT_EQ(screen_->viewForHeaderInSection(t, 2)->backgroundColor(), ui::Color::rgb(245, 245, 245));
    auto header = table()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->backgroundColor(), bar);
    EXPECT_FALSE(header->contentView()->isHidden()) << "the profile shows";
}

// Target offsets below 45 snap to 0 and those from 45 to 90 snap to 90, the header row's height;
// offsets beyond 90 are kept, and negative ones become 0.
TEST_F(MainSettingsVeyScreenTest, HeaderSnapsOpenOrClosedAndAShortListScrollsItAway) {
    open();
    const struct {
        double from, to;
    } cases[] = {{30, 0}, {44.9, 0}, {45, 90}, {60, 90}, {89.9, 90}, {90, 90}, {120, 120}, {-20, 0}};
    for (const auto& c : cases) {
        ui::Point target{0, c.from};
        screen_->scrollViewWillEndDragging(*table(), {0, 0}, target);
        EXPECT_EQ(target.y, c.to) << c.from;
    }
    ui::ScrollView other;
    ui::Point target{0, 30};
    screen_->scrollViewWillEndDragging(other, {0, 0}, target);
    EXPECT_EQ(target.y, 30) << "another scroll view is left alone";

    // After appearing, a list shorter than the screen can still scroll its header away.
    const double content = table()->contentSize().height;
    ASSERT_GT(content, 0);
    // The bottom inset must let the content reach at least the table height plus 90, so the header
    // can scroll away; 0.01 allows for rounding.
    EXPECT_GE(content + table()->contentInset().bottom, table()->bounds().size.height + 90 - 0.01);
    const auto grown = table()->contentInset().bottom;
    screen_->viewDidAppear(false);
    // A second viewDidAppear must not grow the inset again.
    EXPECT_EQ(table()->contentInset().bottom, grown) << "grows once, to what is needed";
}

// The language resource is "en" in each case. The lock time row is (1, 2) because the password row
// is hidden and biometrics are available.
TEST_F(MainSettingsVeyScreenTest, LockTimeAndLanguageDetails) {
    const struct {
        std::optional<std::string> row, seconds, language;
        const char* lockText;
        const char* languageText;
    } cases[] = {
        {"0", std::nullopt, "3", "No activity for 1 minute", "English"},
        {"2", std::nullopt, "1", "No activity for 5 minutes", "简体中文"},
        {std::nullopt, "90", "9", "No activity for 1 minute", "Automatic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lockText);
        store().setAppLockTime(c.row);
        store().setRynAndSandBoxAppLockTime(c.seconds);
        store().setUserLanguageSwitch(c.language);
        store().setUserLanguageResource(std::string("en"));
        open();
        EXPECT_EQ(row(1, 2)->detailLabel()->text(), c.lockText);
        EXPECT_EQ(row(2, 0)->detailLabel()->text(), c.languageText);
    }
    store().setAppLockTime(std::string("5"));
    // Row "5" with argument 5 stores "1800.000000", 30 minutes in seconds.
    screen_->didChangeAppLockTime(5);
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>("1800.000000"));
}

// The overlay is shown first so that the reply has something to hide; requestStyle() must read 4
// right after the request is sent.
TEST_F(MainSettingsVeyScreenTest, TheServerLogOutRequestOnlyHidesTheOverlays) {
    withServer();
    server_->on("POST", "/tavrix/ryn/base/rest/logout", json(R"({"code":10})"));
    open();
    (void)qzoverlay::showOverlay(*screen_);
    ASSERT_FALSE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty());
    screen_->logOutRequest();
    EXPECT_EQ(screen_->requestStyle(), 4);
    ASSERT_TRUE(runUntil([&] { return server_->requests("/tavrix/ryn/base/rest/logout").size() == 1; },
                         std::chrono::seconds(30)));
    // The reply hides the overlay, which goes once its fade has run.
    bool hidden = false;
    // The reply arrives in real time while the fade runs on the UI clock, so each round advances
    // both, for up to 60 rounds.
    for (int i = 0; i < 60 && !hidden; ++i) {
        runUntil([] { return false; }, std::chrono::milliseconds(100));
        test::uitest::advance(1);
        hidden = test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty();
    }
    EXPECT_TRUE(hidden);
    // The session token and the presented screen must be unchanged after the reply.
    EXPECT_EQ(store().sessionToken(), "token-1") << "nothing else happens";
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
}

}  // namespace
