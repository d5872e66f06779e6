// Every caller of the erase sequence, each through its own entry point: the
// steps it runs, in order, and what they leave on a device with two users'
// tables and two managed applications (plus an engine host), read back with
// the sqlite3 tool and the framework's own reader. Then bad input to the
// command handlers and the one reader of erase time stamps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/QZAppStatus.h"
#include "platform/foundation/Sandbox.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/LoginMethond/QZReloginMethond.h"
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/mqtt/QZMQTTClient.h"
#include "utility/notificationManager/QZHandleNotification.h"
#include "utility/uuid/QZGlobalValue.h"

namespace {

using foundation::Value;
using requests_test::json;
using Step = QZEraseStep;
using veskit::QZSandboxSDK;
using namespace std::chrono_literals;

constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";
constexpr const char* kLogoutPath = "/tavrix/ryn/base/rest/logout";
constexpr const char* kListPath = "/tavrix/ryn/app/rest/list";
constexpr const char* kPriorEraseToken = "prior-erase-token";
constexpr const char* kManaged[] = {"com.acme.mail", "com.acme.docs"};
constexpr const char* kHost = "com.acme.host";

class EraseCallersTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        log_ = std::make_unique<test::LogCapture>(root() / "logs");
        server_->on("POST", kReportPath, json(R"({"code":10})"));
        probeJailBreakBelowRoot();
    }
    void TearDown() override {
        QZRequest::setReplyRouter(nullptr);
        log_.reset();
        SessionFixture::TearDown();
    }

    // The signed-in user "u7" and another user "u8" with tables of their own,
    // both listing the two managed applications; an engine host installed;
    // framework files for all three.
    void populate() {
        // The other user's tables, made as a sign-in of that user makes them.
        store().setClientUserId("u8");
        QZModelAppCommonInfo::tableCreate();
        auto db = Rowbase::shareDatabase();
        for (const char* pkg : kManaged) {
            QZModelAppCommonInfo row;
            row.pkgName = std::string(pkg);
            for (const char* table : {"useru8", "appListu8", "appListClickedu8"}) ASSERT_TRUE(db->vt_insertTable(table, row));
        }
        signIn();
        fillTables({kManaged[0], kManaged[1]});
        for (const char* id : {kManaged[0], kManaged[1], kHost}) writeAppFiles(id);
        installWithPlugin(kHost, std::string(kHost) + ".qzex");
        store().setDeviceEraseToken(std::string(kPriorEraseToken));
        store().setPushSequenceNo(std::string("17"));
    }

    // The tables of the application database, as the sqlite3 tool lists them.
    std::vector<std::string> tablesOnDisk() {
        const auto file = foundation::sandbox::documents() / "zid.sqlite";
        auto [status, out] =
            test::runCommand("sqlite3 '" + file.string() + "' \"select name from sqlite_master where type='table'\"");
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> names;
        std::size_t start = 0;
        for (auto end = out.find('\n'); end != std::string::npos; start = end + 1, end = out.find('\n', start))
            names.push_back(out.substr(start, end - start));
        return names;
    }

    // The steps the log tells, in order.
    std::vector<std::string> loggedSteps() const {
        std::vector<std::string> steps;
        const std::string text = log_->text();
        const std::string mark = "erase step: ";
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            const auto begin = at + mark.size();
            steps.push_back(text.substr(begin, text.find_first_of("\r\n", begin) - begin));
        }
        return steps;
    }

    std::size_t logCount(const std::string& line) const {
        const std::string text = log_->text();
        std::size_t n = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<test::LogCapture> log_;
};

// One caller: how to make it erase, and the steps it must run.
struct EraseCaller {
    const char* name;
    std::function<void(EraseCallersTest&)> trigger;
    std::vector<Step> steps;    // at once, in this order
    std::vector<Step> delayed;  // half a second later, in this order
    const char* callbackCode;
    // The report's "connectToken": the session token saved first, the
    // command's own token, or none (the settings wipe before the report
    // removed the erase token stored before).
    const char* reportToken;
};

// The caller's name in test output.
void PrintTo(const EraseCaller& caller, std::ostream* out) { *out << caller.name; }

std::shared_ptr<QZRequest> loginReply(const char* reply) {
    auto request = QZRequest::requestWithName("login");
    request->setResult(*Value::fromJson(reply));
    return request;
}

constexpr const char* kOrder = R"({"code":"93","token":"t93","timestamp":"500"})";

std::string deviceErase() { return "{'deviceUpdate':[{'" + QZGlobalValue::uuid() + "':'deviceErase'}]}"; }

const std::vector<Step> kThroughLogOut = {Step::ClearUserApplications, Step::ClearEngineHosts,
                                          Step::DropUserTables,        Step::ClearDeviceData,
                                          Step::Report,                Step::StoreEraseTimestamp,
                                          Step::ForgetCompanySessionAddress, Step::PostLogOut};

std::vector<Step> plus(std::vector<Step> steps, std::initializer_list<Step> more) {
    steps.insert(steps.end(), more);
    return steps;
}

const EraseCaller kCallers[] = {
    {"LogoutReply",
     [](EraseCallersTest&) { QZLogout::sharedInstance()->requestOfLogout(); },
     plus(kThroughLogOut, {Step::ClearLaunchedForPortal, Step::MarkEraseReceived}), {}, "2", "t93"},
    {"ResultCodeHandler",
     [](EraseCallersTest&) {
         QZErrorHandler::installReplyRouter();
         auto request = QZRequest::requestWithName("AppCenterAppList");
         request->start();
     },
     {Step::ClearUserApplications, Step::ClearEngineHosts, Step::DropUserTables, Step::ClearDeviceData, Step::Report,
      Step::MarkEraseReceived, Step::ClearLaunchedForPortal, Step::StoreEraseTimestamp,
      Step::ForgetCompanySessionAddress, Step::PostLogOut},
     {}, "2", "t93"},
    {"SignInForCaller",
     [](EraseCallersTest&) { QZLoginMethond::sharedInstance().requestLogInResponseDataProcess(*loginReply(kOrder)); },
     kThroughLogOut, {}, "2", nullptr},
    {"Relogin",
     [](EraseCallersTest&) { QZReloginMethond::sharedInstance().requestLogInResponseDataProcess(*loginReply(kOrder)); },
     kThroughLogOut, {}, "2", nullptr},
    {"PushHandlerDeleteUser",
     [](EraseCallersTest&) { QZHandleAPNSPush::sharedInstance()->deleteUser(); },
     {Step::ClearUserApplications, Step::ClearEngineHosts, Step::DropUserTables, Step::ClearDeviceData, Step::Report,
      Step::ForgetCompanySessionAddress, Step::PostLogOut, Step::ResetPushSequenceNo, Step::MarkEraseReceived},
     {}, "2", nullptr},
    {"JsonPushCommand",
     [](EraseCallersTest&) {
         QZHandleNotification::sharedInstance()->handleNotification(
             std::nullopt, Value::dict({{"token", Value("command-token")}, {"commands", Value(deviceErase())}}));
     },
     {Step::ClearUserApplications, Step::DropUserTables, Step::Report}, {Step::ClearDeviceData}, "1", "command-token"},
    {"MqttCommand",
     [](EraseCallersTest&) {
         const std::string doc = R"({"token":"command-token","timestamp":500,"commands":{"deviceUpdate":[{")" +
                                 QZGlobalValue::uuid() + R"(":"deviceErase"}]}})";
         QZMQTTClient::sharedInstance()->handleNotificationUserInfo(*Value::fromJson(doc));
     },
     {Step::ClearUserApplications, Step::DropUserTables, Step::Report, Step::MarkEraseReceived},
     {Step::ClearDeviceData, Step::StoreEraseTimestamp, Step::MarkEraseReceived}, "2", "command-token"},
};

class EraseCallerTest : public EraseCallersTest, public ::testing::WithParamInterface<EraseCaller> {};

bool has(const std::vector<Step>& steps, Step step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

TEST_P(EraseCallerTest, RunsItsStepsInOrderAndLeavesWhatTheyLeave) {
    const auto& c = GetParam();
    populate();
    server_->on("POST", kLogoutPath, json(kOrder));
    server_->on("POST", kListPath, json(kOrder));
    c.trigger(*this);
    ASSERT_TRUE(server_->waitForRequests(1, std::chrono::seconds(10)));
    ASSERT_TRUE(runUntil([&] { return !server_->requests(kReportPath).empty(); }));
    advance(500ms);  // the delayed steps
    dispatch::mainloop::drain();

    std::vector<std::string> expected;
    for (auto step : c.steps) expected.push_back(QZEraseStepName(step));
    for (auto step : c.delayed) expected.push_back(QZEraseStepName(step));
    EXPECT_EQ(loggedSteps(), expected);
    auto runs = [&](Step step) { return has(c.steps, step) || has(c.delayed, step); };

    // The report.
    const auto reports = server_->requests(kReportPath);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Value::fromJson(reports[0].body).value_or(Value())["callbackCode"], Value(c.callbackCode));
    EXPECT_EQ(reports[0].header("connectToken"),
              c.reportToken ? std::optional<std::string>(c.reportToken) : std::nullopt);

    // Database, read by the sqlite3 tool: the current user's tables dropped, the other user's kept.
    const auto tables = tablesOnDisk();
    auto onDisk = [&](const char* name) { return std::find(tables.begin(), tables.end(), name) != tables.end(); };
    for (const char* t : {"useru7", "appListu7", "appListClickedu7"}) EXPECT_FALSE(onDisk(t)) << t;
    for (const char* t : {"useru8", "appListu8", "appListClickedu8", "keepMe"}) EXPECT_TRUE(onDisk(t)) << t;

    // Framework, read by its own reader: the managed applications wiped and
    // under no-trace; the engine host only when the caller clears it.
    for (const char* id : kManaged) {
        EXPECT_FALSE(hasSubfolders(id)) << id;
        EXPECT_TRUE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(id)) << id;
    }
    const bool hosts = runs(Step::ClearEngineHosts);
    EXPECT_EQ(hasSubfolders(kHost), !hosts);
    EXPECT_EQ(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier(kHost), hosts);

    // Settings.
    auto& s = store();
    EXPECT_FALSE(s.clientPassword()) << "wiped";
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(s.clientUserId(), std::optional<std::string>("u7"));
    const bool forgets = runs(Step::ForgetCompanySessionAddress);
    EXPECT_EQ(s.loginCompanyCode().has_value(), !forgets);
    EXPECT_EQ(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).isNothing(), forgets);
    EXPECT_EQ(s.eraseTimestamp(), runs(Step::StoreEraseTimestamp) ? std::optional<std::string>("500") : std::nullopt);
    EXPECT_EQ(postedCount("logOut"), runs(Step::PostLogOut) ? 1 : 0);
    EXPECT_EQ(s.isGetThNoteToClearDevice(), runs(Step::MarkEraseReceived));
    EXPECT_EQ(s.pushSequenceNo(), std::optional<std::string>(runs(Step::ResetPushSequenceNo) ? "0" : "17"));
}

INSTANTIATE_TEST_SUITE_P(Table, EraseCallerTest, ::testing::ValuesIn(kCallers),
                         [](const auto& info) { return std::string(info.param.name); });

// The presets hold the steps of the table above; a preset that drifts from it shows here first.
TEST(EraseOptionsPresets, MatchTheCallersTable) {
    const std::pair<const char*, QZEraseOptions> presets[] = {
        {"LogoutReply", QZEraseOptions::logout()},
        {"ResultCodeHandler", QZEraseOptions::resultCodeHandler()},
        {"SignInForCaller", QZEraseOptions::signInForCaller()},
        {"Relogin", QZEraseOptions::relogin()},
        {"PushHandlerDeleteUser", QZEraseOptions::pushHandler(2)},
        {"JsonPushCommand", QZEraseOptions::pushCommand()},
        {"MqttCommand", QZEraseOptions::mqttClient()},
    };
    for (const auto& [name, options] : presets) {
        const auto* caller = std::find_if(std::begin(kCallers), std::end(kCallers),
                                          [&name = name](const EraseCaller& c) { return std::string(c.name) == name; });
        ASSERT_NE(caller, std::end(kCallers)) << name;
        EXPECT_EQ(options.steps, caller->steps) << name;
        EXPECT_EQ(options.delayedSteps, caller->delayed) << name;
        EXPECT_EQ(std::to_string(options.callbackCode), caller->callbackCode) << name;
    }
}

// ---- bad input

// A command document that is no dictionary: one log line, nothing erased, nothing reported.
TEST_F(EraseCallersTest, CommandDocumentThatIsNoDictionaryChangesNothing) {
    populate();
    const Value documents[] = {Value::array({Value("deviceErase")}), Value(deviceErase()), Value(7), Value()};
    for (const auto& document : documents) {
        QZMQTTClient::sharedInstance()->handleNotificationUserInfo(document);
        QZHandleNotification::sharedInstance()->handleNotification(std::nullopt, document);
    }
    advance(1s);
    dispatch::mainloop::drain();
    EXPECT_EQ(logCount("MQTT: the command document is not a dictionary"), std::size(documents));
    EXPECT_EQ(logCount("push command: the command document is not a dictionary"), std::size(documents));
    EXPECT_TRUE(loggedSteps().empty());
    EXPECT_TRUE(Rowbase::shareDatabase()->vt_isExistTable("useru7"));
    EXPECT_TRUE(hasSubfolders(kManaged[0]));
    EXPECT_EQ(store().clientPassword(), std::optional<std::string>("secret-pw"));
    EXPECT_EQ(store().deviceEraseToken(), std::optional<std::string>(kPriorEraseToken));
    EXPECT_TRUE(server_->requests(kReportPath).empty());
}

// An MQTT erase order whose time stamp is not a number counts as 0: with no
// stored erase time stamp it is not newer, so nothing is erased; one log line.
TEST_F(EraseCallersTest, MqttEraseOrderWithATimeStampThatIsNoNumber) {
    populate();
    for (const char* stamp : {R"("soon")", R"("12abc")", "1.5", "[500]", "true"}) {
        SCOPED_TRACE(stamp);
        const auto before = logCount("the erase order's time stamp is not a number");
        const std::string doc = std::string(R"({"timestamp":)") + stamp + R"(,"commands":{"deviceUpdate":[{")" +
                                QZGlobalValue::uuid() + R"(":"deviceErase"}]}})";
        QZMQTTClient::sharedInstance()->handleNotificationUserInfo(*Value::fromJson(doc));
        EXPECT_EQ(logCount("the erase order's time stamp is not a number"), before + 1);
    }
    advance(1s);
    dispatch::mainloop::drain();
    EXPECT_TRUE(loggedSteps().empty());
    EXPECT_TRUE(Rowbase::shareDatabase()->vt_isExistTable("useru7"));
    EXPECT_TRUE(hasSubfolders(kManaged[0]));
    EXPECT_FALSE(store().eraseTimestamp());
    EXPECT_TRUE(server_->requests(kReportPath).empty());
}

// The sequence never stores a stamp that is not a number: the rest of it runs.
TEST_F(EraseCallersTest, SequenceStoresNoUnusableTimeStamp) {
    populate();
    QZLogout::sharedInstance()->eraseDevice(std::string("soon"), QZEraseOptions::logout());
    EXPECT_FALSE(store().eraseTimestamp());
    EXPECT_EQ(logCount("no erase time stamp stored"), 1u);
    EXPECT_EQ(postedCount("logOut"), 1);
    EXPECT_FALSE(Rowbase::shareDatabase()->vt_isExistTable("useru7"));
    ASSERT_TRUE(server_->waitForRequests(1));
}

TEST(EraseTimeStamp, OneReaderForEveryCaller) {
    const struct {
        Value stamp;
        std::optional<std::int64_t> value;
    } cases[] = {
        {Value(1700000000123LL), 1700000000123LL},
        {Value("1700000000123"), 1700000000123LL},
        {Value("+5"), 5},
        {Value("-5"), -5},
        {Value(500.0), 500},
        {Value("9223372036854775807"), INT64_MAX},
        {Value("9223372036854775808"), std::nullopt},  // past 64 bits
        {Value(1.5), std::nullopt},
        {Value(1e300), std::nullopt},
        {Value("12abc"), std::nullopt},
        {Value(" 12"), std::nullopt},
        {Value(""), std::nullopt},
        {Value("+"), std::nullopt},
        {Value(true), std::nullopt},
        {Value::array({Value("5")}), std::nullopt},
        {Value::null(), std::nullopt},
        {Value(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(QZEraseTimeStamp::value(c.stamp), c.value) << foundation::describe(c.stamp);
}

}  // namespace
