// Starting the program as scripts/run does, on bad input: a device folder that
// cannot be written, one another build left, a command the console does not
// know. Each is one clear line, and nothing of the device or the script is lost.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Files.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

class RunDemoTest : public test::LumenhallTest {
protected:
    fs::path script(const std::string& text) {
        const auto file = root() / "script.txt";
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(RunDemoTest, AFolderThatCannotTakeTheDeviceIsRefusedInOneLineAndLeftAsItWas) {
    const auto file = root() / "a-file";
    std::ofstream(file) << "kept";
    struct Case {
        fs::path home;
        std::string why;
    };
    // /proc/self/fdinfo is a folder that nobody, root included, can create files in.
    for (const Case& c : {Case{file, "is not a folder"}, Case{file / "device", "cannot be written"},
                          Case{"/proc/self/fdinfo", "cannot be written"}}) {
        SCOPED_TRACE(c.home.string());
        auto [status, output] = test::runDemo(c.home, script("tap 同意\n"));
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        EXPECT_EQ(output, "the device folder " + c.home.string() + " " + c.why +
                              "; name another with LUMENHALL_HOME, or start on a new device with --fresh\n");
    }
    EXPECT_EQ(foundation::files::readFile(file).value_or(""), "kept");
}

TEST_F(RunDemoTest, FreshStartsOnANewDeviceAndLeavesTheNamedFolderAlone) {
    const auto kept = root() / "kept";
    const auto journey = script("status\n");
    auto [status, output] = test::runCommand("LUMENHALL_HOME='" + kept.string() + "' '" LUMENHALL_SOURCE_DIR
                                             "/tools/demo-server/run-demo' '" LUMENHALL_BUILD_DIR "' --fresh < '" +
                                             journey.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_FALSE(fs::exists(kept)) << output;
    ASSERT_EQ(output.rfind("device folder: ", 0), 0u) << output;
    const fs::path fresh = output.substr(15, output.find(';') - 15);
    EXPECT_NE(test::commandOutput(output, "status").find("application status 12"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_directory(fresh / "Library")) << output;
    fs::remove_all(fresh);
}

// A device folder an older build left (from before the folders were marked,
// or marked by another build) is said so in one line and used as it is.
TEST_F(RunDemoTest, ADeviceAnotherBuildLeftIsSaidSoOnceAndKept) {
    const auto home = root() / "device";
    fs::create_directories(home / "Library" / "Preferences");
    fs::create_directories(home / "Documents");
    std::ofstream(home / "Documents" / "notes.txt") << "kept";
    const auto journey = script("status\n");
    const std::string older = "the device folder " + home.string() + " was last used by an older build of the program";
    const std::string another = "the device folder " + home.string() + " was last used by another build of the program";
    auto [status, output] = test::runDemo(home, journey);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.rfind(older, 0), 0u) << output;
    EXPECT_EQ(test::occurrences(output, "the device folder "), 1u) << output;
    auto [again, second] = test::runDemo(home, journey);  // marked by this build now
    EXPECT_EQ(second.rfind("device folder: ", 0), 0u) << second;
    std::ofstream(home / "device-build") << "2001-01-01 00:00:00 UTC\n";
    auto [third, other] = test::runDemo(home, journey);
    EXPECT_EQ(other.rfind(another + " (built 2001-01-01 00:00:00 UTC; this one ", 0), 0u) << other;
    EXPECT_EQ(foundation::files::readFile(home / "Documents" / "notes.txt").value_or(""), "kept");
}

TEST_F(RunDemoTest, ACommandTheConsoleDoesNotKnowIsOneLineAndTheScriptGoesOn) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, script("tap 同意\nfrobnicate the device\nstatus\n"));
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(test::commandOutput(output, "frobnicate the device"),
              "> frobnicate the device\nunknown command \"frobnicate\"; \"help\" lists the commands");
    // The consent given before it stands, and the command after it ran.
    const auto shown = test::commandOutput(output, "status");
    EXPECT_NE(shown.find("application status 1"), std::string::npos) << output;
    EXPECT_EQ(shown.find("application status 12"), std::string::npos) << output;
}

}  // namespace
