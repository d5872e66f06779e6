// The alternative home screen as scripts/run shows it against the demo
// server: reached by class name after the sign-in, its banner, store row and
// empty state; two quick taps on the invitation open the app center once;
// the store row opens it too, where the mail application's button installs
// it, its row looked at every second goes from Wait to Open (never Install
// again) and opens it, and on the mobile network another install asks
// first; the documents row opens the alternative detail, which unfolds its
// introduction, installs (loading to Open, never Install again) and opens
// the application, and the training row's detail says it was removed; back
// home the mail tile shows, two drags in edit mode reorder the tiles, the
// order stays after a visit to the settings, and the done button ends edit
// mode. With the mail application installed and the screen reached again, a
// right swipe slides in the side panel with the installed applications'
// policies, whose copy-and-paste row opens onto its six icons, all inside the
// card, and a left swipe closes it, a tap on the mail tile opens mail, and
// the settings icon leads on. With a newer client on the server the screen
// offers it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

// The line of the dump that holds position `at`.
std::string lineAt(const std::string& dump, std::size_t at) {
    const auto begin = dump.rfind('\n', at);
    const auto from = begin == std::string::npos ? 0 : begin + 1;
    return dump.substr(from, dump.find('\n', from) - from);
}

// A view's frame as the dump prints it on the line that holds `at`.
struct Frame {
    double x = 0, y = 0, width = 0, height = 0;
};
Frame frameOnLine(const std::string& dump, std::size_t at) {
    static const std::regex kFrame(R"(\{\{(-?[0-9.]+), (-?[0-9.]+)\}, \{([0-9.]+), ([0-9.]+)\}\})");
    const std::string line = lineAt(dump, at);
    std::smatch m;
    EXPECT_TRUE(std::regex_search(line, m, kFrame)) << line;
    if (m.empty()) return {};
    return {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

class AltHomeJourneyTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        ::unsetenv("LUMENHALL_DEMO_NEWER_CLIENT");
        LumenhallTest::TearDown();
    }
};

TEST_F(AltHomeJourneyTest, EmptyStateInvitationAppCenterInstallsAndTheTileOrder) {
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
    EXPECT_NE(output.find("id=appCenterTable", invited), std::string::npos);
    // One app center, not two: one step back, the home screen shows again.
    const auto store = test::outputAfter(output, "> tap #appstoreButton", back);
    const std::string returned = output.substr(output.rfind("---- screen", store), store - output.rfind("---- screen", store));
    EXPECT_NE(returned.find("id=QZHomeVeyViewController"), std::string::npos) << returned;
    EXPECT_EQ(returned.find("id=appCenterTable"), std::string::npos) << returned;

    // The list, its mail row installed by its link, then opened from the row.
    at = test::outputAfter(output, "text=\"邮件\"", store);
    at = test::outputAfter(output, "title=\"Install\" id=cellButton.com.dorlo.mail", at);
    at = test::outputAfter(output, "QZAPPCenterVeyViewController.png", at);
    at = test::outputAfter(output, "> tap #cellButton.com.dorlo.mail", at);
    const auto installPress = at;
    at = test::outputAfter(output, "opened URL: itms-services://", at);
    at = test::outputAfter(output, "installed application: com.dorlo.mail", at);
    at = test::outputAfter(output, "title=\"Open\" id=cellButton.com.dorlo.mail", at);
    at = test::outputAfter(output, "> tap #cellButton.com.dorlo.mail", at);
    // Looked at every second, the row went from Wait to Open without offering Install again.
    test::expectInstallSeenThrough(output, "cellButton.com.dorlo.mail", installPress, at, "Wait");
    at = test::outputAfter(output, "opened application: com.dorlo.mail", at);
    // On the mobile network the next install asks first; cancelled, nothing goes out.
    at = test::outputAfter(output, "> tap #cellButton.com.dorlo.calendar", at);
    at = test::outputAfter(output, "You are not on Wi-Fi. Download over the mobile network?", at);
    const auto cancelled = test::outputAfter(output, "> tap Cancel", at);
    const auto detail = test::outputAfter(output, "> tap 文档", cancelled);
    EXPECT_EQ(output.substr(cancelled, detail - cancelled).find("com.dorlo.calendar.plist"), std::string::npos);

    // The documents row opens the detail, built from the server's reply: folded
    // introduction, unfolded by a tap; its button installs (loading, then Open)
    // and opens the application.
    const auto page = test::outputBetween(output, "> tap 文档", "> tap #introductionFold", cancelled);
    EXPECT_NE(page.find("title=\"Application details\""), std::string::npos) << page;
    EXPECT_NE(page.find("text=\"8.34 M | 办公\""), std::string::npos) << page;
    EXPECT_NE(page.find("并一键恢复到任意旧版本。文档.....\" readOnly id=intrTextView"), std::string::npos) << page;
    EXPECT_NE(page.find("QZAppDetailVeyViewController.png"), std::string::npos) << page;
    const auto unfolded = test::commandOutput(output, "tap #introductionFold", detail);
    EXPECT_NE(unfolded.find("离开公司设备后内容不会留存。\" readOnly id=intrTextView"), std::string::npos) << unfolded;
    // The press shows loading and hands the install link over (in either order as the reply comes).
    const auto press = test::outputAfter(output, "> tap #operationButton", detail);
    (void)test::outputAfter(output, "title=\"Loading...\" id=operationButton", press);
    at = test::outputAfter(output, "opened URL: itms-services://", press);
    at = test::outputAfter(output, "com.dorlo.docs.plist", at);
    at = test::outputAfter(output, "title=\"Open\" id=operationButton", at);
    at = test::outputAfter(output, "> tap #operationButton", at);
    // Looked at every second, the button went from loading to Open without offering Install again.
    test::expectInstallSeenThrough(output, "operationButton", press, at, "Loading...");
    at = test::outputAfter(output, "opened application: com.dorlo.docs", at);
    // The training application is listed but removed on the server.
    at = test::outputAfter(output, "> tap 培训", at);
    at = test::outputAfter(output, "text=\"This application no longer exists\"", at);
    const auto home2 = test::outputAfter(output, "> tap Back", test::outputAfter(output, "> tap Back", at) + 1);

    // Back home the mail tile shows.
    at = test::outputAfter(output, "YbButton {{27, 21}, {60, 80}}", home2);
    at = test::outputAfter(output, "text=\"邮件\"", at);

    // The first drag only starts edit mode: the edit bar with its done button.
    at = test::outputAfter(output, "> drag 邮件 to 即时通讯", at);
    at = test::outputAfter(output, "id=headerEdittingView", at);
    at = test::outputAfter(output, "text=\"Done\"", at);
    // After two drags and a visit to the settings: mail, documents, chat.
    at = test::outputAfter(output, "> dump", at);
    const std::string& shown = output;  // a lambda cannot capture a structured binding (clang)
    const auto tileAt = [&](const char* frame, const char* name) {
        at = test::outputAfter(shown, std::string("YbButton ") + frame, at);
        EXPECT_EQ(shown.find("text=\"", at), shown.find(std::string("text=\"") + name + "\"", at)) << name;
    };
    tileAt("{{27, 21}, {60, 80}}", "邮件");
    tileAt("{{114, 21}, {60, 80}}", "文档");
    tileAt("{{201, 21}, {60, 80}}", "即时通讯");
    at = test::outputAfter(output, "id=headerEdittingView", at);
    const auto done = test::commandOutput(output, "tap #finishEdittingButton", at);
    EXPECT_NE(done.find("id=appListScrollView"), std::string::npos) << done;
    EXPECT_EQ(done.find("id=headerEdittingView"), std::string::npos) << done;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

TEST_F(AltHomeJourneyTest, TheSidePanelTheMailTileAndSettings) {
    auto [status, output] =
        test::runDemo(root() / "device", LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/althomepanel.txt");
    EXPECT_EQ(status, 0) << output;
    (void)test::outputAfter(output, "installed application: com.dorlo.mail", 0);

    // Reached again, after its synchronisation kept the installed applications' policies, the
    // side panel: profile, messages, this device and the two of the history, the level, the policies.
    auto at = test::outputAfter(output, "> post push_to_main_vc", 0);
    at = test::outputAfter(output, "> screen QZHomeVeyViewController", at);
    const std::string panel = test::commandOutput(output, "dump all", at);
    for (const char* shown : {"id=sliderView", "text=\"Demo User\"", "text=\"No messages\"", "text=\"This device\"",
                              "text=\"iPad Air\"", "text=\"Security level\"", "text=\"Application policies\"",
                              "text=\"Copy and paste\"", "text=\"Data sharing\"", "text=\"Watermark\""})
        EXPECT_NE(panel.find(shown), std::string::npos) << shown << "\n" << panel;
    EXPECT_NE(panel.find("text=\"iPhone 8\" tag=2002 hidden"), std::string::npos) << panel;
    const std::string devices = test::commandOutput(output, "tap Show all", at);
    EXPECT_NE(devices.find("text=\"iPhone 8\" tag=2002 alpha"), std::string::npos) << devices;
    const std::string folded = test::commandOutput(output, "tap Show less", at);
    EXPECT_NE(folded.find("text=\"iPad Air\""), std::string::npos) << folded;
    EXPECT_EQ(folded.find("text=\"iPhone 8\""), std::string::npos) << folded;
    // Six of the device's applications restrict copy and paste: its row opens onto a full row of
    // five icons and one more, every one inside the card of the policies.
    const auto opened = test::outputAfter(output, "> wait until #backView", at);
    const std::string policies = test::commandOutput(output, "dump all", opened);
    const auto card = policies.find("QZPolicyContentView");
    ASSERT_NE(card, std::string::npos) << policies;
    const Frame ground = frameOnLine(policies, policies.find("View", card + 1));  // the card's own background
    const auto title = policies.find("text=\"Copy and paste\"", card);
    ASSERT_NE(title, std::string::npos) << policies;
    const Frame row = frameOnLine(policies, policies.rfind("QZPolicyDisplayAllView", title));
    EXPECT_NE(policies.find("text=\"6 apps\"", title), std::string::npos) << policies;
    const auto panelAt = policies.find("QZBezierPathView", title);
    ASSERT_NE(panelAt, std::string::npos) << policies;
    EXPECT_EQ(lineAt(policies, panelAt).find(" hidden"), std::string::npos) << lineAt(policies, panelAt);
    const Frame iconPanel = frameOnLine(policies, panelAt);
    // The icons: the lines after the panel's, until another kind of view.
    std::size_t icons = 0;
    for (auto line = policies.find('\n', panelAt) + 1; lineAt(policies, line).find("URLImageView") != std::string::npos;
         line = policies.find('\n', line) + 1, ++icons) {
        const Frame icon = frameOnLine(policies, line);
        const double left = row.x + iconPanel.x + icon.x;
        EXPECT_GE(left, ground.x) << lineAt(policies, line);
        EXPECT_LE(left + icon.width, ground.x + ground.width) << lineAt(policies, line);
        EXPECT_LE(icon.x + icon.width, iconPanel.width) << lineAt(policies, line);
        EXPECT_LE(icon.y + icon.height, iconPanel.height) << lineAt(policies, line);
    }
    EXPECT_EQ(icons, 6u) << policies.substr(panelAt, 800);

    const std::string closed = test::commandOutput(output, "swipe left", at);
    EXPECT_EQ(closed.find("id=sliderView"), std::string::npos) << closed;
    at = test::outputAfter(output, "> swipe left", at);
    const auto open = test::outputAfter(output, "> tap 邮件", at);
    EXPECT_NE(output.find("opened application: com.dorlo.mail", open), std::string::npos) << output.substr(open);
    at = test::outputAfter(output, "> tap #settingArea", open);
    at = test::outputAfter(output, "id=checkUpdateButton", at);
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
    // The notice closes: the screen shows again without it.
    const auto later = test::commandOutput(output, "tap Next time", at);
    EXPECT_NE(later.find("the alert \"New version found: 1.0.1, update now?\" closed with \"Next time\"\n"),
              std::string::npos)
        << later;
    EXPECT_NE(later.find("id=QZHomeVeyViewController"), std::string::npos) << later;
    EXPECT_EQ(later.find("Faster home screen."), std::string::npos) << later;
}

}  // namespace
