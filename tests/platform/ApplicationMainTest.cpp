// The application's start-up on the stand-in platform: the delegate made by
// class name, the state changes it hears, URLs of our schemes, termination.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Responder.h"
#include "tests/support/LumenhallTest.h"

namespace {

using foundation::Value;

// Appends one string for each delegate callback to a list shared by every instance, so the test
// can compare the whole order of calls even though the registry, not the test, makes the delegate.
class RecordingDelegate : public ui::Responder, public ui::ApplicationDelegate {
public:
    // A static local keeps one list for the whole process; SetUp clears it so each test starts
    // from empty.
    static std::vector<std::string>& events() {
        static std::vector<std::string> list;
        return list;
    }
    // The comma operator records "launch" and then returns true, which reports a successful
    // launch.
    bool didFinishLaunchingWithOptions(const Value&) override { return note("launch"), true; }
    void applicationWillResignActive() override { note("resign"); }
    void applicationDidEnterBackground() override { note("background"); }
    void applicationWillEnterForeground() override { note("foreground"); }
    void applicationDidBecomeActive() override { note("active"); }
    void applicationWillTerminate() override { note("terminate"); }
    bool openURL(const std::string& url, const Value& options) override {
        note("url " + url + " from " + options[ui::kOpenURLOptionsSourceApplicationKey].stringValue());
        return true;
    }

private:
    static void note(const std::string& e) { events().push_back(e); }
};

class ApplicationMainTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        // The class must be registered under this name before ApplicationMain::start looks it up.
        ui::ClassRegistry::shared().registerClass<RecordingDelegate>("TestRecordingAppDelegate", "Responder");
        RecordingDelegate::events().clear();
    }
};

TEST_F(ApplicationMainTest, LaunchesTheDelegateAndPassesOnTheStates) {
    // A bundle that declares the scheme "demoapp".
    const auto bundle = root() / "bundle";
    std::filesystem::create_directories(bundle);
    auto info = Value::dict({{"CFBundleIdentifier", "com.test.app"},
                             {"CFBundleURLTypes", Value::array({Value::dict(
                                                      {{"CFBundleURLSchemes", Value::array({Value("demoapp")})}})})}});
    std::ofstream(bundle / "Info.plist") << *info.toXmlPlist();
    foundation::bundle::setMainBundlePath(bundle);

    // Starting with the registered class name makes the delegate, and launching records "launch"
    // and then "active", the first two entries in the expected list.
    ASSERT_TRUE(ui::ApplicationMain::start("TestRecordingAppDelegate"));
    auto& app = ui::Application::shared();
    // Going from Active to Background records "resign" and then "background"; the return to Active
    // below records "foreground" and then "active".
    app.setApplicationState(ui::ApplicationState::Background);
    app.setApplicationState(ui::ApplicationState::Active);
    // This call passes a source application, and the delegate writes that source into its entry.
    EXPECT_TRUE(ui::ApplicationMain::openURLFromApplication("demoapp://a=1", std::string("com.other")));
    // No source is given here, so the source read in openURL is an empty string, which gives the
    // entry ending in "from ".
    EXPECT_TRUE(app.openURL("demoapp://b=2"));
    // Draining runs all main-loop work queued so far, before terminate adds the last entry.
    dispatch::mainloop::drain();
    // Terminating records "terminate" through the delegate and keeps 3 as the exit code that is
    // read back below.
    ui::ApplicationMain::terminate(3);
    EXPECT_EQ(RecordingDelegate::events(),
              (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                        "url demoapp://a=1 from com.other", "url demoapp://b=2 from ", "terminate"}));
    EXPECT_EQ(app.exitCode(), 3);
}

TEST_F(ApplicationMainTest, UnknownDelegateClassStartsNothing) {
    EXPECT_FALSE(ui::ApplicationMain::start("NoSuchDelegate"));
    EXPECT_FALSE(ui::ApplicationMain::delegate());
    EXPECT_FALSE(ui::ApplicationMain::openURLFromApplication("demoapp://x", std::nullopt));
    // When the delegate class is unknown, run gives 1 without starting anything.
    EXPECT_EQ(ui::ApplicationMain::run("NoSuchDelegate"), 1);
}

}  // namespace
