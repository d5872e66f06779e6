// The pages the settings lists open, as a new user meets them on the program
// against the demo server (tools/demo-server/journeys/veysettingpages.txt, as
// scripts/run runs it).
#include <gtest/gtest.h>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class VeySettingPagesJourneyTest : public test::LumenhallTest {};

TEST_F(VeySettingPagesJourneyTest, SupportDownloadAndAboutPages) {
    const auto home = root() / "device";
    auto [status, output] =
        test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/veysettingpages.txt");
    ASSERT_EQ(status, 0) << output;
    // Support: the tap dials the number shown; the e-mail line opens nothing.
    auto at = test::outputAfter(output, "> screen QZSupportVeyViewController", 0);
    at = test::outputAfter(output, "> tap #phoneLabelButton", at);
    at = test::outputAfter(output, "opened URL: tel:400-860-2046", at);
    EXPECT_EQ(test::commandOutput(output, "tap #mailLabelButton", at).find("opened URL"), std::string::npos);
    // Download: the demo server's download view; both download links refused, the page stays.
    at = test::outputAfter(output, "> screen QZGetQACodeVeyViewController", at);
    at = test::outputAfter(output, "/#/download\"", at);
    for (const char* link : {"link https://apps.customer.example:8443/app/downLoadIOS?platform=ios",
                             "link https://apps.customer.example:8443/app/downLoadAndroid"}) {
        const std::string shown = test::commandOutput(output, link, at);
        const auto after = shown.find('\n');
        ASSERT_NE(after, std::string::npos) << shown;
        EXPECT_EQ(shown.find("downLoad", after), std::string::npos) << shown;
        at = test::outputAfter(output, link, at);
    }
    // About: the four lines.
    at = test::outputAfter(output, "> screen QZAboutVeyViewController", at);
    at = test::outputAfter(output, "RYN ", at);
    at = test::outputAfter(output, "SandBox V", at);
    at = test::outputAfter(output, "BuildTime 20", at);
    test::outputAfter(output, "UUID ", at);
}

}  // namespace
