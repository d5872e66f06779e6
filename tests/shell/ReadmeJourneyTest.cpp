// The README's first run, typed as a reader types it: the commands of its
// table, in order, each after the screen it needs has shown; it ends in the
// app center with a picture of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace fs = std::filesystem;

class ReadmeJourneyTest : public test::LumenhallTest {};

// The commands of the README's first-run table: the code spans of each row's
// first cell, twice over when the cell says so.
std::vector<std::string> firstRunCommands() {
    std::ifstream readme(LUMENHALL_SOURCE_DIR "/README.md");
    std::vector<std::string> commands;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## A first run";
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        const auto cell = line.substr(1, line.find(" |", 1));
        std::vector<std::string> row;
        static const std::regex span("`([^`]+)`");
        for (std::sregex_iterator it(cell.begin(), cell.end(), span), end; it != end; ++it) row.push_back((*it)[1]);
        const int times = cell.find("twice") != std::string::npos ? 2 : 1;
        for (int i = 0; i < times; ++i) commands.insert(commands.end(), row.begin(), row.end());
    }
    return commands;
}

TEST_F(ReadmeJourneyTest, TheFirstRunReachesTheAppCenterAndPicturesIt) {
    const auto commands = firstRunCommands();
    ASSERT_GE(commands.size(), 8u) << "README.md has no first-run table";
    EXPECT_EQ(commands.front(), "tap 同意");
    EXPECT_EQ(commands.back(), "picture");
    // A reader waits for the screen a command needs: the view to tap, the
    // pattern to draw (cleared after the first drawing), the home screen's
    // applications behind the first guide (the second guide frames the first
    // of them, 人事), the app center's rows (Install or Open) to picture.
    const auto script = root() / "first-run.txt";
    {
        std::ofstream out(script);
        bool home = false;
        for (const auto& command : commands) {
            if (command == "tap #dimmingBtn" && !home) {
                out << "wait until 人事\n";
                home = true;
            }
            if (command.rfind("tap ", 0) == 0) out << "wait until " << command.substr(4) << "\n";
            if (command.rfind("draw ", 0) == 0) out << "wait until #viewGestureArea\nwait while Draw the pattern again\n";
            if (command == "picture") out << "wait until Install\n";
            out << command << "\n";
        }
    }
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, script);
    EXPECT_EQ(status, 0) << output;
    for (const char* refusal : {"timed out", "nothing shows", "unknown command", "no field is being edited",
                                "no gesture pattern shows"})
        EXPECT_EQ(output.find(refusal), std::string::npos) << refusal << "\n" << output;
    const auto shot = test::commandOutput(output, "picture");
    const auto at = shot.find("picture: ");
    ASSERT_NE(at, std::string::npos) << output;
    const fs::path picture = shot.substr(at + 9, shot.find('\n', at) - at - 9);
    EXPECT_EQ(picture.parent_path(), home / "pictures");
    EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
    const auto center = test::lastScreen(output.substr(0, output.find("> picture\n")));
    EXPECT_NE(center.find("application status 4"), std::string::npos) << center;
    EXPECT_NE(center.find("id=cellButton.com.dorlo.mail"), std::string::npos) << center;
}

}  // namespace
