// The H5 runner reached from the console against the demo server, as
// scripts/run < tools/demo-server/journeys/h5.txt shows it, and the company's
// H5 applications installed and opened from the home screen and the app
// center (journeys/h5apps.txt).
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class H5JourneyTest : public test::LumenhallTest {};

TEST_F(H5JourneyTest, TheRunnerShowsItsBarAndTheFailureViewWithoutAnApplication) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/h5.txt");
    EXPECT_EQ(status, 0) << output;
    const auto pushed = output.find("> screen QZH5AppViewController");
    ASSERT_NE(pushed, std::string::npos) << output;
    const auto dump = output.find("> dump", pushed);
    ASSERT_NE(dump, std::string::npos) << output;
    for (const char* shown : {"id=h5WebView", "id=h5NoDataView", "image=LostNet_H",
                              "image=Close_H", "image=LeftArrow_H disabled", "image=Refresh_H",
                              "image=RightArrow_H disabled"})
        EXPECT_NE(output.find(shown, dump), std::string::npos) << shown << "\n" << output;
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

TEST_F(H5JourneyTest, TheHrAndTravelApplicationsDownloadInstallAndOpen) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/h5apps.txt");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("timed out"), std::string::npos) << output;

    // The home screen's tap installed 人事: the app center offers to open it.
    const auto center = test::outputAfter(output, "> tap 应用商店", 0);
    const auto hrTitles = test::buttonTitles(output, "cellButton.com.dorlo.h5.hr", center);
    ASSERT_FALSE(hrTitles.empty()) << output;
    EXPECT_EQ(hrTitles.back(), "Open");
    // The travel row: Wait, then Open, and Open runs it on its start page.
    const auto press = test::outputAfter(output, "> tap #cellButton.com.dorlo.h5.travel\n", center);
    const auto openPress = test::outputAfter(output, "> tap #cellButton.com.dorlo.h5.travel\n", press + 1);
    test::expectInstallSeenThrough(output, "cellButton.com.dorlo.h5.travel", press, openPress, "Wait", 2);
    const auto travel = test::commandsBetween(output, "tap #cellButton.com.dorlo.h5.travel", "tap at 19 42", openPress);
    EXPECT_NE(travel.find("com.dorlo.h5.travel/index.html\" title=\"差旅\""), std::string::npos) << travel;

    // Back on the home screen, 人事 opens in the runner.
    const auto hr = test::commandsBetween(output, "tap 人事", "apps", test::outputAfter(output, "> tap #Back", openPress));
    EXPECT_NE(hr.find("com.dorlo.h5.hr/index.html\" title=\"人事\""), std::string::npos) << hr;
    EXPECT_NE(hr.find("NavigationBar {{0, 20}, {375, 44}} title=\"人事\""), std::string::npos) << hr;
    const auto apps = test::commandOutput(output, "apps");
    EXPECT_NE(apps.find("H5: com.dorlo.h5.hr 1.0.5"), std::string::npos) << apps;
    EXPECT_NE(apps.find("H5: com.dorlo.h5.travel 1.0.4"), std::string::npos) << apps;
}

}  // namespace
