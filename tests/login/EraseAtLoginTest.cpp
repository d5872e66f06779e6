// The erase that a login reply with code 93 orders, through the screen's
// reply handler (the request layer's registry takes 93 before the screen
// sees it): its steps in order, the user's tables, the report at the
// loopback server, and an order that is not newer.
#include <gtest/gtest.h>

#include "LoginFlowFixture.h"
#include "common/QZAppStatus.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/AuthorizationRecord.h"
#include "tests/support/LogCapture.h"

namespace {

using foundation::Value;
using logintest::kReportPath;

class EraseAtLoginTest : public logintest::LoginFlowFixture {
protected:
    void SetUp() override {
        LoginFlowFixture::SetUp();
        server_->on("POST", kReportPath, reply(R"({"code":10})"));
        observer_ = std::make_shared<int>(0);
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer_, "logOut", [this](const foundation::Notification&) { ++logOuts_; });
    }
    // A signed-in user "u7" with two applications in the user's tables.
    void populate() {
        auto& s = store();
        s.setClientUserId(std::string("u7"));
        s.setSessionToken(std::string("old-session"));
        s.setLoginCompanyCode(std::string("ACME"));
        s.setDeviceEraseToken(std::string("erase-token-1"));
        s.setClientUserFileName(std::string("useru7"));
        s.setUserAppListName(std::string("appListu7"));
        s.setUserClickedAppListName(std::string("appListClickedu7"));
        auto db = Rowbase::shareDatabase();
        ASSERT_TRUE(db);
        for (const char* table : {"useru7", "appListu7", "appListClickedu7"}) {
            if (!db->vt_isExistTable(table)) {
                ASSERT_TRUE(db->vt_createTable(table, QZModelAppCommonInfo::reflection()));
            }
            for (const char* pkg : {"com.acme.mail", "com.acme.docs"}) {
                QZModelAppCommonInfo row;
                row.pkgName = pkg;
                ASSERT_TRUE(db->vt_insertTable(table, row));
            }
        }
        for (const char* id : {"com.acme.mail", "com.acme.docs", "com.other.app"}) {
            ASSERT_TRUE(foundation::files::createDirectories(appDir(id) / "policy"));
        }
    }
    void answer93(const std::string& stamp) {
        auto request = std::make_shared<QZRequest>();
        request->setResult(*Value::fromJson(R"({"code":"93","token":"reply-token","timestamp":")" + stamp + "\"}"));
        screen_->requestLogInResponseDataProcess(*request);
        test::uitest::settle();
    }

    std::shared_ptr<int> observer_;
    int logOuts_ = 0;
};

TEST_F(EraseAtLoginTest, WipesInOrderReportsOnceAndIgnoresTheSameOrderAgain) {
    test::LogCapture log(root() / "log");
    populate();
    showRecorded();
    answer93("1700000000123");

    // The steps, in this caller's order; no marks.
    const auto text = log.text();
    std::vector<std::string> steps;
    for (std::size_t at = text.find("erase step: "); at != std::string::npos; at = text.find("erase step: ", at + 1)) {
        const auto start = at + std::string("erase step: ").size();
        steps.push_back(text.substr(start, text.find_first_of("\n", start) - start));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"clearUserApplications", "clearEngineHosts", "dropUserTables",
                                               "clearDeviceData", "report", "storeEraseTimestamp",
                                               "forgetCompanySessionAddress", "postLogOut"}));
    EXPECT_FALSE(store().isGetThNoteToClearDevice());

    auto db = Rowbase::shareDatabase();
    for (const char* table : {"useru7", "appListu7", "appListClickedu7"}) EXPECT_FALSE(db->vt_isExistTable(table)) << table;
    for (const char* id : {"com.acme.mail", "com.acme.docs"}) {
        EXPECT_FALSE(std::filesystem::exists(appDir(id) / "policy")) << id;
        EXPECT_TRUE(veskit::QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(id)) << id;
    }
    EXPECT_TRUE(std::filesystem::exists(appDir("com.other.app") / "policy"));
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(store().isEraseDevice(), std::optional<std::string>("YES"));
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("1700000000123"));
    EXPECT_FALSE(store().loginCompanyCode());
    EXPECT_EQ(store().sessionToken(), "");
    EXPECT_EQ(logOuts_, 1);

    // The report, callback code 2. The settings wipe before it took the stored
    // erase token and this caller saves none, so no "connectToken" goes out;
    // the report is signed with the order's token.
    ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() == 1; }));
    const auto report = server_->requests(kReportPath).front();
    EXPECT_EQ(report.header("connectToken"), std::nullopt);
    EXPECT_NE(test::authorizationRecord(report).find("|reply-token|"), std::string::npos);
    auto body = Value::fromJson(report.body).value_or(Value());
    EXPECT_EQ(body.keys(), (std::vector<std::string>{"callbackCode", "clientIP", "deviceName"}));
    EXPECT_EQ(body["callbackCode"], Value("2"));

    // The same order again does nothing.
    populate();
    answer93("1700000000123");
    test::uitest::settle();
    EXPECT_EQ(logOuts_, 1);
    EXPECT_TRUE(db->vt_isExistTable("useru7"));
    EXPECT_EQ(store().sessionToken(), "old-session");
    EXPECT_EQ(server_->requests(kReportPath).size(), 1u);
}

}  // namespace
