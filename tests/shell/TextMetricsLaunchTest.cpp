// The device's cache of text sizes as the program's launch reads it: a file
// that holds a length or a size no saved file holds is not used, the launch
// shows its first screen laid out as with no cache, and the file is written
// again whole.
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

}  // namespace
