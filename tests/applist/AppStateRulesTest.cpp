// The install state of a list row and the update list, one table per system
// band (12.0, 10.3, 11.4), the steps every band shares (install requests,
// installing, H5 packages, off shelf, the mine tab), and bad input.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZAppStateRules.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Device.h"
#include "tests/support/LumenhallTest.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;
using Record = QZAppStateRules::Record;
using Records = QZAppStateRules::Records;

Record rec(const std::string& pkg, const std::string& versionName, std::optional<std::string> engine = std::nullopt,
           const std::string& appSort = "1") {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->pkgName = pkg;
    r->versionName = versionName;
    r->versionCode = versionName;
    r->engineVersion = std::move(engine);
    r->appSort = appSort;
    r->platform = "1";
    return r;
}

Record h5(const std::string& pkg, const std::string& versionName) {
    auto r = rec(pkg, versionName, std::nullopt, "0");
    r->platform = "3";
    return r;
}

std::shared_ptr<const Value::Array> scan(const std::vector<std::pair<std::string, std::string>>& hosts) {
    Value::Array entries;
    for (const auto& [id, version] : hosts) entries.push_back(Value::dict({{"bundleID", id}, {"version", version}}));
    return std::make_shared<const Value::Array>(std::move(entries));
}

class AppStateRulesTest : public test::LumenhallTest {
protected:
    QZAppStateInputs inputs(const std::string& system, long tab = QZAppStateInputs::kTabAll) {
        ui::Device::current().setSystemVersion(system);
        QZAppStateInputs in;
        in.systemVersion = QZDatabaseOperation::systemVersionFloat();
        in.tempInstallingArray = &temp_;
        in.appListInstallingArray = &installing_;
        in.appListInstalledArray = &installed_;
        in.appDeleteArray = &offShelf_;
        in.selectBtnTag = tab;
        in.h5Information = [this](const std::string& pkg) {
            auto it = h5Answers_.find(pkg);
            return it == h5Answers_.end() ? Value() : it->second;
        };
        return in;
    }
    static std::uint64_t state(const Record& r, const QZAppStateInputs& in) {
        return QZAppStateRules::appStateOfRecord(r, in);
    }
    // The update list is exactly the records whose rows show 3.
    static void expectUpdateListMatchesRows(const Records& list, const QZAppStateInputs& in) {
        Records threes;
        for (const auto& r : list)
            if (state(r, in) == 3) threes.push_back(r);
        EXPECT_EQ(QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, in), threes);
    }
    static void installOnDevice(const std::string& id, const std::string& version) {
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}})));
    }

    Records temp_, installing_, installed_, offShelf_;
    std::map<std::string, Value> h5Answers_;
};

TEST_F(AppStateRulesTest, From12TheScanVersionAgainstTheServerVersionWithEngine) {
    const struct {
        const char* scanned;  // nullptr: no scan entry
        std::optional<std::string> engine;
        std::uint64_t expected;
    } cases[] = {
        {"2.0#qze3.1.0", "3.1.0", 2}, {"1.9#qze3.1.0", "3.1.0", 3}, {"2.0", "3.1.0", 1},
        {nullptr, "3.1.0", 1},        {nullptr, "", 3},              {"2.0", std::nullopt, 2},
    };
    for (const auto& c : cases) {
        const auto r = rec("com.a", "2.0", c.engine);
        installed_ = {r};
        auto in = inputs("12.0");
        if (c.scanned) in.ios12InstalledArray = scan({{"com.a", c.scanned}});
        EXPECT_EQ(state(r, in), c.expected) << (c.scanned ? c.scanned : "no scan") << " engine " << c.engine.value_or("-");
        expectUpdateListMatchesRows({r}, in);
        // Named by the shared container's entries that the scan did not find: 3 in any case.
        in.iOS11InstalledArray = std::make_shared<const Value::Array>(Value::Array{Value::dict({{"pkgName", "com.a"}})});
        EXPECT_EQ(state(r, in), 3u) << (c.scanned ? c.scanned : "no scan");
        expectUpdateListMatchesRows({r}, in);
    }
    // Not in the installed array: the scan alone changes nothing.
    installed_.clear();
    auto in = inputs("12.0");
    in.ios12InstalledArray = scan({{"com.a", "1.9#qze3.1.0"}});
    EXPECT_EQ(state(rec("com.a", "2.0", "3.1.0"), in), 1u);
}

TEST_F(AppStateRulesTest, Below11TheWorkspaceVersionAndTheCachedNewerCopy) {
    const struct {
        const char* appSort;
        const char* local;
        std::optional<std::string> engine;
        std::uint64_t expected;
    } cases[] = {
        {"0", "1.2", std::nullopt, 3},       {"0", "1.3", std::nullopt, 2},        {"0", "1.3#qze2.0", std::nullopt, 1},
        {"1", "1.3#qze2.0", "2.0", 2},       {"1", "1.2#qze2.0", "2.0", 3},        {"1", "1.3", "2.0", 1},
        {"1", "1.2#qze2.0", std::nullopt, 2},  // no engine version: nothing to compare, no update
    };
    int n = 0;
    Records list;
    for (const auto& c : cases) {
        const std::string pkg = "com.app" + std::to_string(n++);
        installOnDevice(pkg, c.local);
        list.push_back(rec(pkg, "1.3", c.engine, c.appSort));
    }
    installed_ = list;
    const auto in = inputs("10.3");
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(state(list[i], in), cases[i].expected) << cases[i].appSort << " " << cases[i].local;
    expectUpdateListMatchesRows(list, in);

    // A cached installed copy newer than the server's version: shown as not installed.
    auto newer = std::make_shared<QZTmApp>();
    newer->bundleIdentifier = "com.app1";
    newer->shortVersionString = "1.4";
    auto withCache = in;
    withCache.lmappArray = std::make_shared<const QZTmApp::List>(QZTmApp::List{newer});
    EXPECT_EQ(state(list[1], withCache), 1u);
}

TEST_F(AppStateRulesTest, On11ThePendingRecordFoundInstalledAndTheCachedRecordSource) {
    const auto pending = rec("com.pending", "1.0", "2.0");
    temp_ = {pending};
    installed_ = {pending};
    auto in = inputs("11.4");
    in.ios12InstalledArray = scan({{"com.pending", "1.0#qze2.0"}});
    EXPECT_EQ(state(pending, in), 2u) << "found installed, not 0";
    EXPECT_EQ(state(rec("com.pending", "1.1", "2.0"), in), 3u);

    // Known only from the cached records: the row compares the version with its
    // engine, the update list the short version alone.
    const auto cachedOnly = rec("com.cached", "1.0", "2.0");
    installed_ = {cachedOnly};
    auto app = std::make_shared<QZTmApp>();
    app->bundleIdentifier = "com.cached";
    app->shortVersionString = "1.0";
    app->qzeVersion = "2.0";
    in.ios12InstalledArray.reset();
    in.lmappArray = std::make_shared<const QZTmApp::List>(QZTmApp::List{app});
    EXPECT_EQ(state(cachedOnly, in), 2u);
    EXPECT_EQ(QZAppStateRules::upDateTheArrayOfUpdateArrayWith({cachedOnly}, in), Records{cachedOnly});
}

TEST_F(AppStateRulesTest, RequestsInstallingH5OffShelfAndTheMineTab) {
    const auto requested = rec("com.requested", "1.0"), busy = rec("com.busy", "1.0");
    temp_ = {requested};
    installing_ = {busy};
    const auto mail = h5("com.h5", "1.1"), absent = h5("com.h5.absent", "1.0");
    h5Answers_["com.h5"] = Value::dict({{"application", Value::dict({{"versionName", "1.0"}})}});
    auto in = inputs("12.0");
    EXPECT_EQ(state(requested, in), 0u);
    EXPECT_EQ(state(busy, in), 4u);
    EXPECT_EQ(state(mail, in), 3u);
    EXPECT_EQ(state(absent, in), 1u);
    h5Answers_["com.h5"] = Value::dict({{"application", Value::dict({{"versionName", "1.1"}})}});
    EXPECT_EQ(state(mail, in), 2u);
    h5Answers_["com.h5"] = Value::dict({{"application", Value::dict({{"versionName", "1.0"}})}});

    // Off shelf: a 3 shows 1 and leaves the update list.
    const auto old = rec("com.old", "2.0", "3.1.0");
    installed_ = {old};
    in.ios12InstalledArray = scan({{"com.old", "1.9#qze3.1.0"}});
    EXPECT_EQ(state(old, in), 3u);
    EXPECT_EQ(QZAppStateRules::upDateTheArrayOfUpdateArrayWith({old, mail, absent}, in), (Records{old, mail}));
    offShelf_ = {rec("com.old", "2.0")};
    EXPECT_EQ(state(old, in), 1u);
    EXPECT_EQ(QZAppStateRules::upDateTheArrayOfUpdateArrayWith({old, mail, absent}, in), Records{mail});

    // The mine tab turns 1 into 6, nothing else.
    auto mine = inputs("12.0", QZAppStateInputs::kTabMine);
    mine.ios12InstalledArray = in.ios12InstalledArray;
    EXPECT_EQ(state(old, mine), 6u);
    EXPECT_EQ(state(old, in), 1u);
    EXPECT_EQ(state(busy, mine), 4u);
}

// The alternative list's rules as inputs: no H5, an update whatever the order
// of two versions without engine, and on 11.x both sides with the server's
// engine (the unknown one when it has none). Band x appSort x local record x versions.
// The update list with answers kept from pass to pass gives, after each
// change of its inputs, the list a pass from nothing gives.
TEST_F(AppStateRulesTest, TheKeptUpdateListFollowsEveryChangeOfItsInputs) {
    Records list;
    for (int i = 0; i < 6; ++i) list.push_back(rec("com.app" + std::to_string(i), "2.0", "3.1.0"));
    const auto mail = h5("com.h5", "1.1");
    list.push_back(mail);
    std::vector<std::pair<std::string, std::string>> scanned = {{"com.app0", "1.9#qze3.1.0"}, {"com.app1", "2.0#qze3.1.0"}};
    // The scan's answers stay one array until the scan runs again.
    auto scanArray = scan(scanned);
    const auto rescan = [&] { scanArray = scan(scanned); };
    std::string system = "12.0";
    std::shared_ptr<const Value::Array> container;
    std::shared_ptr<const QZTmApp::List> cached;
    const auto cache = [&](const std::string& id, const std::string& version) {
        auto app = std::make_shared<QZTmApp>();
        app->bundleIdentifier = id;
        app->shortVersionString = version;
        app->qzeVersion = "3.1.0";
        cached = std::make_shared<const QZTmApp::List>(QZTmApp::List{app});
    };
    // A native record whose installed copy only the device can tell of (its scheme opening or not).
    const auto native = rec("com.native", "2.0", std::nullopt, "0");
    native->urlScheme = "nativeapp";
    installed_ = {list[0], list[1]};
    QZUpdateListKept kept;
    const auto pass = [&] {
        auto in = inputs(system);
        in.ios12InstalledArray = scanArray;
        in.iOS11InstalledArray = container;
        in.lmappArray = cached;
        return in;
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"first pass", [] {}},
        {"the same again", [] {}},
        {"a host found", [&] { installed_.push_back(list[2]); }},
        {"the scan finds it", [&] { scanned.push_back({"com.app2", "1.0#qze3.1.0"}), rescan(); }},
        {"a scanned version changes", [&] { scanned[1].second = "1.5#qze3.1.0", rescan(); }},
        {"the scan read anew, same entries", [&] { rescan(); }},
        {"a host leaves", [&] { installed_.erase(installed_.begin()); }},
        {"the shared container names one", [&] {
             container = std::make_shared<const Value::Array>(Value::Array{Value::dict({{"pkgName", "com.app4"}})});
         }},
        {"a further page", [&] { list.push_back(rec("com.app9", "2.0", "3.1.0")); }},
        {"its host found", [&] { installed_.push_back(list.back()), scanned.push_back({"com.app9", "1.0#qze3.1.0"}), rescan(); }},
        {"a record replaced by a newer one", [&] { list[2] = rec("com.app2", "0.5", "3.1.0"); }},
        {"the installed record is now an H5 one", [&] { installed_.push_back(h5("com.app3", "1.0")),
                                                        scanned.push_back({"com.app3", "1.0#qze3.1.0"}), rescan(); }},
        {"the native record installed after it", [&] { installed_.push_back(list[3]); }},
        {"the installed array reordered", [&] { std::swap(installed_[installed_.size() - 2], installed_.back()); }},
        {"the H5 record leaves the installed array", [&] { installed_.pop_back(); }},
        {"off shelf", [&] { offShelf_ = {rec("com.app1", "2.0")}; }},
        {"the H5 host answers", [&] {
             h5Answers_["com.h5"] = Value::dict({{"application", Value::dict({{"versionName", "1.0"}})}});
         }},
        {"the list made anew from the same records", [&] { list = Records(list.rbegin(), list.rend()); }},
        {"another system band", [&] { system = "11.4"; }},
        {"on 11.x, the same again", [] {}},
        {"a record known from the cached records", [&] {
             const auto app4 = std::find_if(list.begin(), list.end(), [](const Record& r) { return r->pkgName == "com.app4"; });
             ASSERT_NE(app4, list.end());
             installed_.push_back(*app4), cache("com.app4", "1.0#qze3.1.0");
         }},
        {"its cached version changes", [&] { cache("com.app4", "2.0#qze3.1.0"); }},
        {"the cached records listed anew, the same ones", [&] {
             cached = std::make_shared<const QZTmApp::List>(*cached);
         }},
        {"a native record the device answers for", [&] { list.push_back(native), installed_.push_back(native); }},
        {"an application declaring its scheme installed", [&] {
             ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(Value::dict(
                 {{"CFBundleIdentifier", "com.other"},
                  {"CFBundleShortVersionString", "1.0"},
                  {"CFBundleURLTypes",
                   Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({"nativeapp"})}})})}})));
         }},
        {"back to 12", [&] { system = "12.0"; }},
        {"a shorter list", [&] { list.resize(3); }},
    };
    std::size_t updatesSeen = 0;
    for (const auto& [name, change] : steps) {
        change();
        const auto in = pass();
        const auto fresh = QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, in);
        const auto keptOnes = QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, in, &kept);
        EXPECT_TRUE(keptOnes == fresh) << name << ": " << keptOnes.size() << " kept, " << fresh.size() << " afresh";
        updatesSeen += fresh.size();
    }
    EXPECT_GT(updatesSeen, 10u) << "the steps should show updates coming and going";
}

TEST_F(AppStateRulesTest, TheAlternativeListsRulesByBand) {
    veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.tavrix.rulestest");
    const struct {
        const char* system;
        const char* appSort;
        const char* local;  // 12 and 11.x: the plug-in scan; 10.3: the workspace; "" none; "=x": version record x
        std::optional<std::string> engine;
        const char* server;
        std::uint64_t alternative, appCenter;
    } cases[] = {
        {"12.0", "1", "2.0#qze3.1.0", "3.1.0", "2.0", 2, 2},
        {"12.0", "1", "1.9#qze3.1.0", "3.1.0", "2.0", 3, 3},
        {"12.0", "1", "2.1#qze3.1.0", "3.1.0", "2.0", 1, 1},  // the local copy is newer, same engine
        {"12.0", "0", "2.0#qze3.1.0", std::nullopt, "2.0", 1, 1},  // wrapped local against a native server version
        {"12.0", "0", "3.0", std::nullopt, "2.0", 3, 3},      // without engines: 3 whatever the order
        {"12.0", "0", "2.0", std::nullopt, "2.0", 2, 2},
        {"11.4", "1", "2.0#qze3.1.0", "3.1.0", "2.0", 2, 2},
        {"11.4", "1", "2.0#qze3.1.0", "3.1.0", "2.1", 3, 3},
        {"11.4", "1", "2.0", std::nullopt, "2.0", 2, 2},      // "1.0.0.666" on both sides: equal, installed
        {"11.4", "1", "2.0", std::nullopt, "2.1", 3, 3},
        {"11.4", "1", "", "3.1.0", "2.0", 3, 3},              // only the installed record: sandboxed, no version
        {"11.4", "0", "2.0", std::nullopt, "2.0", 1, 1},      // found as a wrapped application
        {"11.4", "0", "=2.0", std::nullopt, "2.0", 2, 2},
        {"11.4", "0", "=2.1", std::nullopt, "2.0", 3, 2},     // older server version, no engines
        {"10.3", "0", "1.3", std::nullopt, "1.3", 2, 2},
        {"10.3", "0", "1.2", std::nullopt, "1.3", 3, 3},
        {"10.3", "0", "1.4", std::nullopt, "1.3", 3, 2},
        {"10.3", "0", "1.3#qze2.0", std::nullopt, "1.3", 1, 1},
        {"10.3", "1", "1.3#qze2.0", "2.0", "1.3", 2, 2},
        {"10.3", "1", "1.2#qze2.0", "2.0", "1.3", 3, 3},
        {"10.3", "1", "1.3", "2.0", "1.3", 1, 1},
        {"10.3", "1", "1.2#qze2.0", std::nullopt, "1.3", 2, 2},  // no engine: no server version to compare
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string pkg = "com.alt" + std::to_string(n++);
        const std::string label = std::string(c.system) + " sort " + c.appSort + " local " + c.local + " server " + c.server;
        auto r = rec(pkg, c.server, c.engine, c.appSort);
        r->urlScheme = "none" + std::to_string(n);
        installed_ = {r};
        auto in = inputs(c.system);
        const std::string local = c.local;
        if (std::string(c.system) == "10.3") {
            installOnDevice(pkg, local);
        } else if (!local.empty() && local[0] == '=') {
            QZAppGroupUtil group;
            ASSERT_TRUE(group.writeDataToAppGroup(Value::dict({{pkg, local.substr(1)}})));
        } else if (!local.empty()) {
            in.ios12InstalledArray = scan({{pkg, local}});
        }
        EXPECT_EQ(state(r, in), c.appCenter) << "app center: " << label;
        in.rules = QZAppStateInputs::Rules::alternativeList();
        EXPECT_EQ(state(r, in), c.alternative) << "alternative: " << label;
    }
    // The steps before and after the installed decision are the same.
    auto in = inputs("12.0");
    in.rules = QZAppStateInputs::Rules::alternativeList();
    const auto requested = rec("com.requested", "1.0"), busy = rec("com.busy", "1.0"), known = rec("com.known", "1.0");
    temp_ = {requested};
    installing_ = {busy};
    installed_.clear();
    in.iOS11InstalledArray = std::make_shared<const Value::Array>(Value::Array{Value::dict({{"pkgName", "com.known"}})});
    EXPECT_EQ(state(requested, in), 0u);
    EXPECT_EQ(state(busy, in), 4u);
    EXPECT_EQ(state(known, in), 3u);
    // No H5 here: an H5 record the host reports installed is judged as any other.
    h5Answers_["com.h5"] = Value::dict({{"application", Value::dict({{"versionName", "1.0"}})}});
    EXPECT_EQ(state(h5("com.h5", "1.0"), in), 1u);
}

TEST_F(AppStateRulesTest, BadInputGivesAStateWithoutCrashing) {
    const std::string longVersion(300, '9');
    for (const char* system : {"10.3", "11.4", "12.0"}) {
        for (const std::string& version : {std::string(), std::string("(null)"), std::string("#qze"),
                                           std::string("1.0#qze"), longVersion}) {
            const auto r = rec("com.bad", version, version);
            installed_ = {r};
            auto in = inputs(system);
            // The plug-in host reported twice.
            in.ios12InstalledArray = scan({{"com.bad", version}, {"com.bad", version}});
            const auto s = state(r, in);
            EXPECT_LE(s, 3u) << system << " \"" << version << "\"";
            (void)QZAppStateRules::upDateTheArrayOfUpdateArrayWith({r, nullptr}, in);
        }
    }
    installed_.clear();
    auto in = inputs("12.0");
    // Without package name: nothing matches.
    auto nameless = rec("", "1.0");
    nameless->pkgName.reset();
    temp_ = {nameless};
    EXPECT_EQ(state(nameless, in), 1u);
    EXPECT_EQ(state(nullptr, in), 1u);
    EXPECT_TRUE(QZAppStateRules::upDateTheArrayOfUpdateArrayWith({nameless, nullptr}, in).empty());
    // An H5 answer without "application" is no answer.
    h5Answers_["com.h5"] = Value::dict({{"other", 1}});
    EXPECT_EQ(state(h5("com.h5", "1.0"), in), 1u);
    EXPECT_TRUE(QZAppStateRules::upDateTheArrayOfUpdateArrayWith({h5("com.h5", "1.0")}, in).empty());
    h5Answers_["com.h5"] = Value::dict({});
    EXPECT_EQ(state(h5("com.h5", "1.0"), in), 1u);
}

// 10,000 records, half of them of one package, on every band: each record
// takes the state its package's first installed record and detection entry
// give, against its own server version; the update list keeps list order.
TEST_F(AppStateRulesTest, TenThousandRecordsHalfOfOnePackage) {
    Records list;
    Value::Array hosts;
    for (int i = 0; i < 10000; ++i) {
        // The shared package's first installed record is a wrapped one; the others alternate.
        if (i % 2 == 0) {
            list.push_back(rec("com.shared", i % 4 == 0 ? "2.0" : "1.0", "3.1.0"));
            continue;
        }
        const std::string pkg = "com.app" + std::to_string(i);
        list.push_back(rec(pkg, "2.0", "3.1.0"));
        // Every other one installed a version behind.
        hosts.push_back(Value::dict({{"bundleID", pkg}, {"version", i % 4 == 1 ? "1.0#qze3.1.0" : "2.0#qze3.1.0"}}));
    }
    hosts.push_back(Value::dict({{"bundleID", "com.shared"}, {"version", "1.0#qze3.1.0"}}));
    hosts.push_back(Value::dict({{"bundleID", "com.shared"}, {"version", "2.0#qze3.1.0"}}));
    installed_ = list;
    temp_ = {list[0], list[2]};
    installing_ = {list[1]};
    offShelf_ = {list[9999], list[5]};  // com.app9999 is up to date; com.app5 is behind

    auto in = inputs("12.0");
    in.ios12InstalledArray = std::make_shared<const Value::Array>(hosts);
    const auto states = QZAppStateRules::appStatesOfRecords(list, in);
    ASSERT_EQ(states.size(), list.size());
    Records expected;
    std::size_t updates = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The shared package is installed as 1.0: its 2.0 records show 3, its 1.0 records 2.
        const std::uint64_t want = i % 2 == 0 ? (i % 4 == 0 ? 3 : 2) : (i % 4 == 1 && i != 5 ? 3 : i == 5 ? 1 : 2);
        ASSERT_EQ(states[i], want) << "record " << i;
        if (want == 3) expected.push_back(list[i]);
        updates += want == 3;
    }
    EXPECT_EQ(updates, 2500u + 2499u);
    for (std::size_t i : {0u, 1u, 2u, 5u, 9998u, 9999u}) EXPECT_EQ(state(list[i], in), states[i]) << "record " << i;
    EXPECT_EQ(QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, in), expected);

    // The other bands with the same lists: the update list is the rows that show 3.
    for (const char* system : {"10.3", "11.4"}) {
        auto band = inputs(system);
        band.ios12InstalledArray = in.ios12InstalledArray;
        const auto bandStates = QZAppStateRules::appStatesOfRecords(list, band);
        Records threes;
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_LE(bandStates[i], 6u) << system;
            if (bandStates[i] == 3) threes.push_back(list[i]);
        }
        EXPECT_EQ(QZAppStateRules::upDateTheArrayOfUpdateArrayWith(list, band), threes) << system;
    }
}

}  // namespace
