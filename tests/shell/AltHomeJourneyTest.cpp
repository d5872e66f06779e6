// The alternative home screen as scripts/run shows it against the demo
// server: reached by class name after the sign-in, its banner, store row and
// empty state; two quick taps on the invitation open the app center once;
// the store row and the settings icon lead on; after three applications were
// installed from the signed-in home screen their tiles show, two drags in
// edit mode reorder them, the order stays after a visit to the settings, the
// done button ends edit mode, and a tap opens the mail application. With a
// newer client on the server the screen offers it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class AltHomeJourneyTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        ::unsetenv("LUMENHALL_DEMO_NEWER_CLIENT");
        LumenhallTest::TearDown();
    }
};

TEST_F(AltHomeJourneyTest, EmptyStateInvitationStoreSettingsAndTheInstalledMailTile) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/althome.txt");
    EXPECT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "> screen QZHomeVeyViewController", 0);
    at = test::outputAfter(output, "id=hearderImageView", at);
    at = test::outputAfter(output, "text=\"App Store\" id=noteLabel", at);
    at = test::outputAfter(output, "text=\"No application installed yet\"", at);
    at = test::outputAfter(output, "picture: ", at);

    const auto invited = test::outputAfter(output, "> tap #toInstallButton x2", at);
    const auto back = test::outputAfter(output, "> tap Back", invited);
    EXPECT_NE(output.find("title=\"App center (alternative)\"", invited), std::string::npos);
    // One app center, not two: one step back, the home screen shows again.
    const auto store = test::outputAfter(output, "> tap #appstoreButton", back);
    const std::string returned = output.substr(output.rfind("---- screen", store), store - output.rfind("---- screen", store));
    EXPECT_NE(returned.find("id=QZHomeVeyViewController"), std::string::npos) << returned;
    EXPECT_EQ(returned.find("App center (alternative)"), std::string::npos) << returned;
    at = store;
    at = test::outputAfter(output, "text=\"App center (alternative)\"", at);
    at = test::outputAfter(output, "> tap #settingArea", at);
    at = test::outputAfter(output, "id=checkUpdateButton", at);

    at = test::outputAfter(output, "> tap 邮件", at);
    at = test::outputAfter(output, "> screen QZHomeVeyViewController", at);
    at = test::outputAfter(output, "YbButton {{27, 21}, {60, 80}}", at);
    at = test::outputAfter(output, "text=\"邮件\"", at);

    // The first drag only starts edit mode: the edit bar with its done button.
    at = test::outputAfter(output, "> drag 邮件 to 即时通讯", at);
    at = test::outputAfter(output, "id=headerEdittingView", at);
    at = test::outputAfter(output, "text=\"Done\"", at);
    // After two drags and a visit to the settings: mail, documents, chat.
    at = test::outputAfter(output, "> tap Back", at);
    at = test::outputAfter(output, "> dump", at);
    at = test::outputAfter(output, "YbButton {{27, 21}, {60, 80}}", at);
    EXPECT_EQ(output.find("Label", at), output.find("Label {{-5, 67}, {70, 13}} text=\"邮件\"", at));
    at = test::outputAfter(output, "YbButton {{114, 21}, {60, 80}}", at);
    EXPECT_EQ(output.find("Label", at), output.find("Label {{-5, 67}, {70, 13}} text=\"文档\"", at));
    at = test::outputAfter(output, "YbButton {{201, 21}, {60, 80}}", at);
    EXPECT_EQ(output.find("Label", at), output.find("Label {{-5, 67}, {70, 13}} text=\"即时通讯\"", at));
    at = test::outputAfter(output, "id=headerEdittingView", at);
    const auto done = test::commandOutput(output, "tap #finishEdittingButton", at);
    EXPECT_NE(done.find("id=appListScrollView"), std::string::npos) << done;
    EXPECT_EQ(done.find("id=headerEdittingView"), std::string::npos) << done;

    const auto open = test::outputAfter(output, "> tap 邮件", at);
    EXPECT_NE(output.find("opened application: com.dorlo.mail", open), std::string::npos) << output.substr(open);
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

TEST_F(AltHomeJourneyTest, ANewerClientIsOfferedAndNextTimeOnlyClosesIt) {
    ASSERT_EQ(::setenv("LUMENHALL_DEMO_NEWER_CLIENT", "1", 1), 0);
    auto [status, output] =
        test::runDemo(root() / "device", LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/althomeupdate.txt");
    ASSERT_EQ(status, 0) << output;
    auto at = test::outputAfter(output, "> screen QZHomeVeyViewController", 0);
    at = test::outputAfter(output, "text=\"Faster home screen.\"", at);
    at = test::outputAfter(output, "title=\"Next time\"", at);
    at = test::outputAfter(output, "title=\"Update\"", at);
    // The notice fades: the screen shows again without it.
    const auto later = test::commandOutput(output, "wait 1", test::outputAfter(output, "> tap Next time", at));
    EXPECT_NE(later.find("id=QZHomeVeyViewController"), std::string::npos) << later;
    EXPECT_EQ(later.find("Faster home screen."), std::string::npos) << later;
}

}  // namespace
