// A new user's journey through the company-code check on the program against
// the demo server, as scripts/run runs it (journeys/company.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class CompanyJourneyTest : public test::LumenhallTest {};

TEST_F(CompanyJourneyTest, AnUnknownCompanyIsRefusedTheDemoCompanyConfirmedAndTheUserSignsIn) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/company.txt");
    EXPECT_EQ(status, 0) << output;
    const auto typed = output.find("> type nowhere");
    ASSERT_NE(typed, std::string::npos) << output;
    const auto refused = output.find("text=\"The company code does not exist\"", typed);
    ASSERT_NE(refused, std::string::npos) << output;
    const auto retyped = output.find("> type ryn_dorlo", refused);
    ASSERT_NE(retyped, std::string::npos) << output;
    EXPECT_EQ(output.find("The company code does not exist", output.find("> wait while In progress", retyped)), std::string::npos)
        << output;
    const auto signedIn = output.find("---- screen (application status 4 (signed in)) ----", retyped);
    ASSERT_NE(signedIn, std::string::npos) << output;
    EXPECT_NE(output.find("application status 4 (signed in)\n", signedIn), std::string::npos) << output;

    // The demo server saw both lookups, the login and the device sign-in after it.
    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    const std::string log = served.str();
    EXPECT_EQ(test::occurrences(log, "served POST /api/queryByOrgCode"), 2u) << log;
    const auto login = log.find("served POST /tavrix/ryn/base/rest/login");
    ASSERT_NE(login, std::string::npos) << log;
    EXPECT_NE(log.find("served POST /tavrix/ryn/base/rest/client/sign", login), std::string::npos) << log;
}

}  // namespace
