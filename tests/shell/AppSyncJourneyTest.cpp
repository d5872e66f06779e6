// The change and policy synchronisation on the program against the demo
// server, as scripts/run runs it (journeys/appsync.txt): a push and the
// security certification window fetch the changes of the installed mail
// application, and the user's tables in Documents/zid.sqlite hold it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

class AppSyncJourneyTest : public test::LumenhallTest {};

TEST_F(AppSyncJourneyTest, APushAndTheCertificationWindowBringTheMailApplicationIntoTheUsersTables) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/appsync.txt");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("installed application: com.dorlo.mail\n"), std::string::npos) << output;
    const auto pushed = output.find("> push ");
    ASSERT_NE(pushed, std::string::npos) << output;
    EXPECT_NE(output.find("application status 4 (signed in)\n"), std::string::npos) << output;
    // The certification window shows its succeeded state.
    const auto started = output.find("> tap ", output.find("> open tavrixportal://appvalidtime=1", pushed));
    ASSERT_NE(started, std::string::npos) << output;
    EXPECT_NE(output.find("QZSecurityCertificateWindow", pushed), std::string::npos) << output;

    // The push and the window each sent the list, the changes and the report.
    std::ifstream in(home / "demo-server.log");
    std::stringstream served;
    served << in.rdbuf();
    const std::string log = served.str();
    EXPECT_EQ(test::occurrences(log, "served POST /tavrix/ryn/app/rest/v1/changes"), 2u) << log;
    EXPECT_EQ(test::occurrences(log, "served POST /tavrix/ryn/base/rest/report"), 2u) << log;
    EXPECT_GE(test::occurrences(log, "served POST /tavrix/ryn/app/rest/list"), 2u) << log;

    // The user's tables, read with sqlite3.
    const std::string db = (home / "Documents" / "zid.sqlite").string();
    auto sql = [&](const std::string& query) {
        auto [code, out] = test::runCommand("sqlite3 -separator '|' '" + db + "' \"" + query + "\"");
        EXPECT_EQ(code, 0) << out;
        return out;
    };
    auto [code, user] = test::runCommand("sqlite3 '" + db +
                                         "' \"select substr(name, 5) from sqlite_master where name like 'user%'\"");
    ASSERT_EQ(code, 0) << user;
    ASSERT_FALSE(user.empty()) << "no installed table";
    const std::string id = user.substr(0, user.find('\n'));
    EXPECT_EQ(sql("select pkgName, versionName, appName, appStatus from user" + id),
              "com.dorlo.mail|1.0.0|邮件|1\n");
    // Two replies report the mail application: the clicked table holds it once,
    // its empty columns empty.
    EXPECT_EQ(sql("select pkgName, versionName, quote(appRebUrl) from appListClicked" + id),
              "com.dorlo.mail|1.0.0|NULL\n");
    EXPECT_EQ(sql("select pkgName from appPolicyList" + id), "com.dorlo.mail\n");
    EXPECT_EQ(sql("select count(*) from allUserDeleteApps" + id), "0\n");
}

}  // namespace
