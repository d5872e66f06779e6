// The account and safety lists, plain and alternative: the rows by the
// directory status the loopback server answers and by the device, the
// screens each row opens, the Touch ID row's capability check and the switch
// with its outcomes, shared with the Touch ID page.

#include <gtest/gtest.h>

#include "controllers/setting/accountAndSafe/QZAccountAndSafeViewController.h"
#include "controllers/setting/gesture/QZGestureCodeView.h"
#include "platform/net/HttpClient.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/gesture/GestureFixture.h"
#include "tests/support/HttpsTestServer.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZAppUtil.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyView.h"

namespace {

using namespace gesturetest;
namespace la = sys::laerror;

// Drives the account-and-safety screen, plain and alternative, against a loopback HTTPS server
// that answers the directory-status POST. SetUp makes the HTTP client trust the server's CA,
// stores the server's base URL under the IP-field key, sets a session token and scripts a default
// reply that yields the full list. Each test rescripts that reply or the device state, then calls
// open(), which pushes a fresh screen, waits out its progress overlay and lays it out. rows(),
// fingerSwitch() and opens() then read table section 0, where row 2, when present, is the
// biometric switch row.
constexpr const char* kStatusPath = "/tavrix/ryn/base/rest/getAdLdapStatus";
const std::vector<std::string> kFull{"Change password", "Gesture password", "Use Touch ID"};
const std::vector<std::string> kGestureOnly{"Gesture password"};

// Builds a scripted reply from a body and an HTTP status (200 unless given), so cases can differ
// in status alone, as the 503 case does.
test::ScriptedReply reply(std::string body, int status = 200) {
    test::ScriptedReply r;
    r.body = std::move(body);
    r.status = status;
    return r;
}

class AccountAndSafeScreenTest : public GestureTest {
protected:
    // The machine identifier is saved before it is overwritten so TearDown can restore it. The
    // default reply at the end (code "10", adStatus "0") is what every open() gets unless a test
    // rescripts it, giving the three-row list.
    void SetUp() override {
        GestureTest::SetUp();
        shell::registerPlaceholderScreens();
        savedMachine_ = sys::machineIdentifier();
        sys::setMachineIdentifier("iPhone10,1");  // a phone with Touch ID
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        sys::LocalAuthentication::shared().setBiometryState(sys::BiometryState::Available);
        server_ = std::make_unique<test::HttpsTestServer>();
        // Without the server's CA the status request fails, and a failure leaves only the gesture
        // row, as the "failure" case shows.
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        // The status request goes to this stored address; the request counts in the tests show it
        // reaching the loopback server.
        QZLocalPersistenceUtil::setObject(foundation::Value(server_->baseUrl()), QZSettingsKey::IPTextField);
        store().setSessionToken(std::string("token-1"));
        server_->on("POST", kStatusPath, reply(R"({"code":"10","adStatus":"0"})"));
    }
    // The window and screen are released before the base fixture tears down, and the server only
    // after it. The machine identifier and the phone idiom are put back because the device test
    // changes both.
    void TearDown() override {
        window_.reset();
        screen_.reset();
        GestureTest::TearDown();
        server_.reset();
        sys::setMachineIdentifier(savedMachine_);
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    }

    // Pushes the screen over a plain root and waits for the status reply.
    std::shared_ptr<QZAccountAndSafeViewController> open(const std::string& name = "QZAccountAndSafeViewController") {
        // The screen is created by class name, so one helper opens either list. A name that yields
        // no QZAccountAndSafeViewController records a failure and returns null.
        screen_ = std::dynamic_pointer_cast<QZAccountAndSafeViewController>(ui::ClassRegistry::shared().create(name));
        EXPECT_TRUE(screen_) << name;
        if (!screen_) return nullptr;
        // The screen is pushed over a plain root, so opens() has a controller to pop back to.
        nav_ = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window_ = test::uitest::showInWindow(nav_);
        nav_->pushViewController(screen_, false);
        // Right after the push the status request is in flight, so exactly one progress overlay is
        // expected. If there is none, the wait below is skipped.
        const auto overlays = test::uitest::findAll<ui::ProgressOverlay>(screen_->view());
        EXPECT_EQ(overlays.size(), 1u) << "busy while asking";
        if (overlays.empty()) return screen_;
        // The reply (or the failure) starts the overlay's fade.
        EXPECT_TRUE(runUntil([&] { return overlays.front()->alpha() < 0.5; }, std::chrono::seconds(30)));
        test::uitest::advance(1);
        EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen_->view()).empty()) << "the overlay is gone";
        // Laying out now creates the table's cells before rows() reads them.
        window_->layoutIfNeeded();
        return screen_;
    }
    // Collects the section-0 titles in order. Gesture cells hold their title in the gesture view's
    // label, not the cell's text label, so both kinds are read. Rows that return no cell are
    // skipped.
    std::vector<std::string> rows() {
        std::vector<std::string> titles;
        auto table = screen_->tableViewAS();
        for (long r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = table->cellForRowAtIndexPath({0, r});
            if (!cell) continue;
            auto gesture = std::dynamic_pointer_cast<QZGestureCodeTableViewCell>(cell);
            titles.push_back(gesture ? gesture->gesView()->labelGes()->text() : cell->textLabel()->text());
        }
        return titles;
    }
    // Row 2 is the biometric row in the three-row plain list. This returns null when that row is
    // missing or is not a gesture cell.
    std::shared_ptr<ui::Switch> fingerSwitch() {
        auto cell = std::dynamic_pointer_cast<QZGestureCodeTableViewCell>(screen_->tableViewAS()->cellForRowAtIndexPath({0, 2}));
        return cell ? cell->gesView()->switchBtn() : nullptr;
    }
    // The class of the screen a tap on the row opened (popped again), or "".
    std::string opens(long row) {
        // Returns "" when the cell is missing, the tap fails, or the screen is still on top (as
        // with the switch row). Otherwise it pops the opened screen without animation before
        // returning its class name, so the next call starts from the same list.
        auto cell = screen_->tableViewAS()->cellForRowAtIndexPath({0, row});
        if (!cell || !test::uitest::tap(cell)) return {};
        test::uitest::settle();
        auto top = nav_->topViewController();
        if (top == screen_) return {};
        nav_->popViewControllerAnimated(false);
        test::uitest::settle();
        return top->className();
    }

    // The server lives for the whole test and is rescripted per case. Each open() replaces
    // screen_, nav_ and the window, so only the last opened screen is held.
    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<QZAccountAndSafeViewController> screen_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::string savedMachine_;
};

// The full list appears only when code is 10, as a string or a number, and adStatus is not "1". A
// missing, non-numeric or object adStatus still counts as full. Another code, no code, a code
// given as a list, or an HTTP 503 leaves only the gesture row.
TEST_F(AccountAndSafeScreenTest, TheStatusReplyDecidesTheRows) {
    const struct {
        const char* name;
        test::ScriptedReply answer;
        std::vector<std::string> rows;
    } cases[] = {
        {"not a directory account", reply(R"({"code":"10","adStatus":"0"})"), kFull},
        {"no adStatus", reply(R"({"code":10})"), kFull},
        {"adStatus not a number", reply(R"({"code":"10","adStatus":"abc"})"), kFull},
        {"a directory account", reply(R"({"code":"10","adStatus":"1"})"), kGestureOnly},
        {"another code", reply(R"({"code":"30","msg":"no"})"), kGestureOnly},
        {"no code", reply(R"({"adStatus":"0"})"), kGestureOnly},
        {"code a list", reply(R"({"code":[10],"adStatus":"0"})"), kGestureOnly},
        {"unreadable status", reply(R"({"code":"10","adStatus":{"x":1}})"), kFull},
        {"failure", reply("gone", 503), kGestureOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_->on("POST", kStatusPath, c.answer);
        // The server keeps the requests of earlier cases, so the count taken before open() lets
        // each case check for exactly one new request.
        const auto asked = server_->requests(kStatusPath).size();
        open();
        EXPECT_EQ(rows(), c.rows);
        ASSERT_EQ(server_->requests(kStatusPath).size(), asked + 1);
        EXPECT_EQ(server_->requests(kStatusPath).back().body, "{}");
    }
    // A device identifier far too long for the server's headers: the request fails, the list shrinks.
    QZGlobalValue::sharedInstance().setUuid(std::string(10000, 'F'));
    server_->on("POST", kStatusPath, reply(R"({"code":"10","adStatus":"1"})"));
    open();
    EXPECT_EQ(rows(), kGestureOnly);
    // The title, the 44-point row height and the disabled scrolling are checked once, on the last
    // screen opened.
    EXPECT_EQ(screen_->navigationItem()->title(), "Account and safety");
    EXPECT_EQ(screen_->cellHeightAS(), 44);
    EXPECT_FALSE(screen_->tableViewAS()->isScrollEnabled());
}

// On the plain full list, row 0 opens the password screen and row 1 the gesture settings; the
// switch row opens nothing. With adStatus "1" the single remaining row opens the gesture settings.
TEST_F(AccountAndSafeScreenTest, EachRowOpensItsScreenAndTheOneRowTheGestureSettings) {
    open();
    EXPECT_EQ(opens(0), "QZModifyPasswordViewController");
    EXPECT_EQ(opens(1), "QZGestureCodeViewController");
    EXPECT_EQ(opens(2), "");
    server_->on("POST", kStatusPath, reply(R"({"code":"10","adStatus":"1"})"));
    open();
    EXPECT_EQ(opens(0), "QZGestureCodeViewController");

    // The alternative list: always the two rows, and the alternative screens.
    server_->on("POST", kStatusPath, reply(R"({"code":"10","adStatus":"0"})"));
    open("QZAccountAndSafeVeyViewController");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Change password", "Gesture password"}));
    EXPECT_EQ(opens(0), "QZMofigyPasswordVeyViewController");
    EXPECT_EQ(opens(1), "QZGestureCodeVeyViewController");
    server_->on("POST", kStatusPath, reply(R"({"code":"10","adStatus":"1"})"));
    open("QZAccountAndSafeVeyViewController");
    EXPECT_EQ(rows(), kGestureOnly);
    EXPECT_EQ(opens(0), "QZGestureCodeVeyViewController");
}

// The reply stays SetUp's full-list default, so only the device decides the third row. The first
// case names Touch ID, and the 375x812 case names Face ID. The pad idiom, and the 320x568 case
// with its own identifier, drop the row.
TEST_F(AccountAndSafeScreenTest, TheTouchIDRowFollowsTheDevice) {
    const struct {
        const char* machine;
        ui::UserInterfaceIdiom idiom;
        ui::Size screen;
        std::vector<std::string> rows;
    } cases[] = {
        {"iPhone10,1", ui::UserInterfaceIdiom::Phone, {375, 667}, kFull},
        {"iPhone10,3", ui::UserInterfaceIdiom::Phone, {375, 812}, {"Change password", "Gesture password", "Use Face ID"}},
        {"iPhone10,1", ui::UserInterfaceIdiom::Pad, {375, 667}, {"Change password", "Gesture password"}},
        {"iPhone5,1", ui::UserInterfaceIdiom::Phone, {320, 568}, {"Change password", "Gesture password"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        sys::setMachineIdentifier(c.machine);
        ui::Device::current().setUserInterfaceIdiom(c.idiom);
        ui::Screen::main().setSize(c.screen);
        open();
        EXPECT_EQ(rows(), c.rows);
    }
    // The alternative list never asks the device.
    open("QZAccountAndSafeVeyViewController");
    // This runs with the last case's device, for which the plain list shows no biometric row.
    EXPECT_EQ(rows().size(), 2u);
}

// The store flag and the app-utility setting both start on. Once biometry reports not enrolled,
// redrawing the row alone turns the switch off and clears both values; no tap is needed. So the
// check runs whenever the cell is configured.
TEST_F(AccountAndSafeScreenTest, DrawingTheSwitchWhileBiometricsCannotBeUsedClearsBothFlags) {
    store().setIsSetFingerVerification(true);
    ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(true));
    open();
    ASSERT_TRUE(fingerSwitch());
    EXPECT_TRUE(fingerSwitch()->isOn());
    EXPECT_TRUE(veskit::QZAppUtil::touchIDEnable());
    sys::LocalAuthentication::shared().setBiometryState(sys::BiometryState::NotEnrolled);
    screen_->tableViewAS()->reloadData();  // the row is drawn again
    window_->layoutIfNeeded();
    ASSERT_TRUE(fingerSwitch());
    EXPECT_FALSE(fingerSwitch()->isOn());
    EXPECT_FALSE(store().isSetFingerVerification());
    EXPECT_FALSE(veskit::QZAppUtil::touchIDEnable());
}

// The switch is the Touch ID page's (whose outcomes that page's test goes
// through); the alternative list's success shows no message.
TEST_F(AccountAndSafeScreenTest, TheSwitchActsAsTheTouchIDPagesAndOnlyThePlainListAnnounces) {
    // Each list runs the three cases in turn. Both stored values start at `before`, the switch is
    // toggled, and the pending evaluation is answered. Success flips the switch and both values to
    // `after`; a user cancel leaves them at `before`.
    const struct {
        bool before;
        sys::EvaluationAnswer answer;
        bool after;
        const char* message;  // the plain list's
    } cases[] = {
        {false, sys::EvaluationAnswer::succeeded(), true, "Touch ID unlock is on"},
        {true, sys::EvaluationAnswer::failed(la::UserCancel), true, nullptr},
        {true, sys::EvaluationAnswer::succeeded(), false, "Touch ID unlock is off"},
    };
    auto& device = sys::LocalAuthentication::shared();
    for (const char* name : {"QZAccountAndSafeViewController", "QZAccountAndSafeVeyViewController"}) {
        const bool plain = std::string(name) == "QZAccountAndSafeViewController";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + (c.before ? ": turned off" : ": turned on"));
            store().setIsSetFingerVerification(c.before);
            ASSERT_TRUE(veskit::QZAppUtil::setTouchIDEnable(c.before));
            open(name);
            // The alternative list holds the row without listing it.
            auto cell = std::dynamic_pointer_cast<QZGestureCodeTableViewCell>(
                screen_->cellForRowAtIndexPath(*screen_->tableViewAS(), {0, 2}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<QZGestureCodeVeyTableViewCell>(cell)), !plain);
            auto sw = cell->gesView()->switchBtn();
            EXPECT_EQ(sw->isOn(), c.before);
            // setOn does not fire the action by itself, so the value-changed event is sent by
            // hand, as a tap would send it.
            sw->setOn(!c.before);
            sw->sendActionsForControlEvents(ui::ControlEventValueChanged);
            // The waiting evaluation is answered with the case's result. Background work is then
            // drained and the UI settled before the switch and flags are read.
            ASSERT_TRUE(device.answerPending(c.answer));
            ASSERT_TRUE(dispatch::waitForBackgroundWork());
            test::uitest::settle();
            EXPECT_EQ(sw->isOn(), c.after);
            EXPECT_EQ(store().isSetFingerVerification(), c.after);
            EXPECT_EQ(veskit::QZAppUtil::touchIDEnable(), c.after);
            // For the cancel case `announced` and the expected value are both false on either
            // list. For the two success cases the message must appear only on the plain list.
            const bool announced = c.message && test::uitest::findByText(c.message);
            EXPECT_EQ(announced, plain && c.message);
            // Letting the message leave keeps findByText in the next case from seeing a stale one.
            test::uitest::advance(1.5);  // the message goes
        }
    }
}

// With a 414x896 screen and this identifier, the plain list titles the row "Use Face ID" and its
// confirmation names Face ID. The alternative list's row still reads "Use Touch ID".
TEST_F(AccountAndSafeScreenTest, ANotchedScreenNamesFaceIDOnlyOnThePlainList) {
    ui::Screen::main().setSize({414, 896});
    sys::setMachineIdentifier("iPhone11,6");
    store().setIsSetFingerVerification(false);
    open();
    ASSERT_TRUE(fingerSwitch());
    EXPECT_EQ(rows().back(), "Use Face ID");
    // Here a real tap on the switch replaces setOn plus a hand-sent event.
    ASSERT_TRUE(test::uitest::tap(fingerSwitch()));
    ASSERT_TRUE(sys::LocalAuthentication::shared().answerPending(sys::EvaluationAnswer::succeeded()));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    test::uitest::settle();
    EXPECT_TRUE(test::uitest::findByText("Face ID unlock is on"));
    test::uitest::advance(1.5);

    open("QZAccountAndSafeVeyViewController");
    auto cell = std::dynamic_pointer_cast<QZGestureCodeTableViewCell>(
        screen_->cellForRowAtIndexPath(*screen_->tableViewAS(), {0, 2}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->gesView()->labelGes()->text(), "Use Touch ID");
}

}  // namespace
