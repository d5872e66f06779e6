// The program itself: run with a command script on standard input against
// the demo server, as scripts/run runs it.
#include <gtest/gtest.h>

#include <fstream>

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
    const auto first = output.find("---- screen (application status 12) ----");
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
    EXPECT_NE(second.find("---- screen (application status 12) ----"), std::string::npos) << second;
}

}  // namespace
