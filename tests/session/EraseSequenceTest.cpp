// The erase sequence of the device and the logout that may order it.

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "tests/session/SessionFixture.h"
#include "utility/logOut/QZLogout.h"

namespace {

using requests_test::json;
using veskit::QZSandboxSDK;
using session_test::kToken;

// SetUp answers this path with code 10 so every report succeeds, unless a test re-scripts it as
// ReportFailureIsOnlyLogged does with a 500.
constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";
constexpr const char* kLogoutPath = "/tavrix/ryn/base/rest/logout";

class EraseSequenceTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        server_->on("POST", kReportPath, json(R"({"code":10})"));
    }

    // Two managed applications in the user's table, one engine host found
    // through the installed extensions, one application the user does not have.
    void populate() {
        // The user tables hold only the two managed ids; the host counts through its engine
        // extension, and com.other.app through nothing, so it must survive the erase.
        signIn();
        fillTables({"com.acme.mail", "com.acme.docs"});
        for (const char* id : {"com.acme.mail", "com.acme.docs", "com.acme.host", "com.other.app"}) writeAppFiles(id);
        // Installed applications: the host carries an engine extension, the other a plain one.
        installWithPlugin("com.acme.host", "com.acme.host.qzex");
        // A ".widget" extension is not an engine one, so this application is not taken for an
        // engine host.
        installWithPlugin("com.other.app", "com.other.app.widget");
        // Set outside the kept settings so the test can show that the wipe removes it.
        QZLocalPersistenceUtil::setObject(foundation::Value("kept"), "unrelatedSetting");
    }
};

TEST_F(EraseSequenceTest, RunsInOrderAndLeavesOnlyTheKeptState) {
    populate();
    // What the sequence has done when "logOut" goes out.
    struct AtLogOut {
        // eraseMark starts true, so the later EXPECT_FALSE passes only if the observer ran and
        // read the mark as unset.
        bool seen = false, timeStamp = false, companyGone = false, tokenGone = false, addressGone = false,
             tablesGone = false, eraseMark = true;
    } at;
    auto probe = std::make_shared<int>(0);
    // The flags are checked right after eraseDevice returns, so "logOut" must be posted within
    // that call; the observer snapshots the store at that moment.
    foundation::NotificationCenter::defaultCenter().addObserver(probe, "logOut", [&](const foundation::Notification&) {
        auto& s = store();
        at.seen = true;
        at.timeStamp = s.eraseTimestamp() == std::optional<std::string>("1700000000123");
        at.companyGone = !s.loginCompanyCode();
        at.tokenGone = s.sessionToken().empty();
        at.addressGone = QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).isNothing();
        at.tablesGone = !Rowbase::shareDatabase()->vt_isExistTable("useru7");
        at.eraseMark = s.isGetThNoteToClearDevice();
    });

    // Default options; the stamp is a number string, so it is stored as given.
    QZLogout::sharedInstance()->eraseDevice(std::string("1700000000123"));

    // Steps 1-12 had run when "logOut" was posted; the two marks come after it.
    EXPECT_TRUE(at.seen);
    EXPECT_TRUE(at.timeStamp && at.companyGone && at.tokenGone && at.addressGone && at.tablesGone);
    EXPECT_FALSE(at.eraseMark);
    EXPECT_EQ(postedCount("logOut"), 1);

    // The report was built before the company and session were forgotten.
    ASSERT_TRUE(server_->waitForRequests(1));
    auto report = only(kReportPath);
    EXPECT_EQ(report.method, "POST");
    // The session token is already empty at "logOut", so a connectToken equal to kToken shows the
    // report was built before the session was forgotten.
    EXPECT_EQ(report.header("connectToken"), std::optional<std::string>(kToken));
    const auto record = test::authorizationRecord(report);
    // The signed record is pipe-separated: user id and platform first, then the token, then the
    // company code.
    EXPECT_EQ(record.rfind("u7|iOS|", 0), 0u) << record;
    EXPECT_NE(record.find(std::string("|") + kToken + "|"), std::string::npos) << "token signed in the report";
    EXPECT_NE(record.find("|ACME"), std::string::npos) << "company code signed in the report";
    auto body = foundation::Value::fromJson(report.body);
    ASSERT_TRUE(body && body->isDictionary());
    // Exactly these three members; any extra one fails here.
    EXPECT_EQ(body->keys(), (std::vector<std::string>{"callbackCode", "clientIP", "deviceName"}));
    // A non-string callbackCode reads as "" and fails the comparison instead of dereferencing an
    // empty optional.
    EXPECT_EQ((*body)["callbackCode"].asString() ? *(*body)["callbackCode"].asString() : "", "2");
    EXPECT_TRUE((*body)["deviceName"].isString());
    EXPECT_TRUE((*body)["clientIP"].isString());

    // Framework: the user's applications and the engine host are wiped and
    // under no-trace; their plain files and the other application stay.
    for (const char* id : {"com.acme.mail", "com.acme.docs", "com.acme.host"}) {
        EXPECT_FALSE(hasSubfolders(id)) << id;
        // Only subfolders are wiped; the plain note.txt stays, which is why hasSubfolders is what
        // is checked.
        EXPECT_TRUE(foundation::files::exists(appDir(id) / "note.txt")) << id;
        EXPECT_TRUE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(id)) << id;
    }
    // Neither in the user's tables nor an engine host, so neither wiped nor put under no-trace.
    EXPECT_TRUE(hasSubfolders("com.other.app"));
    EXPECT_FALSE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.other.app"));

    // Database: the three user tables dropped, the rest kept.
    auto db = Rowbase::shareDatabase();
    for (const char* table : {"useru7", "appListu7", "appListClickedu7"}) EXPECT_FALSE(db->vt_isExistTable(table)) << table;
    // Carries the user's suffix but is not one of the three dropped tables.
    EXPECT_TRUE(db->vt_isExistTable("allUserDeleteAppsu7"));
    EXPECT_TRUE(db->vt_isExistTable("keepMe"));

    // Settings: only the kept set, plus what the sequence wrote.
    auto& s = store();
    EXPECT_EQ(s.clientUserId(), std::optional<std::string>("u7"));
    EXPECT_EQ(s.pushToken(), std::optional<std::string>("aa11"));
    EXPECT_EQ(s.voipToken(), std::optional<std::string>("bb22"));
    EXPECT_FALSE(s.loginCompanyCode());
    EXPECT_TRUE(s.sessionToken().empty());
    EXPECT_FALSE(s.clientUserName());
    EXPECT_FALSE(s.clientPassword());
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).isNothing());
    // Removed although the sequence never names it: the settings wipe keeps only its own set.
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey("unrelatedSetting").isNothing());
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(s.isEraseDevice(), std::optional<std::string>("YES"));
    EXPECT_EQ(s.eraseTimestamp(), std::optional<std::string>("1700000000123"));
    // The session token, saved as the erase token before the session was cleared.
    EXPECT_EQ(s.deviceEraseToken(), std::optional<std::string>(kToken));
    EXPECT_TRUE(s.isGetThNoteToClearDevice());

    // The settings on disk say the same after a restart.
    foundation::UserDefaults::simulateRestartForTesting();
    EXPECT_EQ(store().clientUserId(), std::optional<std::string>("u7"));
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).isNothing());
}

TEST_F(EraseSequenceTest, ResultCodeHandlerRunSetsTheMarksWithTheReport) {
    populate();
    bool markAtLogOut = false;
    auto probe = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(probe, "logOut", [&](const foundation::Notification&) {
        markAtLogOut = store().isGetThNoteToClearDevice();
    });
    // The result-code handler preset sets the erase mark before "logOut", unlike the defaults
    // above.
    QZLogout::sharedInstance()->eraseDevice(std::string("5"), QZLogout::EraseOptions::resultCodeHandler());
    EXPECT_TRUE(markAtLogOut);
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("5"));
    ASSERT_TRUE(server_->waitForRequests(1));
}

TEST_F(EraseSequenceTest, EmptyUserTableAndNoExtensionsMakeNoFrameworkCall) {
    signIn();
    fillTables({});
    // With no applications and no extensions there is nothing to pass to the framework, and with
    // no stamp none is stored; "logOut" and the report still happen.
    QZLogout::sharedInstance()->eraseDevice(std::nullopt);
    // No no-trace record was written, and no erase time stamp is stored.
    const auto trace = foundation::sandbox::appGroupContainer(session_test::kGroup) / "group" / "dir" / "common";
    EXPECT_FALSE(foundation::files::exists(trace / "policy" / "trace.plist"));
    EXPECT_FALSE(store().eraseTimestamp());
    EXPECT_EQ(postedCount("logOut"), 1);
    ASSERT_TRUE(server_->waitForRequests(1));
}

TEST_F(EraseSequenceTest, ReportFailureIsOnlyLogged) {
    populate();
    test::ScriptedReply refused;
    refused.status = 500;
    refused.body = "no";
    server_->on("POST", kReportPath, refused);
    // accepted starts true so only a reported failure makes it false; told lets runUntil wait for
    // the callback, which arrives asynchronously.
    bool accepted = true;
    bool told = false;
    QZLogout::EraseOptions options;
    options.reportFinished = [&](bool ok) {
        accepted = ok;
        told = true;
    };
    QZLogout::sharedInstance()->eraseDevice(std::string("9"), options);
    ASSERT_TRUE(runUntil([&] { return told; }));
    EXPECT_FALSE(accepted);
    // A refused report does not undo the erase: the stamp stays stored.
    EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("9"));
    EXPECT_EQ(server_->requests(kReportPath).size(), 1u) << "not repeated";
}

// The logout reply, when no result-code handler takes it.
TEST_F(EraseSequenceTest, LogoutReplyWith93ErasesWithItsToken) {
    // A non-empty token in the reply is used for the report; a null or empty one falls back to the
    // session token, kToken.
    const struct {
        const char* reply;
        const char* eraseToken;  // what the report carries
    } cases[] = {
        {R"({"code":93,"token":"fresh-token","timestamp":"77"})", "fresh-token"},
        {R"({"code":"93","token":null,"timestamp":77})", kToken},
        {R"({"code":93,"token":"","timestamp":"77"})", kToken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Signs in and refills again each round, since the previous round's erase cleared the
        // session and the tables.
        populate();
        // The server keeps every earlier request, so only reports past this count belong to this
        // case.
        const auto before = server_->requests(kReportPath).size();
        server_->on("POST", kLogoutPath, json(c.reply));
        QZLogout::sharedInstance()->requestOfLogout();
        ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() > before; }));
        auto report = server_->requests(kReportPath).back();
        EXPECT_EQ(report.header("connectToken"), std::optional<std::string>(c.eraseToken));
        EXPECT_TRUE(store().sessionToken().empty());
        // The stamp is stored as "77" whether the reply gave it as a string or as a number.
        EXPECT_EQ(store().eraseTimestamp(), std::optional<std::string>("77"));
        EXPECT_EQ(server_->requests(kLogoutPath).back().body, "{}");
        // Lets the work left by this erase finish before the next case starts.
        dispatch::mainloop::drain();
    }
}

// Only code 93 is an erase order; a reply whose code is no integer is none.
TEST_F(EraseSequenceTest, LogoutReplyWithoutEraseOrderClearsNothing) {
    // Codes 10 and 0, no code, "93abc" and [93]: none of them is the integer 93, so none is an
    // erase order.
    const char* replies[] = {R"({"code":10,"timestamp":"1"})", R"({"code":0,"token":"x"})",
                             R"({"token":"x","timestamp":"1"})", R"({"code":"93abc","token":"x","timestamp":"1"})",
                             R"({"code":[93],"token":"x"})"};
    populate();
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        auto request = QZRequest::requestWithName("logOutRequest");
        ASSERT_TRUE(request);
        // The reply is handed to requestSuccessMS directly, with no request to the server.
        request->setResult(*foundation::Value::fromJson(reply));
        QZLogout::sharedInstance()->requestSuccessMS(*request);
    }
    // The replies' token "x" would have replaced kToken if any reply had been taken as an order.
    EXPECT_EQ(store().sessionToken(), kToken) << "the token of a reply that orders nothing is not stored";
    EXPECT_EQ(store().loginCompanyCode(), std::optional<std::string>("ACME"));
    EXPECT_TRUE(Rowbase::shareDatabase()->vt_isExistTable("useru7"));
    EXPECT_TRUE(hasSubfolders("com.acme.mail"));
    EXPECT_EQ(postedCount("logOut"), 0);
    // Drained first so that a report queued by any of the replies would show up in the check
    // below.
    dispatch::mainloop::drain();
    EXPECT_TRUE(server_->requests(kReportPath).empty());
}

}  // namespace
