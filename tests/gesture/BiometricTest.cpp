// The biometric service of the database-operation object: one callback per
// evaluation on the main thread after the call returned, the mismatch
// message, the settings prompts (a plain alert while the unlock window is
// key), the alert delegate's settings pages, and the device tests.

#include <gtest/gtest.h>

#include <thread>

#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/gesture/GestureFixture.h"

namespace {

using namespace gesturetest;
namespace la = sys::laerror;

// Names which of the four callbacks given to fingerLockMethondWith ran, in their argument order
// (success, fail, five, password); None is never expected by any case.
enum class Called { None, Success, Fail, Five, Password };

// One outcome case. stillUsable chooses whether the answer reaches a pending evaluation or comes
// from the device's state; prompt is the last argument of fingerLockMethondWith; mismatchMessage
// expects a progress overlay with the not-recognised text.
struct BiometricCase {
    const char* name;
    bool stillUsable;  // the device can still evaluate when the reply is handled
    sys::EvaluationAnswer answer;
    bool prompt;
    bool unlockWindowKey;
    Called called;
    const char* promptTitle;  // nullptr: no settings prompt
    bool mismatchMessage;
};

class BiometricTest : public GestureTest, public ::testing::WithParamInterface<BiometricCase> {
protected:
    // Each case starts with Touch ID available and root_ shown in window_, so an alert controller
    // from the operation object is presented on root_.
    void SetUp() override {
        GestureTest::SetUp();
        device().setBiometryState(sys::BiometryState::Available);
        device().setBiometryType(sys::BiometryType::TouchID);
        root_ = std::make_shared<ui::ViewController>();
        window_ = test::uitest::showInWindow(root_);
    }
    // The shared LocalAuthentication whose state, queued answers and pending evaluation the cases
    // drive.
    sys::LocalAuthentication& device() { return sys::LocalAuthentication::shared(); }

    // Starts an evaluation; records which callbacks ran and on which thread.
    void evaluate(bool prompt, std::vector<Called>& calls, bool& onMain, bool& returnedFirst,
                  const std::string& fallback = "验证登录密码") {
        // The thread running the test counts as the main thread; each callback compares its own
        // thread id with this one to set onMain.
        auto main = std::this_thread::get_id();
        auto& returned = returned_;
        // Cleared before the call, so a callback run inside fingerLockMethondWith would record
        // returnedFirst as false.
        returned = false;
        // Builds one closure per Called value that captures calls, onMain and returnedFirst by
        // reference; those locals stay alive because every case calls settleReplies before they go
        // out of scope.
        auto record = [&, main](Called c) {
            return [&, main, c] {
                calls.push_back(c);
                onMain = std::this_thread::get_id() == main;
                returnedFirst = returned;
            };
        };
        // The fallback argument travels to the device; the case test checks it in the pending
        // evaluation's fallbackTitle.
        op().fingerLockMethondWith(record(Called::Success), record(Called::Fail), record(Called::Five),
                                   record(Called::Password), fallback, prompt);
        // Set only once the call has returned; a callback that reads true proves it was delivered
        // later.
        returned = true;
    }
    // Replies are waited for on the background queue, then the UI is settled so work sent back to
    // the main thread runs.
    void settleReplies() {
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        test::uitest::settle();
    }

    std::shared_ptr<ui::ViewController> root_;
    bool returned_ = false;
};

TEST_P(BiometricTest, OneCallbackOnTheMainThreadWithItsMessageOrPrompt) {
    const auto& c = GetParam();
    // A key unlock window with its own root makes the settings prompt a plain AlertView instead of
    // an alert controller on root_, as the "no passcode, unlock window" case expects.
    if (c.unlockWindowKey) {
        auto unlock = QZGesUnLockWindow::sharedInstance();
        unlock->setRootViewController(std::make_shared<ui::ViewController>());
        unlock->makeKeyAndVisible();
    }
    // The answer decides whether the device can still evaluate afterwards.
    if (!c.stillUsable && c.answer.code != la::BiometryLockout)
        device().setBiometryState(c.answer.code == la::PasscodeNotSet ? sys::BiometryState::PasscodeNotSet
                                                                      : sys::BiometryState::NotEnrolled);
    // For "lockout while usable" the lockout answer is queued before the call, so no pending
    // evaluation is left to answer by hand.
    if (c.stillUsable && c.answer.code == la::BiometryLockout) device().enqueueAnswer(c.answer);
    std::vector<Called> calls;
    bool onMain = false, returnedFirst = false;
    // Usable and lockout cases go through a device evaluation; the passcode and enrolment cases
    // reach the else branch, where the state set above answers.
    if (c.stillUsable || c.answer.code == la::BiometryLockout) {
        evaluate(c.prompt, calls, onMain, returnedFirst);
        // True for every case here except the queued lockout, whose answer was already consumed.
        if (!(c.stillUsable && c.answer.code == la::BiometryLockout)) {
            ASSERT_TRUE(device().pendingEvaluation());
            EXPECT_EQ(device().pendingEvaluation()->fallbackTitle, "验证登录密码");
            EXPECT_EQ(device().pendingEvaluation()->reason, "Verify your fingerprint to unlock");
            ASSERT_TRUE(device().answerPending(c.answer));
        }
        if (c.stillUsable && c.answer.code == la::BiometryLockout) device().setBiometryState(sys::BiometryState::Available);
    } else {
        evaluate(c.prompt, calls, onMain, returnedFirst);  // answered at once by the device's state
    }
    // Even when the device has already answered, no callback may run until replies are settled.
    EXPECT_TRUE(calls.empty());  // never before the call returned
    settleReplies();
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0], c.called) << c.name;
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(returnedFirst);
    // Searched from window_, the root window; the overlay only appears for the mismatch case.
    const auto overlays = test::uitest::findAll<ui::ProgressOverlay>(std::static_pointer_cast<ui::View>(window_));
    EXPECT_EQ(!overlays.empty(), c.mismatchMessage) << c.name;
    if (c.mismatchMessage) {
        EXPECT_TRUE(test::uitest::findByText("Fingerprint not recognised. Try again")) << c.name;
    }
    auto presented = std::dynamic_pointer_cast<ui::AlertController>(root_->presentedViewController());
    auto plain = ui::AlertView::visibleAlertViews();
    // Three outcomes: no prompt at all; a plain alert kept in op().alertView() while the unlock
    // window is key; or an alert controller kept in op().alertController().
    if (!c.promptTitle) {
        EXPECT_FALSE(presented) << c.name;
        EXPECT_TRUE(plain.empty()) << c.name;
    } else if (c.unlockWindowKey) {
        EXPECT_FALSE(presented) << c.name;
        ASSERT_EQ(plain.size(), 1u) << c.name;
        EXPECT_EQ(plain[0]->title(), c.promptTitle);
        EXPECT_EQ(op().alertView(), plain[0]);
        // Button 0 of the plain alert closes it and, unlike the alert-controller prompt's OK
        // button, opens no settings page.
        plain[0]->dismissWithClickedButtonIndex(0, false);
        test::uitest::settle();
        EXPECT_TRUE(ui::Application::shared().openedURLs().empty());  // opens nothing
    } else {
        ASSERT_TRUE(presented) << c.name;
        EXPECT_EQ(presented->alertTitle(), std::optional<std::string>(c.promptTitle));
        EXPECT_EQ(op().alertController(), presented);
    }
}

// Makes gtest print only the case name when it reports a parameter.
void PrintTo(const BiometricCase& c, std::ostream* out) { *out << c.name; }

const auto kSuccess = sys::EvaluationAnswer::succeeded();
auto failed(int code) { return sys::EvaluationAnswer::failed(code); }

// Lockout cases expect the five callback; passcode and enrolment cases expect the fail callback,
// with a settings prompt only when prompt is true.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BiometricTest,
    ::testing::Values(
        BiometricCase{"success", true, kSuccess, true, false, Called::Success, nullptr, false},
        BiometricCase{"mismatch", true, failed(la::AuthenticationFailed), true, false, Called::Fail, nullptr, true},
        BiometricCase{"cancel", true, failed(la::UserCancel), true, false, Called::Fail, nullptr, false},
        BiometricCase{"fallback", true, failed(la::UserFallback), true, false, Called::Password, nullptr, false},
        BiometricCase{"lockout while usable", true, failed(la::BiometryLockout), true, false, Called::Five, nullptr, false},
        BiometricCase{"lockout, prompt", false, failed(la::BiometryLockout), true, false, Called::Five,
                      "Touch ID is locked", false},
        BiometricCase{"lockout, no prompt", false, failed(la::BiometryLockout), false, false, Called::Five, nullptr, false},
        BiometricCase{"no passcode, prompt", false, failed(la::PasscodeNotSet), true, false, Called::Fail,
                      "Set a device passcode first", false},
        BiometricCase{"no passcode, unlock window", false, failed(la::PasscodeNotSet), true, true, Called::Fail,
                      "Set a device passcode first", false},
        BiometricCase{"not enrolled, prompt", false, failed(la::BiometryNotEnrolled), true, false, Called::Fail,
                      "Add a fingerprint in Settings first", false},
        BiometricCase{"not enrolled, no prompt", false, failed(la::BiometryNotEnrolled), false, false, Called::Fail,
                      nullptr, false}),
    [](const auto& info) {
        std::string name = info.param.name;
        // gtest accepts only letters, digits and underscores in names; "lockout, prompt" becomes
        // "lockout__prompt", with the comma and the space each replaced.
        for (auto& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// With no passcode the evaluation is answered from the state; tapping the prompt's OK and
// advancing one second opens the passcode settings URL.
TEST_F(BiometricTest, ThePasscodePromptsButtonOpensTheTouchIDSettings) {
    device().setBiometryState(sys::BiometryState::PasscodeNotSet);
    op().fingerLockMethondWith([] {}, [] {}, [] {}, [] {}, "", true);
    settleReplies();
    ASSERT_TRUE(test::uitest::tapText("OK"));
    test::uitest::advance(1.0);
    EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string>{"App-Prefs:root=TOUCHID_PASSCODE"}));
}

// With a null five callback a lockout falls through to the fail callback, and the device then
// reports it cannot use Touch ID and has no lock status.
TEST_F(BiometricTest, ALockoutWithoutAFiveErrorsCallbackFails) {
    device().enqueueAnswer(failed(la::BiometryLockout));
    int fails = 0;
    op().fingerLockMethondWith([] {}, [&] { ++fails; }, nullptr, [] {}, "", false);
    settleReplies();
    EXPECT_EQ(fails, 1);
    EXPECT_FALSE(op().judgeTheDeviceCanUseTouchIDAndSetTouchID());  // locked out now
    EXPECT_EQ(op().fingerLockStatus(), std::nullopt);
}

// The success callback only holds a weak pointer; the screen is gone before the answer, so the
// reply finds nothing, and the pending evaluation is cleared.
TEST_F(BiometricTest, AReplyForAClosedScreenReachesNobody) {
    auto screen = std::make_shared<int>(0);
    std::weak_ptr<int> weak = screen;
    op().fingerLockMethondWith([weak] { if (auto s = weak.lock()) ++*s; }, [] {}, [] {}, [] {}, "", false);
    screen.reset();
    ASSERT_TRUE(device().answerPending(kSuccess));
    settleReplies();  // nothing to reach, nothing breaks
    EXPECT_FALSE(device().pendingEvaluation());
}

// Each row sets a system version and alert tag and taps a button; 12.0 and 10.0 open App-Prefs
// URLs, 9.0 and 8.4 open prefs URLs, while 9.3, button 1 or tag 7 open nothing.
TEST_F(BiometricTest, TheAlertDelegateOpensTheSettingsPageOfItsTag) {
    struct Row {
        const char* version;
        long tag;
        long button;
        const char* url;  // nullptr: nothing opened
    };
    const Row rows[] = {
        {"12.0", 10001, 0, "App-Prefs:root=General&path=ManagedConfigurationList"},
        {"10.0", 10002, 0, "App-Prefs:root=Privacy&path=PHOTOS"},
        {"9.0", 10001, 0, "prefs:root=General&path=ManagedConfigurationList"},
        {"8.4", 10002, 0, "prefs:root=Privacy&path=PHOTOS"},
        {"9.3", 10001, 0, nullptr},
        {"12.0", 10001, 1, nullptr},
        {"12.0", 7, 0, nullptr},
    };
    for (const auto& row : rows) {
        // openedURLs keeps growing across rows, so only entries past this count belong to the
        // current row.
        const auto before = ui::Application::shared().openedURLs().size();
        ui::Device::current().setSystemVersion(row.version);
        ui::AlertView alert("t", "m", op().alertViewDelegate(), std::string("OK"), {"Other"});
        alert.setTag(row.tag);
        // The delegate is called directly with the alert instead of tapping it.
        op().alertViewDelegate()->alertViewClickedButtonAtIndex(alert, row.button);
        const auto& all = ui::Application::shared().openedURLs();
        const std::vector<std::string> opened(all.begin() + static_cast<long>(before), all.end());
        if (row.url) {
            EXPECT_EQ(opened, (std::vector<std::string>{row.url})) << row.version << " " << row.tag;
        } else {
            EXPECT_TRUE(opened.empty()) << row.version << " " << row.tag << " " << row.button;
        }
    }
}

TEST_F(BiometricTest, TheDeviceModelTestKnowsTheModelsWithoutASensor) {
    struct Row {
        const char* machine;
        ui::UserInterfaceIdiom idiom;
        bool can;
    };
    const Row rows[] = {{"iPhone10,3", ui::UserInterfaceIdiom::Phone, true},   // "iPhone X"
                        {"iPhone10,6", ui::UserInterfaceIdiom::Phone, false},  // "iPhoneX"
                        {"iPhone5,1", ui::UserInterfaceIdiom::Phone, false},
                        {"x86_64", ui::UserInterfaceIdiom::Phone, false},
                        {"iPhone9,1", ui::UserInterfaceIdiom::Pad, false},
                        {"iPhone9,1", ui::UserInterfaceIdiom::Unspecified, true}};
    // The machine identifier and idiom are restored after the rows so later tests start from the
    // values they had.
    const auto saved = sys::machineIdentifier();
    for (const auto& row : rows) {
        sys::setMachineIdentifier(row.machine);
        ui::Device::current().setUserInterfaceIdiom(row.idiom);
        EXPECT_EQ(op().judgeTheDeviceCanUseTouchID(), row.can) << row.machine;
    }
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    sys::setMachineIdentifier(saved);
}

}  // namespace
