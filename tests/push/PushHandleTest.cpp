// The push handler: sequence numbers, the code dispatch, the daily change
// fetch, the message-queue scan, account actions and bad payloads.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/QZAppStatus.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZPushModels.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/LogCapture.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/handleAPNSPush/QZHandleAPNSPush.h"
#include "utility/handleAPNSPush/QZHandleVoIPPush.h"

namespace {

using foundation::Value;

// Server paths the tests watch: the status request that codes 11, 12, 21, 22 and 23 send by POST,
// the message-queue GET, and the device report POST that carries the callback code.
constexpr const char* kAdStatusPath = "/tavrix/ryn/base/rest/getAdLdapStatus";
constexpr const char* kQueuePath = "/tavrix/ryn/base/rest/push/getMessageQueue";
constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";

// Parses test JSON; a parse failure is reported together with the text and yields an empty Value,
// so the test goes on and the handler is handed a null payload.
Value json(const std::string& text) {
    auto value = Value::fromJson(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Value());
}

// A payload {"aps": {"alert": {"seqNo": seq, "msg": {"code": code, "pkg": [...]}}}}.
Value payload(const std::string& code, std::optional<std::string> seqNo = std::nullopt,
              const std::vector<std::string>& pkg = {}) {
    // The pkg list is always present, empty when none is given, while seqNo is left out entirely
    // when absent, so pushes without a sequence number can be fed to the handler.
    Value::Array pkgs;
    for (const auto& p : pkg) pkgs.push_back(p);
    Value::Dictionary alert{{"msg", Value::Dictionary{{"code", code}, {"des", "d"}, {"pkg", pkgs}}}};
    if (seqNo) alert["seqNo"] = *seqNo;
    return Value::Dictionary{{"aps", Value::Dictionary{{"alert", alert}}}};
}

class PushHandleTest : public requests_test::RequestFixture {
protected:
    // After the base set-up, the handler's services are replaced by counters, so a full fetch, a
    // package-change request or an erase sequence is recorded in the fields below instead of
    // running; user u1 is set for the sequence-number store.
    void SetUp() override {
        RequestFixture::SetUp();
        store().setClientUserId("u1");
        auto& services = handler()->services();
        services.requestTheChangeOfApp = [this] { ++fullFetches_; };
        services.requestTheChangeOfAppInServer = [this](const std::vector<std::string>& names) {
            changeRequests_.push_back(names);
        };
        services.eraseSequence = [this](std::int32_t code) { erases_.push_back(code); };
    }

    std::shared_ptr<QZHandleAPNSPush> handler() { return QZHandleAPNSPush::sharedInstance(); }

    // Waits for `expected` requests on `path`, lets their callbacks run, and
    // answers how many arrived in all.
    std::size_t settledRequests(const std::string& path, std::size_t expected) {
        // With zero expected there is nothing to wait for; the fixed 150 ms run that follows gives
        // late or unwanted requests time to arrive, so the count returned also catches requests
        // beyond the expected number.
        if (expected > 0) {
            EXPECT_TRUE(runUntil([&] { return server_->requests(path).size() >= expected; }));
        }
        runUntil([] { return false; }, std::chrono::milliseconds(150));
        return server_->requests(path).size();
    }

    int fullFetches_ = 0;
    std::vector<std::vector<std::string>> changeRequests_;
    std::vector<std::int32_t> erases_;
};

TEST_F(PushHandleTest, SequenceNumbersFollowTheGapRule) {
    // One user's pushes in order: what is stored afterwards and how many full fetches ran.
    const struct {
        std::optional<std::string> seqNo;
        std::string stored;
        int fetches;
    } steps[] = {
        {"1", "1", 0},     // first push: "0" stored first, 1 - 0 < 2
        {"5", "1", 1},     // a gap: fetch, number kept
        {"2", "2", 1},
        {"3", "3", 1},
        {"5", "3", 2},     // 5 - 3 = 2 is a gap
        {"4", "4", 2},
        {"6", "4", 3},     // 8 after 6 style jump
        {"3", "3", 3},     // smaller numbers are stored too
        {"abc", "abc", 3}, // not a number: counts as 0
        {"1", "1", 3},
    };
    // Code 41 runs nothing of its own (see the dispatch test), so each rise in the fetch count
    // comes from the sequence rule alone; the counts are cumulative over the steps.
    for (const auto& step : steps) {
        handler()->handleNotificationUserInfo(payload("41", step.seqNo));
        EXPECT_EQ(store().pushSequenceNo().value_or("<none>"), step.stored) << step.seqNo.value_or("<none>");
        EXPECT_EQ(fullFetches_, step.fetches) << step.seqNo.value_or("<none>");
    }
}

// The gap rule from a stored 5: 6 is one above and is stored, 8 is two above 6 and only triggers a
// fetch, and 7 is then one above the kept 6 and is stored; 44 is still remembered as the code that
// ran.
TEST_F(PushHandleTest, StoredFiveThenSixThenEightThenSeven) {
    store().setPushSequenceNo(std::string("5"));
    handler()->handleNotificationUserInfo(payload("44", "6"));
    EXPECT_EQ(store().pushSequenceNo(), "6");
    EXPECT_EQ(fullFetches_, 0);
    handler()->handleNotificationUserInfo(payload("44", "8"));
    EXPECT_EQ(store().pushSequenceNo(), "6");
    EXPECT_EQ(fullFetches_, 1);
    handler()->handleNotificationUserInfo(payload("44", "7"));
    EXPECT_EQ(store().pushSequenceNo(), "7");
    EXPECT_EQ(fullFetches_, 1);
    EXPECT_EQ(handler()->excutedCode(), "44");
}

// With nothing stored, 0 is stored first and then compared: 5 - 0 = 5 is a gap, so a fetch runs
// and 0 stays.
TEST_F(PushHandleTest, FirstPushWithAGapStoresZero) {
    handler()->handleNotificationUserInfo(payload("41", "5"));
    EXPECT_EQ(store().pushSequenceNo(), "0");
    EXPECT_EQ(fullFetches_, 1);
}

TEST_F(PushHandleTest, CodesDispatchToTheirCommands) {
    const struct {
        std::string code;
        std::size_t statusRequests;
        int fetches;
        bool packageUpdate;
    } cases[] = {
        {"11", 1, 0, false}, {"12", 1, 0, false}, {"21", 1, 0, false}, {"22", 1, 0, false}, {"23", 1, 0, false},
        {"13", 0, 1, false}, {"31", 0, 1, true},  {"41", 0, 0, false}, {"43", 0, 0, false}, {"44", 0, 0, false},
        {"0", 0, 0, false},  {"99", 0, 0, false}, {"x", 0, 0, false},
    };
    // The status count accumulates over the cases because the server keeps every request; each
    // case adds 0 or 1 to what settledRequests must find.
    std::size_t statusRequests = 0;
    for (const auto& c : cases) {
        fullFetches_ = 0;
        changeRequests_.clear();
        // Clearing the daily date and storing 0 before each case means push 1 is never a gap, so
        // any fetch seen comes from the code itself.
        store().setPolicyGetLastDate(std::nullopt);
        store().setPushSequenceNo(std::string("0"));
        handler()->handleNotificationUserInfo(payload(c.code, "1", {"com.a"}));
        statusRequests += c.statusRequests;
        EXPECT_EQ(settledRequests(kAdStatusPath, statusRequests), statusRequests) << c.code;
        EXPECT_EQ(fullFetches_, c.fetches) << c.code;
        EXPECT_EQ(changeRequests_.size(), c.packageUpdate ? 1u : 0u) << c.code;
    }
    // Every status request of the whole loop went out as POST.
    for (const auto& request : server_->requests(kAdStatusPath)) EXPECT_EQ(request.method, "POST");
}

TEST_F(PushHandleTest, DailyFetchOncePerCalendarDay) {
    // The device zone is kept to restore it at the end, since the day boundary is taken in the
    // device zone.
    const std::string zone = foundation::deviceTimeZone();
    ASSERT_TRUE(foundation::setDeviceTimeZone("Asia/Shanghai"));  // the clock starts at 08:00 there
    EXPECT_TRUE(handler()->isNeedGetPolicy());
    // Sequence numbers 1 to 4 follow one another, so no gap fetch mixes into the counts.
    handler()->handleNotificationUserInfo(payload("13", "1"));
    EXPECT_EQ(fullFetches_, 1);
    EXPECT_FALSE(handler()->isNeedGetPolicy());  // stored when started, before any outcome

    advance(std::chrono::hours(15) + std::chrono::minutes(59));  // 23:59 the same day
    handler()->handleNotificationUserInfo(payload("13", "2"));
    EXPECT_EQ(fullFetches_, 1);

    advance(std::chrono::minutes(2));  // 00:01 the next day, less than a day later
    handler()->handleNotificationUserInfo(payload("13", "3"));
    // This is 16:01 after the first fetch, yet a new calendar day, so the fetch runs again: the
    // rule goes by date, not by 24 hours.
    EXPECT_EQ(fullFetches_, 2);
    handler()->handleNotificationUserInfo(payload("13", "4"));
    EXPECT_EQ(fullFetches_, 2);
    EXPECT_TRUE(foundation::setDeviceTimeZone(zone));
}

TEST_F(PushHandleTest, PolicyUpdateSendsEachPackageOnceThenTheDailyFetch) {
    // The duplicate com.a is sent once; the order of the names is not part of the rule, so they
    // are sorted before comparing. Code 31 also starts the daily fetch.
    handler()->handleNotificationUserInfo(payload("31", "1", {"com.a", "com.b", "com.a"}));
    ASSERT_EQ(changeRequests_.size(), 1u);
    auto names = changeRequests_[0];
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_EQ(fullFetches_, 1);

    handler()->handleNotificationUserInfo(payload("31", "2", {"com.c"}));  // same day: no second fetch
    EXPECT_EQ(changeRequests_.size(), 2u);
    EXPECT_EQ(fullFetches_, 1);
}

TEST_F(PushHandleTest, BadPayloadsAreIgnoredWithALogLine) {
    // Logs go under the test root, where the capture reads the line about ignored payloads.
    test::LogCapture log(root() / "logs");
    // Each payload breaks the path aps, alert, msg, code: a missing key, a wrong type at some
    // level, or an array at the top. The seqNo 9 in several of them must not be stored, so the
    // payload is rejected before the sequence rule runs.
    const char* payloads[] = {
        R"({})",
        R"({"alert":{"msg":{"code":"13"},"seqNo":"9"}})",
        R"({"aps":"text"})",
        R"({"aps":{"alert":"plain text alert"}})",
        R"({"aps":{"alert":{"msg":"13","seqNo":"9"}}})",
        R"({"aps":{"alert":{"msg":["13"],"seqNo":"9"}}})",
        R"({"aps":{"alert":{"msg":{"code":{"x":1}},"seqNo":"9"}}})",
        R"([1,2,3])",
    };
    for (const char* text : payloads) handler()->handleNotificationUserInfo(json(text));
    // A null value, as from a failed parse, is ignored the same way.
    handler()->handleNotificationUserInfo(Value());
    EXPECT_FALSE(store().pushSequenceNo().has_value());
    EXPECT_EQ(fullFetches_, 0);
    EXPECT_FALSE(handler()->excutedCode().has_value());
    EXPECT_NE(log.text().find("ignored"), std::string::npos);
}

// ---- message queue

class MessageQueueTest : public PushHandleTest {
protected:
    // Runs the reply handler on a queue of (code, seqNo) messages.
    void scan(const std::vector<std::pair<std::string, std::string>>& messages, Value code = Value("10")) {
        // Each message carries only seqNo and msg.code; 10 is the default reply code, which the
        // scan accepts.
        Value::Array data;
        for (const auto& [c, seq] : messages)
            data.push_back(Value::Dictionary{{"seqNo", seq}, {"msg", Value::Dictionary{{"code", c}}}});
        scanReply(Value::Dictionary{{"code", code}, {"data", data}});
    }
    void scanReply(Value reply) {
        // The request has startNo 0 and a prepared result and goes straight to the success
        // handler, so no network is used.
        auto request = std::make_shared<QZRequest>();
        request->setHttpBody({{"startNo", 0}});
        request->setResult(std::move(reply));
        handler()->requestSucceedMethondGetMessageQueue(*request);
    }
};

// Code 11 at seqNo 6 stops the scan and discards what was collected before it, the 12s and the 31,
// so only the 11 runs; the 22 after it is not run either.
TEST_F(MessageQueueTest, AnElevenEndsTheScanAndReplacesTheList) {
    scan({{"12", "3"}, {"31", "4"}, {"12", "5"}, {"11", "6"}, {"22", "9"}});
    EXPECT_EQ(settledRequests(kAdStatusPath, 1), 1u);  // just the 11
    EXPECT_TRUE(changeRequests_.empty());              // the 31 was dropped
    EXPECT_EQ(store().pushSequenceNo(), "9");          // also from after the stop
}

// Duplicate codes run once, in first-seen order, and 44 runs nothing. The stored number is the
// largest seqNo, 8, not that of the last element, 5.
TEST_F(MessageQueueTest, FirstOfEachKeptCodeRunsInOrder) {
    scan({{"22", "1"}, {"12", "2"}, {"31", "3"}, {"22", "4"}, {"44", "8"}, {"31", "5"}});
    EXPECT_EQ(settledRequests(kAdStatusPath, 2), 2u);  // 22 and 12 once each
    EXPECT_EQ(changeRequests_.size(), 1u);             // one 31
    EXPECT_EQ(fullFetches_, 1);
    EXPECT_EQ(store().pushSequenceNo(), "8");
}

TEST_F(MessageQueueTest, TheCodeOfThePushBeingHandledIsNotRunAgain) {
    // Handling this push makes 31 the executed code, so the 31 in the queue is skipped while the
    // 12 still sends its status request.
    handler()->handleNotificationUserInfo(payload("31", "1", {"com.a"}));
    ASSERT_EQ(changeRequests_.size(), 1u);
    scan({{"31", "2"}, {"12", "3"}});
    EXPECT_EQ(changeRequests_.size(), 1u);
    EXPECT_EQ(settledRequests(kAdStatusPath, 1), 1u);
}

TEST_F(MessageQueueTest, UnusableRepliesChangeNothing) {
    store().setPushSequenceNo(std::string("4"));
    // Replies rejected as a whole: reply code 20, empty data, null data, data as an object, and no
    // reply code. None of them runs a command or moves the stored 4.
    scan({{"11", "7"}}, Value("20"));
    scanReply(json(R"({"code":"10","data":[]})"));
    scanReply(json(R"({"code":"10","data":null})"));
    scanReply(json(R"({"code":"10","data":{"seqNo":"7"}})"));
    scanReply(json(R"({"data":[{"seqNo":"7","msg":{"code":"11"}}]})"));
    EXPECT_EQ(settledRequests(kAdStatusPath, 0), 0u);
    EXPECT_EQ(store().pushSequenceNo(), "4");

    // Elements that are no push command are skipped; the rest still counts.
    scanReply(json(R"({"code":10,"data":["x",{"msg":"bad","seqNo":"50"},{"seqNo":"6","msg":{"code":"12"}}]})"));
    // The reply code may also be the number 10; the string x and the element whose msg is text are
    // skipped, and the bad element's seqNo 50 is not counted, so 6 is stored.
    EXPECT_EQ(settledRequests(kAdStatusPath, 1), 1u);
    EXPECT_EQ(store().pushSequenceNo(), "6");
}

TEST_F(MessageQueueTest, LargeSequenceNumbersAreKeptWhole) {
    // 5000000000 is above the 32-bit signed maximum of 2147483647; it survives as the same text.
    scan({{"44", "5000000000"}});
    EXPECT_EQ(store().pushSequenceNo(), "5000000000");
}

TEST_F(MessageQueueTest, RequestGoesToTheServerAndItsReplyIsScanned) {
    server_->on("GET", kQueuePath,
                requests_test::json(R"({"code":"10","data":[{"seqNo":"12","msg":{"code":"31","pkg":["com.a"]}}]})"));
    // The queue request is a GET, so startNo travels in the target's query; the reply then goes
    // through the same scan, giving the stored 12, one change request and the fetch that code 31
    // brings.
    handler()->requestGetMessageQueue(7);
    ASSERT_TRUE(runUntil([&] { return store().pushSequenceNo() == "12"; }));
    EXPECT_EQ(changeRequests_, std::vector<std::vector<std::string>>{{"com.a"}});
    EXPECT_EQ(fullFetches_, 1);
    auto request = only(kQueuePath);
    EXPECT_NE(request.target.find("startNo"), std::string::npos) << request.target;
}

// ---- account actions

class AccountActionTest : public PushHandleTest {
protected:
    void SetUp() override {
        PushHandleTest::SetUp();
        // A key window with a root controller gives the handler somewhere to present its alerts;
        // alert() reads them back from there.
        window_ = std::make_shared<ui::Window>();
        window_->setRootViewController(std::make_shared<ui::ViewController>());
        window_->makeKeyAndVisible();
        // observer_ owns both registrations, and every posting of either name is appended to
        // posted_ in order.
        observer_ = std::make_shared<int>(0);
        for (const char* name : {"logOut", "notigicationPushToLogin"})
            foundation::NotificationCenter::defaultCenter().addObserver(
                observer_, name, [this](const foundation::Notification& n) { posted_.push_back(n.name); });
        // A stored name, password, token and Home status give the account actions something to
        // clear or change.
        store().setClientUserName("alice");
        store().setClientPassword("pw");
        store().setSessionToken(std::string("tok"));
        QZAppStatusStore::set(QZAppStatus::Home);
    }
    void TearDown() override {
        // The window is released before the base tear-down.
        window_.reset();
        PushHandleTest::TearDown();
    }
    std::shared_ptr<ui::AlertController> alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    }
    void tapOnlyButton() {
        // Requires exactly one action, taps it, and advances the clock one second before the
        // caller checks what the tap posted.
        auto shown = alert();
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->actions().size(), 1u);
        shown->tapAction(shown->actions().front());
        advance(std::chrono::seconds(1));
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<int> observer_;
    std::vector<std::string> posted_;
};

TEST_F(AccountActionTest, EraseAndDeleteUserRunTheSequenceWithTheirCodes) {
    // With the recorded services, eraseDevice hands its argument to the erase sequence, while
    // deleteUser uses 2.
    handler()->eraseDevice(5);
    EXPECT_EQ(erases_, std::vector<std::int32_t>{5});
    handler()->deleteUser();
    EXPECT_EQ(erases_, (std::vector<std::int32_t>{5, 2}));
}

TEST_F(AccountActionTest, EraseThroughTheOneSequenceReportsTheCode) {
    server_->on("POST", kReportPath, requests_test::json(R"({"code":"10"})"));
    store().setLoginCompanyCode("acme");
    store().setPushSequenceNo(std::string("17"));
    // A new handler rather than the shared one, so its services are not the recorders set in SetUp
    // and the real erase sequence runs.
    auto fresh = std::make_shared<QZHandleAPNSPush>();  // the real services
    fresh->eraseDevice(7);
    EXPECT_EQ(store().pushSequenceNo(), "0");  // after the sequence, which keeps the number
    EXPECT_TRUE(store().isGetThNoteToClearDevice());
    EXPECT_FALSE(store().loginCompanyCode().has_value());
    EXPECT_FALSE(store().eraseTimestamp().has_value());  // no time stamp of its own
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    ASSERT_TRUE(server_->waitForRequests(1));
    // The callback code goes in the body as the string 7.
    EXPECT_EQ(json(only(kReportPath).body)["callbackCode"], Value("7"));
    // Lets the report's reply callback finish before tear-down.
    runUntil([] { return false; }, std::chrono::milliseconds(100));
}

TEST_F(AccountActionTest, ResetPasswordClearsTheSessionAndLeadsToLogin) {
    handler()->resetPassword();
    EXPECT_FALSE(store().clientPassword().has_value());
    // The token becomes an empty string rather than unset.
    EXPECT_EQ(store().sessionToken(), "");
    ASSERT_TRUE(alert());
    EXPECT_FALSE(alert()->alertTitle().has_value());
    // The alert has no title and a single cancel button; only tapping it posts the login
    // notification.
    EXPECT_EQ(alert()->actions().front()->style(), ui::AlertActionStyle::Cancel);
    tapOnlyButton();
    EXPECT_EQ(posted_, std::vector<std::string>{"notigicationPushToLogin"});
}

TEST_F(AccountActionTest, DisableAndForbidKeepTheLastLogin) {
    // Disabling moves to Login and stores the last login name and id but keeps the password, while
    // userDisable then also clears the password; posted_ grows by one notification per tap.
    handler()->disableDevice(0);
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(store().userNameLogInLastTime(), "alice");
    EXPECT_EQ(store().userIdLogInLastTime(), "u1");
    EXPECT_TRUE(store().clientPassword().has_value());
    tapOnlyButton();
    EXPECT_EQ(posted_, std::vector<std::string>{"logOut"});

    QZAppStatusStore::set(QZAppStatus::Home);
    handler()->userDisable();
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_FALSE(store().clientPassword().has_value());
    tapOnlyButton();
    EXPECT_EQ(posted_, (std::vector<std::string>{"logOut", "notigicationPushToLogin"}));
}

TEST_F(AccountActionTest, DeviceReportCarriesTheCallbackCode) {
    server_->on("POST", kReportPath, requests_test::json(R"({"code":"10"})"));
    // The report is sent directly; the body carries the code as text, plus device name and client
    // address strings.
    handler()->requestOfEraseOrDisableDeviceResponse(3);
    ASSERT_TRUE(server_->waitForRequests(1));
    auto body = json(only(kReportPath).body);
    EXPECT_EQ(body["callbackCode"], Value("3"));
    EXPECT_TRUE(body["deviceName"].isString());
    EXPECT_TRUE(body["clientIP"].isString());
    runUntil([] { return false; }, std::chrono::milliseconds(100));
}

TEST(VoIPPushHolder, KeepsTheWindow) {
    // A fresh holder has no window, and setWindow keeps the very same pointer.
    QZHandleVoIPPush holder;
    EXPECT_FALSE(holder.window());
    auto window = std::make_shared<ui::Window>();
    holder.setWindow(window);
    EXPECT_EQ(holder.window(), window);
}

}  // namespace

namespace {

class AppChangesTest : public requests_test::RequestFixture {};

TEST_F(AppChangesTest, PackageChangesAskOnlyForTheUsersApplications) {
    store().setClientUserId("u1");
    QZModelAppCommonInfo::tableCreate();
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db);
    // com.a is stored with a #qze suffix on its version, com.b with a plain version.
    for (const auto& [pkg, version] : std::vector<std::pair<std::string, std::string>>{{"com.a", "1.2#qze3"},
                                                                                        {"com.b", "2.0"}}) {
        QZModelAppCommonInfo row;
        row.pkgName = pkg;
        row.versionName = version;
        ASSERT_TRUE(db->vt_insertTable(*store().clientUserFileName(), row));
    }
    auto service = QZGetAppChangesRequest::sharedInstance();
    // These two calls come before the route exists; the single changes request counted later shows
    // that they sent nothing.
    service->requestTheChangeOfAppInServer({"com.x"});  // no row: nothing sent
    service->requestTheChangeOfAppInServer({});
    server_->on("POST", "/tavrix/ryn/app/rest/v1/changes", requests_test::json(R"({"code":"10"})"));
    service->requestTheChangeOfAppInServer({"com.b", "com.x", "com.a"});
    ASSERT_TRUE(server_->waitForRequests(1));
    // Gives the reply, and anything it triggers, time to run before counting.
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    // One changes request (the installed-application report follows the reply).
    const auto changes = server_->requests("/tavrix/ryn/app/rest/v1/changes");
    ASSERT_EQ(changes.size(), 1u);
    auto body = Value::fromJson(changes.front().body);
    ASSERT_TRUE(body);
    // Apps follow the requested order, com.b before com.a, and the unknown com.x is left out; the
    // version loses its #qze part, versionCode repeats versionName, and timestamp is 0.
    EXPECT_EQ((*body)["apps"], json(R"([{"pkgName":"com.b","versionName":"2.0","versionCode":"2.0","timestamp":0},
                                       {"pkgName":"com.a","versionName":"1.2","versionCode":"1.2","timestamp":0}])"));
}

}  // namespace
