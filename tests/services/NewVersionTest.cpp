// The new-version check against a loopback server: which parameter list is
// sent, which server records count as updates, and what the delegate hears
// after failures and replies without "code".

#include <gtest/gtest.h>

#include "common/DataManager/QZDataManager.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/ui/Device.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/ZipFixtures.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"

namespace {

using foundation::Value;
using Records = QZAppNewVersionRequest::Records;
// Each test registers its fake server reply on this path and counts the requests the server saw on
// it.
constexpr const char* kPath = "/tavrix/ryn/app/rest/getNewVersion";

// Stores every list the delegate is given, null pointers included, so a test can compare the
// newest answer by pointer with an earlier one.
struct Listener : QZAppNewVersionNumberDelegate {
    void didFinishedCountAppNewVersion(const std::shared_ptr<Records>& list) override { heard.push_back(list); }
    std::vector<std::shared_ptr<Records>> heard;
};

// Builds an installed-application entry as the data manager stores it, with versionCode equal to
// versionName; a nullopt engine leaves the engineVersion key out, which the sort test treats apart
// from an empty engine string (see f.h5).
Value entry(const std::string& pkg, const std::string& version, const std::optional<std::string>& engine) {
    Value e = Value::dict({{"pkgName", Value(pkg)}, {"versionName", Value(version)}, {"versionCode", Value(version)},
                           {"timestamp", Value(0)}});
    if (engine) e.set("engineVersion", Value(*engine));
    return e;
}

Value record(const std::string& pkg, const std::string& version, const std::string& engine, const std::string& sort) {
    return Value::dict({{"pkgName", Value(pkg)}, {"appName", Value("name of " + pkg)}, {"versionName", Value(version)},
                        {"versionCode", Value(version)}, {"engineVersion", Value(engine)}, {"appSort", Value(sort)}});
}

// Maps records to package names, "?" where a name is missing, so one comparison checks order,
// presence and duplicates together.
std::vector<std::string> names(const Records& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r->pkgName.value_or("?"));
    return out;
}

class NewVersionTest : public services_test::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Every test here starts with the device reporting system version 10.3.
        ui::Device::current().setSystemVersion("10.3");
        checker_ = std::make_shared<QZAppNewVersionRequest>();
        listener_ = std::make_shared<Listener>();
        checker_->setDelegate(listener_);
    }
    // The only notification the first test shows to send the stored list as it is: its object is a
    // dictionary whose fromVoip is the string "NO".
    static foundation::Notification fromChanges() {
        return {"QZAppNewVersionRequestNotification", Value::dict({{"fromVoip", Value("NO")}}), {}};
    }
    // Runs one check that reaches the server and waits for the delegate.
    void check(const std::optional<foundation::Notification>& notification = fromChanges()) {
        // The count is taken before the request so only a new delegate call ends the wait; an
        // ASSERT failure here returns from this helper only, and the test goes on.
        const auto before = listener_->heard.size();
        checker_->requestAppNewVersion(notification);
        ASSERT_TRUE(runUntil([&] { return listener_->heard.size() > before; }));
    }
    static test::ScriptedReply reply(const Value& body, int status = 200) {
        // A body that does not serialize is sent as "{}".
        return services_test::json(body.toJson().value_or("{}"), status);
    }
    std::shared_ptr<QZAppNewVersionRequest> checker_;
    std::shared_ptr<Listener> listener_;
};

TEST_F(NewVersionTest, OnlyAnAnswerToTheChangesSendsTheListUnrebuilt) {
    // The rebuilt list holds the installed H5 application.
    const auto zip = test::makeZip({{"manifest.json", R"({"id":"com.h5.fresh","versionCode":"1","versionName":"1.0","index":"i.html"})"},
                                    {"i.html", "<p/>"}});
    // An H5 package with id com.h5.fresh is unzipped into the H5 manager, so a rebuilt list
    // differs from the stored com.stale list.
    const auto path = foundation::sandbox::caches() / "h5.zip";
    ASSERT_TRUE(foundation::files::writeFileAtomic(path, zip));
    ASSERT_FALSE(sys::H5ApplicationManager::defaultManager().unzipFileAtPath(path.string(), "cn").isNil());
    // Code 10 with an empty list, so every check ends in a delegate call and the loop can stop.
    server_->on("POST", kPath, services_test::json(R"({"code":10,"appNewVersion":[]})"));

    struct Case {
        const char* name;
        std::optional<foundation::Notification> notification;
        const char* sent;
    };
    // Only "fromVoip NO" sends the stored list; "YES", an object that is no dictionary, a missing
    // object and no notification at all each send the rebuilt list holding com.h5.fresh.
    const std::vector<Case> cases = {
        {"fromVoip NO", fromChanges(), "com.stale"},
        {"fromVoip YES", foundation::Notification{"n", Value::dict({{"fromVoip", Value("YES")}}), {}}, "com.h5.fresh"},
        {"an object that is no dictionary", foundation::Notification{"n", Value("NO"), {}}, "com.h5.fresh"},
        {"a notification without object", foundation::Notification{"n", {}, {}}, "com.h5.fresh"},
        {"no notification", std::nullopt, "com.h5.fresh"},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before every case, so each case starts from the same stored list whatever the
        // previous case left.
        QZDataManager::shareInstance().setAppDicArray({entry("com.stale", "1.0", "1.0")});
        check(c.notification);
        const auto requests = server_->requests(kPath);
        // Exactly one POST per check: the count must grow by one each time.
        ASSERT_EQ(requests.size(), ++seen);
        auto body = Value::fromJson(requests.back().body);
        ASSERT_TRUE(body);
        ASSERT_EQ((*body)["apps"].asArray()->size(), 1u);
        EXPECT_EQ((*body)["apps"][0]["pkgName"].stringValue(), c.sent);
    }
    // An empty list sends nothing and tells nobody.
    QZDataManager::shareInstance().setAppDicArray({});
    // With an empty stored list there is no delegate call to wait for, so the loop is run for a
    // fixed 200 ms (the predicate is never true) to give a stray request time to arrive.
    const auto heard = listener_->heard.size();
    checker_->requestAppNewVersion(fromChanges());
    runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(server_->requests(kPath).size(), seen);
    EXPECT_EQ(listener_->heard.size(), heard);
}

TEST_F(NewVersionTest, EngineVersionAndServerSortDecideWhichNewerVersionsAreUpdates) {
    QZDataManager::shareInstance().setAppDicArray({
        entry("a.plain.newer", "1.0", ""),           // no engine, sort 0: compared
        entry("b.plain.sort1", "1.0", ""),           // no engine, sort 1: never
        entry("c.engine.newer", "1.0", "1.0.0"),     // engine, sort 1: compared with engines
        entry("d.engine0.sort0", "1.0", "0"),        // "0" is an engine: sort 0 never
        entry("e.engine0.sort1", "1.0", "0"),        // "0" is an engine: sort 1 compared
        entry("f.h5", "1.0", std::nullopt),          // no engine key, sort 0: compared
        entry("g.plain.same", "2.0", ""),            // not newer
        entry("h.offshelf", "1.0", ""),              // newer, but off shelf
        entry("i.twice.server", "1.0", ""),          // only the first server record counts
        entry("j.listed.twice", "1.0", ""),
        entry("j.listed.twice", "1.0", ""),
        entry("k.not.on.server", "1.0", ""),
    });
    // h.offshelf is newer on the server (2.0 against 1.0) but is in the delete list, so it is left
    // out.
    auto offShelf = std::make_shared<QZModelAppCommonInfo>();
    offShelf->pkgName = "h.offshelf";
    QZDataManager::shareInstance().setAppDeleteArray({offShelf});
    // i.twice.server is dropped because its first record, 0.9, is not newer and the later 3.0 is
    // ignored; the single j.listed.twice record matches both installed j entries, so it appears
    // twice; k has no record and is dropped.
    server_->on("POST", kPath,
                reply(Value::dict({{"code", Value(10)},
                                   {"appNewVersion",
                                    Value(Value::Array{record("a.plain.newer", "1.1", "", "0"),
                                                       record("b.plain.sort1", "2.0", "", "1"),
                                                       record("c.engine.newer", "1.0", "1.0.1", "1"),
                                                       record("d.engine0.sort0", "2.0", "0", "0"),
                                                       record("e.engine0.sort1", "2.0", "0", "1"),
                                                       record("f.h5", "1.0.1", "", "0"),
                                                       record("g.plain.same", "2.0", "", "0"),
                                                       record("h.offshelf", "2.0", "", "0"),
                                                       record("i.twice.server", "0.9", "", "0"),
                                                       record("i.twice.server", "3.0", "", "0"),
                                                       record("j.listed.twice", "1.5", "", "0")})}})));
    check();
    ASSERT_TRUE(listener_->heard.back());
    EXPECT_EQ(names(*listener_->heard.back()),
              (std::vector<std::string>{"a.plain.newer", "c.engine.newer", "e.engine0.sort1", "f.h5", "j.listed.twice",
                                        "j.listed.twice"}));
    // The checker keeps the same list it hands to the delegate.
    EXPECT_EQ(names(checker_->appUpdateArray()), names(*listener_->heard.back()));
    // appName comes from the server record, not from the installed entry, which has none.
    EXPECT_EQ(listener_->heard.back()->front()->appName, "name of a.plain.newer");
}

TEST_F(NewVersionTest, FailuresAndRepliesWithoutCodeGiveTheLastListNilBeforeAnyReply) {
    QZDataManager::shareInstance().setAppDicArray({entry("a.plain", "1.0", "")});
    // A 500 before any successful reply gives the delegate a null list and leaves appUpdateArray
    // empty.
    server_->on("POST", kPath, services_test::json("{}", 500));
    check();
    EXPECT_EQ(listener_->heard.back(), nullptr);
    EXPECT_TRUE(checker_->appUpdateArray().empty());

    server_->on("POST", kPath, reply(Value::dict({{"code", Value(10)},
                                                  {"appNewVersion", Value(Value::Array{record("a.plain", "2.0", "", "0")})}})));
    check();
    // Kept to compare by pointer: later failures must hand over this very list again.
    const auto last = listener_->heard.back();
    ASSERT_TRUE(last);
    EXPECT_EQ(names(*last), std::vector<std::string>{"a.plain"});

    // No "code": not a reply; a failure: the same list again.
    server_->on("POST", kPath, reply(Value::dict({{"appNewVersion", Value(Value::Array{})}})));
    check();
    EXPECT_EQ(listener_->heard.back(), last);
    server_->on("POST", kPath, services_test::json("not json"));
    check();
    EXPECT_EQ(listener_->heard.back(), last);
    // The repeated list still holds its one record; failures did not change it.
    ASSERT_EQ(last->size(), 1u);

    // A reply without the list: nothing to update.
    server_->on("POST", kPath, services_test::json(R"({"code":10})"));
    // Code 10 without appNewVersion is a reply, so the delegate gets a non-null but empty list,
    // not the last one.
    check();
    ASSERT_TRUE(listener_->heard.back());
    EXPECT_TRUE(listener_->heard.back()->empty());
}

}  // namespace
