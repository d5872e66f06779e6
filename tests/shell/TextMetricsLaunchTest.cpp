// The device's cache of text sizes as the program's launch reads it: a file
// that holds a length or a size no saved file holds is not used, the launch
// shows its first screen laid out as with no cache, and the file is written
// again whole. A file of false sizes that are whole and in range is found by
// measuring its first sizes used again: the screen is then laid out as with no
// cache and the file written again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Files.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextMetricsDamage.h"

namespace {

namespace fs = std::filesystem;

TEST(TextMetricsLaunch, ADamagedCacheFileIsReplacedAndTheFirstScreenShows) {
    test::TempDir home("text-metrics-launch");
    const fs::path file = home.path() / "Device" / "System" / "Library" / "Caches" / "TextMetrics";
    auto [status, first] = test::launchProgram(home.path(), "quit\\n");  // measures its texts and keeps them
    ASSERT_EQ(status, 0) << first;
    const std::string good = foundation::files::readFile(file).value_or("");
    ASSERT_FALSE(good.empty()) << first;

    for (const auto& damaged : test::damagedTextMetrics(good)) {
        if (!damaged.atLaunch) continue;  // the rest are read the same way (TextMeasureCacheTest)
        ASSERT_TRUE(foundation::files::writeFileAtomic(file, damaged.bytes));
        auto [damagedStatus, output] = test::launchProgram(home.path(), "quit\\n");
        EXPECT_EQ(damagedStatus, 0) << damaged.what << "\n" << output;
        EXPECT_NE(output.find("---- screen"), std::string::npos) << damaged.what << "\n" << output;
        EXPECT_EQ(test::lastScreen(output), test::lastScreen(first)) << damaged.what << ": laid out as with no cache";
        EXPECT_EQ(foundation::files::readFile(file).value_or(""), good) << damaged.what << ": replaced whole";
    }
}

TEST(TextMetricsLaunch, FalseSizesAreMeasuredAgainAndTheScreenLaidOutAsWithNoCache) {
    test::TempDir home("text-metrics-false");
    const fs::path file = home.path() / "Device" / "System" / "Library" / "Caches" / "TextMetrics";
    // The terms accepted: the launches show the sign-in screen, whose labels and buttons take their texts' widths.
    auto [accepted, terms] = test::launchProgram(home.path(), "tap 同意\\nquit\\n");
    ASSERT_EQ(accepted, 0) << terms;
    ASSERT_TRUE(foundation::files::removeFile(file));
    // The sizes are measured again a second after the first was taken from the file: within the wait.
    const std::string commands = "wait 1.5\\nquit\\n";
    auto [status, first] = test::launchProgram(home.path(), commands);
    ASSERT_EQ(status, 0) << first;
    ASSERT_NE(first.find("Forgot password?"), std::string::npos) << first;
    const std::string good = foundation::files::readFile(file).value_or("");
    ASSERT_FALSE(good.empty()) << first;
    const auto measured = test::textMetricsEntries(good);
    // The last screen printed, without what the commands printed after it.
    auto screen = [](const std::string& output) {
        const auto last = test::lastScreen(output);
        return last.substr(0, last.find("\n> "));
    };

    for (const auto& damaged : test::falseTextMetrics(good)) {
        ASSERT_TRUE(foundation::files::writeFileAtomic(file, damaged.bytes));
        auto [damagedStatus, output] = test::launchProgram(home.path(), commands);
        EXPECT_EQ(damagedStatus, 0) << damaged.what << "\n" << output;
        EXPECT_EQ(screen(output), screen(first)) << damaged.what << ": laid out as with no cache";
        const auto written = test::textMetricsEntries(foundation::files::readFile(file).value_or(""));
        EXPECT_FALSE(written.empty()) << damaged.what;
        for (const auto& [key, size] : written)
            EXPECT_EQ(size, measured.count(key) ? measured.at(key) : "none") << damaged.what << ": " << key;
    }
}

}  // namespace
