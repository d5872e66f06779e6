// The drawing libraries are loaded when the program first draws, not at its
// launch: a launch that only shows the first screen of an earlier launch (its
// text sizes kept by the device) maps neither cairo nor Pango, and a picture
// then loads them and is written. Read from the loader's own report
// (LD_DEBUG=files) of the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/RunDemo.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::pair<int, std::string> runProgram(const fs::path& home, const std::string& input) {
    return test::launchProgram(home, input, "LD_DEBUG=files ");
}

bool mentions(const std::string& report, const char* what) { return report.find(what) != std::string::npos; }

TEST(LazyLibraries, DrawingLibrariesLoadWithTheFirstPicture) {
    test::TempDir home("lazy-libraries");
    auto [firstStatus, first] = runProgram(home.path(), "quit\\n");  // measures its texts
    ASSERT_EQ(firstStatus, 0) << first;
    auto [status, launch] = runProgram(home.path(), "quit\\n");
    ASSERT_EQ(status, 0) << launch;
    ASSERT_TRUE(mentions(launch, "---- screen")) << launch;
    if (mentions(launch, "file=libcairo.so.2 [0];  needed by"))
        GTEST_SKIP() << "this build links the drawing libraries as usual";
    EXPECT_FALSE(mentions(launch, "file=libcairo")) << "a launch that draws nothing loaded cairo";
    EXPECT_FALSE(mentions(launch, "file=libpango")) << "a launch that draws nothing loaded Pango";

    const fs::path picture = home.path() / "first.png";
    auto [drawnStatus, drawn] = runProgram(home.path(), "picture " + picture.string() + "\\nquit\\n");
    ASSERT_EQ(drawnStatus, 0) << drawn;
    EXPECT_TRUE(mentions(drawn, "file=libcairo.so.2 [0];  dynamically loaded by")) << drawn;
    EXPECT_TRUE(mentions(drawn, "file=libpangocairo-1.0.so.0 [0];  dynamically loaded by")) << drawn;
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_GT(fs::file_size(picture), 1000u);
}

}  // namespace
