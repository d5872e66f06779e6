// The program itself: run with a command script on standard input against
// the demo server, as scripts/run runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/LumenhallTest.h"
#include "tests/shell/RunDemo.h"

namespace {

class ProgramTest : public test::LumenhallTest {};

TEST_F(ProgramTest, RunsAScriptAgainstTheDemoServerAndEndsCleanly) {
    const auto script = root() / "script.txt";
    std::ofstream(script) << "# a first look\n"
                             "status\n"
                             "wait 0.2\n"
                             "post push_to_main_vc\n"
                             "open tavrixportal://vpnoption=1&bundleId=com.demo.mail from com.unknown\n"
                             "push {\"aps\":{\"alert\":{\"msg\":{\"code\":44,\"des\":\"Mail\"}}}}\n"
                             "background\n"
                             "advance 400\n"
                             "foreground\n"
                             "tap Workspace\n"
                             "bogus\n";
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, script);
    EXPECT_EQ(status, 0) << output;
    // The first screen of a new device: the consent page, its text above the two buttons.
    const auto first = output.find("---- screen (application status 12 (privacy consent)) ----");
    ASSERT_NE(first, std::string::npos) << output;
    const auto page = output.substr(first, output.find("> ", first) - first);
    EXPECT_NE(page.find("WebView {{0, 0}, {375, 617}} id=authorizationWebView"), std::string::npos) << output;
    EXPECT_NE(page.find("title=\"不同意\""), std::string::npos) << output;
    EXPECT_NE(page.find("title=\"同意\""), std::string::npos) << output;
    EXPECT_NE(output.find("> post push_to_main_vc"), std::string::npos);
    // The home screen after the notification, with nobody signed in: the springboard's title and the dock.
    EXPECT_NE(output.find("text=\"Workspace\""), std::string::npos) << output;
    EXPECT_NE(output.find("DockView"), std::string::npos) << output;
    EXPECT_NE(output.find("unknown command \"bogus\""), std::string::npos);
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
    // The device was provisioned for the demo server.
    EXPECT_TRUE(std::filesystem::exists(home / "demo-ca.pem"));
    EXPECT_TRUE(std::filesystem::exists(home / "demo-login-qr.png"));
}

TEST_F(ProgramTest, RefusingTheTermsEndsTheProgramAndTheNextLaunchAsksAgain) {
    const auto script = root() / "refuse.txt";
    std::ofstream(script) << "tap 不同意\nstatus\n";
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, script);
    EXPECT_EQ(status, 0) << output;
    const auto refused = output.find("> tap 不同意");
    ASSERT_NE(refused, std::string::npos) << output;
    EXPECT_NE(output.find("---- the application has ended ----", refused), std::string::npos) << output;
    EXPECT_EQ(output.find("> status", refused), std::string::npos) << output;  // nothing ran after the end
    auto [again, second] = test::runDemo(home, script);
    EXPECT_EQ(again, 0) << second;
    EXPECT_NE(second.find("---- screen (application status 12 (privacy consent)) ----"), std::string::npos) << second;
}

// The whole sign-in and lock journey of a new user (tools/demo-server/journey.txt).
TEST_F(ProgramTest, TheWholeSignInAndLockJourneyOfANewUserEndsOnTheHomeScreenEachTime) {
    const auto home = root() / "device";
    // Named, not bound: the lambdas below read the output (clang 14 lets no lambda name a binding).
    const auto run = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journey.txt");
    const std::string& output = run.second;
    EXPECT_EQ(run.first, 0) << output;
    // The part of the output from `command` on to the next command of the same kind.
    auto after = [&](const std::string& command, std::size_t from) {
        const auto at = output.find("> " + command + "\n", from);
        EXPECT_NE(at, std::string::npos) << command << "\n" << output;
        return at == std::string::npos ? output.size() : at;
    };
    auto statusAfter = [&](std::size_t from) {
        const auto at = output.find("> status\n", from);
        return at == std::string::npos ? std::string() : output.substr(at + 9, output.find('\n', at + 9) - at - 9);
    };
    auto shows = [&](const std::string& what, std::size_t from, std::size_t to) {
        const auto at = output.find(what, from);
        return at != std::string::npos && at < to;
    };
    // 1. Consent, then the live login.
    EXPECT_EQ(statusAfter(0), "application status 12 (privacy consent)");
    const auto agreed = after("tap 同意", 0);
    EXPECT_EQ(statusAfter(agreed), "application status 1 (login)");
    // 2. The password login sets the pattern and ends on the home screen.
    const auto login = after("tap #loginButton", agreed);
    EXPECT_TRUE(shows("Set gesture password", login, output.size())) << output;
    const auto home1 = after("tap #dimmingBtn", login);
    const auto lock = after("foreground", home1);
    EXPECT_EQ(statusAfter(home1), "application status 4 (signed in)");
    EXPECT_TRUE(shows("QZHomeViewController.png", home1, lock)) << output;
    // 3. Back after the lock interval: the unlock window, then the home screen.
    const auto unlocked = after("draw 1 2 3 6 9", lock);
    EXPECT_TRUE(shows("QZGraphUnlockViewController.png", lock, unlocked)) << output;
    const auto out1 = after("post logOut", unlocked);
    EXPECT_TRUE(shows("QZHomeViewController.png", unlocked, out1)) << output;
    // 4. The plain login: the SMS form with the demo mobile, the countdown, the code.
    const auto plain = after("screen QZLoginViewController", out1);
    const auto smsMode = after("tap #firstLogIn", plain);
    const auto code = after("tap #getVerCodeBtn", smsMode);
    EXPECT_TRUE(shows("text=\"13800138000\" placeholder=\"Mobile number\" id=userNameTextField", smsMode, code))
        << output;
    const auto plainLogin = after("tap #loginButton", code);
    EXPECT_TRUE(shows("S\" id=getVerCodeBtn", code, plainLogin)) << output;
    const auto out2 = after("post logOut", plainLogin);
    EXPECT_TRUE(shows("QZHomeViewController.png", plainLogin, out2)) << output;
    EXPECT_EQ(statusAfter(plainLogin), "application status 4 (signed in)");
    // 5. The live login in SMS mode with the mobile filled in; a new code signs in.
    const auto liveCode = after("tap #verCodeButton", out2);
    EXPECT_TRUE(shows("text=\"13800138000\" placeholder=\"Mobile number\" id=userNameTextField", out2, liveCode))
        << output;
    const auto liveLogin = after("tap #loginButton", liveCode);
    EXPECT_TRUE(shows("S\" id=qzLabel", liveCode, liveLogin)) << output;
    EXPECT_TRUE(shows("QZHomeViewController.png", liveLogin, output.size())) << output;
    EXPECT_EQ(statusAfter(liveLogin), "application status 4 (signed in)");
    EXPECT_NE(output.find("---- the application has ended ----", liveLogin), std::string::npos) << output;

    // The demo server saw the password login, two codes and two phone logins,
    // each followed by the device sign-in.
    std::stringstream served;
    served << std::ifstream(home / "demo-server.log").rdbuf();
    const std::string log = served.str();
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("served POST /tavrix/ryn/base/rest/login\n"), 1u) << log;
    EXPECT_EQ(count("served POST /tavrix/ryn/base/rest/sendSms\n"), 2u) << log;
    EXPECT_EQ(count("served POST /tavrix/ryn/base/rest/loginPhone\n"), 2u) << log;
    EXPECT_EQ(count("served POST /tavrix/ryn/base/rest/client/sign\n"), 3u) << log;
}

}  // namespace
