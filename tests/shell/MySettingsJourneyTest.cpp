// The my-settings screens as a new user meets them on the program against the
// demo server (tools/demo-server/journeys/mysettings.txt, as scripts/run runs it).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class MySettingsJourneyTest : public test::LumenhallTest {};

TEST_F(MySettingsJourneyTest, EntriesCheckedSignatureAndAnAvatarPick) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/mysettings.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "> screen QZMySettingViewController", 0);
    at = test::outputAfter(output, "title=\"我的设置\"", at);
    // A bad number raises the alert; a good one does not.
    at = test::outputAfter(output, "> type 1990013800", at);
    at = test::outputAfter(output, "请您输入11位手机号码", at);
    at = test::outputAfter(output, "> type 138 0013 8000", at);
    const auto goodPhone = at;
    at = test::outputAfter(output, "> tap #Back", at);
    EXPECT_EQ(output.substr(goodPhone, at - goodPhone).find("请您输入11位手机号码"), std::string::npos);
    // The same for the address.
    at = test::outputAfter(output, "> type lin@dorlo", at);
    at = test::outputAfter(output, "请您输入正确的邮箱号码", at);
    at = test::outputAfter(output, "> type lin@dorlo.com", at);
    const auto goodMail = at;
    at = test::outputAfter(output, "> tap #Back", at);
    EXPECT_EQ(output.substr(goodMail, at - goodMail).find("请您输入正确的邮箱号码"), std::string::npos);
    // The signature, then the list with its bar again.
    at = test::outputAfter(output, "> tap 个性签名", at);
    at = test::outputAfter(output, "今天也要加油", at);
    at = test::outputAfter(output, "title=\"我的设置\"", at);
    // The avatar: a file that is no picture is refused, the picture is taken,
    // and the head-image screen asks the server once.
    at = test::outputAfter(output, "> pick no-such-picture.png", at);
    at = test::outputAfter(output, "pick refused", at);
    at = test::outputAfter(output, "> pick demo-login-qr.png", at);
    at = test::outputAfter(output, "title=\"相机胶卷\"", at);
    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    EXPECT_EQ(test::occurrences(served.str(), "served POST /setting/resource"), 1u) << served.str();
    test::outputAfter(output, "title=\"我的设置\"", at);
}

}  // namespace
