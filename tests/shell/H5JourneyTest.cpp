// The H5 runner reached from the console against the demo server, as
// scripts/run < tools/demo-server/journeys/h5.txt shows it.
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

}  // namespace
