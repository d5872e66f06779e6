// The profile and the settings after a restart, on the program against the
// demo server (tools/demo-server/journeys/profile.txt, then profile-again.txt
// on the same device folder, as scripts/run runs them): what the sign-in and
// the settings stored shows again in the settings list, the side panel and the
// personal information.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class ProfileJourneyTest : public test::LumenhallTest {};

struct Shown {
    const char* what;
    const char* line;  // a part of a printed line
};

// The settings list: the stored settings, as the list's rows show them.
const Shown kSettings[] = {
    {"gesture lock on", R"(text="On" id=detailLabel)"},
    {"lock time", R"(text="No activity for 30 minutes" id=detailLabel)"},
    {"update reminder", R"(text="Every week" id=detailLabel)"},
    {"language", R"(text="English" id=detailLabel)"},
    {"wallpaper", R"(text="Sky" id=detailLabel)"},
};

// The side panel over the home screen and its wallpaper.
const Shown kPanel[] = {
    {"wallpaper", "image=bizhi7"},
    {"name", R"(text="Demo User")"},
    {"mobile", R"(text="13800138000")"},
    {"company name and code", R"(text="多罗科技 - ryn_dorlo")"},
};

// The personal information, row by row.
const Shown kPersonal[] = {
    {"name", R"(text="Demo User" id=secLabel)"},
    {"user name", R"(text="demo" id=secLabel)"},
    {"mobile", R"(text="13800138000" id=infoTextField)"},
    {"e-mail", R"(text="demo.user@dorlo.example" id=secLabel)"},
    {"department", R"(text="Engineering/Mobile devices" id=secLabel)"},
    {"job title", R"(text="Field engineer" id=secLabel)"},
    {"employee number", R"(text="DL-0042" id=secLabel)"},
};

// The screens the "dump" commands printed, in order.
std::vector<std::string> dumps(const std::string& output) {
    std::vector<std::string> screens;
    for (auto at = output.find("> dump\n"); at != std::string::npos; at = output.find("> dump\n", at + 1))
        screens.push_back(test::commandOutput(output, "dump", at));
    return screens;
}

void expectShows(const std::string& screen, std::span<const Shown> rows, const std::string& when) {
    for (const auto& row : rows)
        EXPECT_NE(screen.find(row.line), std::string::npos) << when << ": " << row.what << "\n" << screen;
}

// Each run checks the settings list, then the side panel, then the personal information.
void expectEveryRow(const std::string& output, const std::string& when) {
    const auto screens = dumps(output);
    ASSERT_EQ(screens.size(), 3u) << output;
    EXPECT_NE(screens[0].find(R"(title="Settings")"), std::string::npos) << screens[0];
    expectShows(screens[0], kSettings, when);
    EXPECT_NE(screens[1].find("QZPersionalMessView"), std::string::npos) << screens[1];
    expectShows(screens[1], kPanel, when);
    EXPECT_NE(screens[2].find(R"(title="Personal information")"), std::string::npos) << screens[2];
    expectShows(screens[2], kPersonal, when);
}

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ProfileJourneyTest, EveryProfileRowAndStoredSettingOutlivesARestart) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/profile.txt");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("timed out"), std::string::npos) << output;
    expectEveryRow(output, "signed in");

    // Started again on the same device folder, twice: the demo server, started
    // anew each time, answers the launch's device sign-in without the profile.
    // Its reply was taken in the first restart (the configuration request that
    // follows it was served), so the second start shows what it left.
    for (const char* when : {"after a restart", "after a second restart"}) {
        auto [again, restarted] =
            test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/profile-again.txt");
        ASSERT_EQ(again, 0) << restarted;
        EXPECT_EQ(restarted.find("timed out"), std::string::npos) << restarted;
        EXPECT_NE(restarted.find("---- screen (application status 4 (signed in)) ----"), std::string::npos) << restarted;
        const std::string served = textOf(home / "demo-server.log");
        EXPECT_NE(served.find("served POST /tavrix/ryn/base/rest/client/sign"), std::string::npos) << served;
        EXPECT_NE(served.find("served GET /tavrix/ryn/base/rest/getAppConfig"), std::string::npos) << served;
        expectEveryRow(restarted, when);
        EXPECT_NE(restarted.find("-QZHomeViewController.png"), std::string::npos) << restarted;
        EXPECT_NE(restarted.find("-QZPersonInfoViewController.png"), std::string::npos) << restarted;
    }
}

}  // namespace
