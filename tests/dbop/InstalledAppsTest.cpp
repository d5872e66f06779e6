// Detection of installed applications against a device folder built by the
// test, and the paced refresh of the installed extensions.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/DataManager/QZDataManager.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "tests/dbop/AppsFixture.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"

namespace {

using foundation::Value;
using apps::AppsTest;
using apps::record;
using apps::tmApp;
namespace fs = std::filesystem;

// Collects each app's bundle identifier in list order. A missing identifier becomes "?", so the
// EXPECT_EQ comparisons below check both membership and order.
std::vector<std::string> ids(const QZTmApp::List& list) {
    std::vector<std::string> out;
    for (const auto& app : list) out.push_back(app->bundleIdentifier.value_or("?"));
    return out;
}

// Fixture device with two finished hosts, com.s1 and com.native, and com.s2, which is only begun
// installing. The tests switch the system version themselves.
class DetectionTest : public AppsTest {
protected:
    void SetUp() override {
        AppsTest::SetUp();
        install("com.s1", "2.0#qze2.1.2.512", {"tavrix101", "tavrix10", "tavrix1010"}, {"com.s1.qzex", "com.s1.qzex.more"});
        // A host with no extensions and a version without '#', so nothing here marks it as an
        // engine host.
        install("com.native", "3.0", {"native3"});
        // Leaves com.s2 half installed, with its own scheme "tavrix102" and one extension. The
        // ASSERT stops the fixture if the workspace refuses, so no test runs on a device without
        // it.
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().beginInstallingApplication(
            Value::dict({{"CFBundleIdentifier", "com.s2"}, {"CFBundleShortVersionString", "1.0#qze2"},
                         {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({Value("tavrix102")})}})})}}),
            {Value::dict({{"CFBundleIdentifier", "com.s2.qzex"}})}));
    }
};

TEST_F(DetectionTest, AnInstallingApplicationHasAContainerButNoHostAndNoScheme) {
    // On 11.0 a container is enough for the iOS 11 check, while the plain check needs a finished
    // install.
    setSystem("11.0");
    EXPECT_TRUE(op().applicationIsInstalledForiOS11("com.s2"));
    EXPECT_FALSE(op().applicationIsInstalled("com.s2"));
    // The installing app's scheme does not open yet, but the finished host's scheme does.
    EXPECT_FALSE(ui::Application::shared().canOpenURL("tavrix102://"));
    EXPECT_TRUE(ui::Application::shared().canOpenURL("tavrix101://"));
    EXPECT_TRUE(op().pluginAppWithBundleID("com.s2").empty());
    // Below 11 the installing list is read, and versions are reported without splitting off the
    // engine part.
    setSystem("10.3");
    auto installing = op().getInstallingApplicationMessage();
    ASSERT_EQ(installing.size(), 1u);
    EXPECT_EQ(installing[0]["bundleID"].stringValue(), "com.s2");
    EXPECT_EQ(installing[0]["version"].stringValue(), "1.0#qze2");
    auto all = op().getAllInstalledAppsMessage();
    // Only the finished hosts are listed, with com.s1 second, so the installing com.s2 is left out
    // of the full list.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["bundleID"].stringValue(), "com.s1");
    EXPECT_EQ(all[1]["version"].stringValue(), "2.0#qze2.1.2.512");  // unsplit below 11
    EXPECT_EQ(all[1]["localizedName"].stringValue(), "App com.s1");
    auto one = op().applicationWithBundleID("com.s1");
    EXPECT_EQ(Value(one)["version"].stringValue(), "2.0#qze2.1.2.512");
    // An application that is still installing has no per-application record below 11.
    EXPECT_TRUE(op().applicationWithBundleID("com.s2").empty());
    // The failed lookup of an absent application leaves this info line in the log.
    EXPECT_NE(logText().find("logInfo:手机上无此应用"), std::string::npos);
}

TEST_F(DetectionTest, PlugInAppListByBand) {
    // Seeds the cached list with an application that has no live host and a stale com.s1 at
    // version 1.9.
    QZDataManager::shareInstance().setLmappArray(std::make_shared<const QZTmApp::List>(
        QZTmApp::List{tmApp("com.cached", "1.0", "2.1"), tmApp("com.s1", "1.9", "2.0")}));
    // On 11.4 and 11.4.1 the cached-only application follows the live hosts. From 11.5 only live
    // hosts are listed.
    const struct {
        const char* system;
        std::vector<std::string> expected;
    } cases[] = {{"11.4.1", {"com.s1", "com.cached"}}, {"11.4", {"com.s1", "com.cached"}},
                 {"11.5", {"com.s1"}}, {"12.0", {"com.s1"}}};
    for (const auto& c : cases) {
        setSystem(c.system);
        auto list = op().getPlugInAppList();
        EXPECT_EQ(ids(list), c.expected) << c.system;
        // Asserted before indexing, so an empty list fails this case instead of reading past the
        // end.
        ASSERT_FALSE(list.empty());
        // The host with two engine extensions is made once, from its proxy.
        EXPECT_EQ(list[0]->shortVersionString, "2.0");
        EXPECT_EQ(list[0]->qzeVersion, "2.1.2.512");
        // Of the host's three schemes only the first one is kept.
        EXPECT_EQ(list[0]->shemeArray, (std::vector<std::string>{"tavrix101"}));
    }
    setSystem("10.3");
    // The proxy lookup itself still works on 10.3. Only the scheme array is left unset.
    auto proxy = sys::Workspace::defaultWorkspace().applicationProxyForIdentifier("com.s1");
    ASSERT_TRUE(proxy);
    EXPECT_FALSE(QZTmApp::initWithLMApp(*proxy)->shemeArray);  // not read below 11
}

TEST_F(DetectionTest, WithoutHostsTheCachedInventoryIsServedAndRefreshedInTheBackground) {
    // Removing the only engine host leaves no live hosts to list.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().uninstallApplication("com.s1"));
    setSystem("12.0");
    auto& manager = QZDataManager::shareInstance();
    EXPECT_TRUE(op().getPlugInAppList().empty());  // no cache: the inventory, not stored
    // Nothing was cached by the empty answer, so the cache stays null.
    EXPECT_FALSE(manager.lmappArray());
    manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{tmApp("com.cached", "1.0", "")}));
    // With a cache in place the call answers from it at once, before any refresh.
    EXPECT_EQ(ids(op().getPlugInAppList()), (std::vector<std::string>{"com.cached"}));
    // The background refresh started by that call must finish before the cache can be checked.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    ASSERT_TRUE(manager.lmappArray());
    EXPECT_TRUE(manager.lmappArray()->empty());  // the framework's inventory replaced it
}

TEST_F(DetectionTest, WithoutTheContainerLibraryEveryContainerTestIsNo) {
    setSystem("11.0");
    // Clears the platform handles, so every container lookup below has nothing to call.
    op().setPlatformHandles({});
    // Two records handed to each list builder. Without handles none of them can match.
    QZDatabaseOperation::Records records{record("com.s1", "2.0"), record("com.s2", "1.0")};
    EXPECT_FALSE(op().applicationIsInstalledForiOS11("com.s1"));
    EXPECT_FALSE(op().isAppIsInstalledBothInIOS11AndLowerWith("com.s1"));
    EXPECT_TRUE(op().getInstlledArriOS11ForGetAppChange(records, QZTmApp::List{}).empty());
    auto states = op().getInstalledArriOS11(records, QZTmApp::List{});
    EXPECT_TRUE(states.installedArr.empty() && states.installingArr.empty());
    EXPECT_FALSE(op().iOS11InstallingAppsWithScope(records, {}));
    EXPECT_TRUE(op().getAllInstalledAppsMessage().empty());
    // Even com.native, which is fully installed, reads as not installed on 11.0 when the handles
    // are gone.
    EXPECT_FALSE(op().applicationIsInstalled("com.native"));
}

TEST_F(DetectionTest, ContainersSchemesAndTheChangeRequestVariant) {
    setSystem("11.2");
    auto s1 = record("com.s1", "2.0");
    s1->urlScheme = "tavrix101";
    auto other = record("com.other", "1.0");
    other->urlScheme = "tavrix101";
    auto noScheme = record("com.none", "1.0");
    const QZTmApp::List installed{tmApp("com.s1", "2.0", "", {"tavrix101"})};
    // A different package that uses an installed host's scheme is reported as a clash.
    EXPECT_TRUE(op().isOtherAppHasTheSameSchemesForApp(*other, installed));
    // A record is not reported for its own scheme, and a record without a scheme never clashes.
    EXPECT_FALSE(op().isOtherAppHasTheSameSchemesForApp(*s1, installed));
    EXPECT_FALSE(op().isOtherAppHasTheSameSchemesForApp(*noScheme, installed));

    // A native record whose scheme names the sandbox counts as sandboxed.
    auto native = record("com.native", "3.0", "0");
    native->urlScheme = "tavrix555";
    // The returned dictionary marks the native record as sandboxed with app_sort "Y".
    EXPECT_EQ(Value(op().applicationWithBundleIDForiOS11("com.native", QZDatabaseOperation::Records{native}))["app_sort"].stringValue(), "Y");
    // A bundle ID absent from the records gives an empty dictionary.
    EXPECT_TRUE(op().applicationWithBundleIDForiOS11("com.unknown", QZDatabaseOperation::Records{native}).empty());

    // Of the three records only com.s1 is in the installed list. com.native is a host but is not
    // listed, and com.gone is nowhere.
    auto change = op().getInstlledArriOS11ForGetAppChange({s1, native, record("com.gone", "1.0")}, installed);
    ASSERT_EQ(change.size(), 1u);
    // The copy takes its version from the installed entry. The empty engine part of that entry
    // becomes "0".
    EXPECT_EQ(change[0]->versionName, "2.0");
    EXPECT_EQ(change[0]->engineVersion, "0");
    // The result is a new object, not the record passed in.
    EXPECT_NE(change[0], s1);
    auto kept = op().getInstlledArriOS11ForGetAppChange({s1}, QZTmApp::List{tmApp("com.s1", "", "")});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], s1);  // an installed entry without version leaves the record itself

    // A container that is gone still counts while its host is listed.
    EXPECT_FALSE(op().pluginAppWithBundleID("com.s1").empty());
    // pluginAppWithBundleID above has already listed com.s1 as a host. After uninstalling it, the
    // container check fails while the combined check still finds it through that list.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().uninstallApplication("com.s1"));
    EXPECT_FALSE(op().applicationIsInstalledForiOS11("com.s1"));
    EXPECT_TRUE(op().isAppIsInstalledBothInIOS11AndLowerWith("com.s1"));
}

TEST_F(AppsTest, BadInstalledEntriesAndNamesAreSkipped) {
    setSystem("10.3");
    // A folder whose Info.plist cannot be parsed, written next to a valid install.
    ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / "com.bad" / "Info.plist",
                                                   "this is no plist"));
    install("com.good", "1.0");
    // The unparsable entry is skipped instead of failing the whole listing.
    EXPECT_EQ(op().getAllInstalledAppsMessage().size(), 1u);
    EXPECT_TRUE(op().applicationWithBundleID("com.bad").empty());
    // A path-like bundle ID gets no record.
    EXPECT_TRUE(op().applicationWithBundleID("../x").empty());
    setSystem("11.0");
    EXPECT_TRUE(op().applicationIsInstalledForiOS11("com.bad"));  // its container exists
    // IDs that climb out of the applications folder, or name the folder itself, never count as
    // containers.
    EXPECT_FALSE(op().applicationIsInstalledForiOS11("../x"));
    EXPECT_FALSE(op().applicationIsInstalledForiOS11("../Applications"));
}

TEST_F(AppsTest, ExtensionRefreshesArePacedAndRunInTheBackground) {
    install("com.h1", "1.0#qze2", {}, {"com.h1.qzex"});
    // The first query refreshes the extensions at once, so com.h1 shows up immediately.
    EXPECT_EQ(op().pluginAppWithBundleID("com.h1")["version"].stringValue(), "1.0#qze2");  // refreshed at once
    install("com.h2", "1.0#qze2", {}, {"com.h2.qzex"});
    // At 1 s and 2 s after that query com.h2 is still missing, and waiting for background work
    // does not bring it in. No refresh has started yet.
    for (int second : {1, 2}) {
        advance(std::chrono::seconds(1));
        EXPECT_TRUE(op().pluginAppWithBundleID("com.h2").empty()) << second;
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
    }
    advance(std::chrono::milliseconds(2500));  // 4.5 s after the first query
    // At 4.5 s a refresh is due. So the pacing interval is more than 2 s and at most 4.5 s, and
    // this call only starts the refresh.
    EXPECT_TRUE(op().pluginAppWithBundleID("com.h2").empty());  // the refresh only started
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    // Once the background work is done, the same query finds the second host.
    EXPECT_FALSE(op().pluginAppWithBundleID("com.h2").empty());
    EXPECT_EQ(op().iOS12AllInstalledApplicationMethond().size(), 2u);

    // Hosts found among the records leave the change request's list.
    auto request = QZGetAppChangesRequest::sharedInstance();
    // The change request's list holds com.h1 and com.other before pluginAppsIn runs.
    request->setIOS11InstalledArray(std::make_shared<const Value::Array>(
        Value::Array{Value::dict({{"pkgName", "com.h1"}}), Value::dict({{"pkgName", "com.other"}})}));
    auto h1 = record("com.h1", "1.0");
    auto found = op().pluginAppsIn({h1});  // no engine version on the record: no match
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    // com.h1 has already left the request's list even though the match was empty.
    ASSERT_EQ(request->iOS11InstalledArray()->size(), 1u);
    h1->engineVersion = "2";
    // With an engine version on the record, the same host matches.
    EXPECT_EQ(op().pluginAppsIn({h1})->size(), 1u);
    // Of a thousand records of the package, the last one whose version is of the host's kind.
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> many;
    // Even indexes get engine version "2". The largest even index below 1000 is 998, so many[998]
    // is the expected pick.
    for (int i = 0; i < 1000; ++i) {
        many.push_back(record("com.h1", std::to_string(i)));
        if (i % 2 == 0) many.back()->engineVersion = "2";
    }
    found = op().pluginAppsIn(many);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front(), many[998]);
    // The local variant answers with dictionaries keyed by "bundleID" instead of records.
    EXPECT_EQ(op().pluginAppsInIsLocal({h1})->at(0)["bundleID"].stringValue(), "com.h1");
    // The mapped record's server version 0.1 is replaced by the installed host's "1.0", the part
    // before '#'.
    auto mapped = op().pluginAppsWithAppMap({{"com.h2", record("com.h2", "0.1")}});
    ASSERT_TRUE(mapped);
    ASSERT_EQ(mapped->size(), 1u);
    EXPECT_EQ(mapped->at(0)->versionName, "1.0");
    // A log line naming com.h1 with this phrase is expected from the calls above.
    EXPECT_NE(logText().find("com.h1 已下架"), std::string::npos);
}

// What the lists worked out from the extension list (its engine index, their
// checks of installed records) holds while a refresh finds the device as it was.
TEST_F(AppsTest, ARefreshOfAnUnchangedDeviceKeepsItsList) {
    install("com.h1", "1.0#qze2", {}, {"com.h1.qzex"});
    // Take the list after one refresh. A second refresh with no device change must hand back the
    // very same shared pointer.
    op().refreshPluginArrayInQueue(false);
    const auto first = op().installedPluginList();
    ASSERT_TRUE(first);
    op().refreshPluginArrayInQueue(false);
    EXPECT_EQ(op().installedPluginList(), first);
    // Each change must give both a new pointer and different contents. So a refresh replaces the
    // list only when the device really changed.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a further host", [&] { install("com.h2", "1.0#qze2", {}, {"com.h2.qzex"}); }},
        {"a host's new version", [&] { install("com.h1", "1.1#qze2", {}, {"com.h1.qzex"}); }},
    };
    auto before = first;
    for (const auto& [what, change] : changes) {
        change();
        op().refreshPluginArrayInQueue(false);
        const auto now = op().installedPluginList();
        ASSERT_TRUE(now);
        EXPECT_NE(now, before) << what;
        EXPECT_NE(*now, *before) << what;
        before = now;
    }
    // After the version change the host answers with "1.1#qze2".
    EXPECT_EQ(op().pluginAppWithBundleID("com.h1")["version"].stringValue(), "1.1#qze2");
}

TEST_F(AppsTest, KeptHostAnswersAreTheFreshOnesWhileTheListGrowsOrChanges) {
    // com.h1 has two engine extensions. com.h2 has one extension but a version without '#'.
    install("com.h1", "1.0#qze2", {}, {"com.h1.qzex", "com.h1.more.qzex"});
    install("com.h2", "1.0", {}, {"com.h2.qzex"});
    using Records = QZDatabaseOperation::Records;
    // Builds a record with engine version "2", the kind of record that can match a host.
    auto wrapped = [](const std::string& pkg) {
        auto r = record(pkg, "1.0");
        r->engineVersion = "2";
        return r;
    };
    // h1 and h1Later are distinct objects of one package. h1Plain has no engine version.
    const auto h1 = wrapped("com.h1"), h1Later = wrapped("com.h1"), h1Plain = record("com.h1", "1.0");
    const auto h2 = record("com.h2", "1.0"), other = wrapped("com.other");
    auto request = QZGetAppChangesRequest::sharedInstance();
    // Answers cached across steps. Each step checks that they equal answers computed from scratch.
    QZHostRecordsKept kept;
    struct Step {
        const char* what;
        Records list;
        bool installH3 = false;  // a further host, found by the next refresh
    };
    const std::vector<Step> steps{
        {"first page", {other, h1Plain}},
        {"a further page with hosts of both kinds", {other, h1Plain, h1, h2}},
        {"unchanged", {other, h1Plain, h1, h2}},
        {"a later record of a matched host", {other, h1Plain, h1, h2, other, h1Later}},
        {"another list", {h2, h1}},
        {"the extensions refreshed", {h2, h1, wrapped("com.h3")}, true},
        {"emptied", {}},
    };
    for (const auto& step : steps) {
        // Installs a third host and moves past the pacing interval. A query then starts the
        // refresh, and the wait makes the next calls see it.
        if (step.installH3) {
            install("com.h3", "2.0#qze2", {}, {"com.h3.qzex"});
            advance(std::chrono::seconds(4));
            (void)op().pluginAppsIn(step.list);  // starts the background refresh
            ASSERT_TRUE(dispatch::waitForBackgroundWork());
        }
        // pluginAppsIn removes hosts from this list. It is reset before both the fresh pass and
        // the kept pass so that both start from the same contents.
        request->setIOS11InstalledArray(std::make_shared<const Value::Array>(
            Value::Array{Value::dict({{"pkgName", "com.h2"}}), Value::dict({{"pkgName", "com.other"}})}));
        const auto fresh = op().pluginAppsIn(step.list);
        const auto freshLocal = op().pluginAppsInIsLocal(step.list);
        request->setIOS11InstalledArray(std::make_shared<const Value::Array>(
            Value::Array{Value::dict({{"pkgName", "com.h2"}}), Value::dict({{"pkgName", "com.other"}})}));
        const auto keptFound = op().pluginAppsIn(step.list, kept);
        const auto keptLocal = op().pluginAppsInIsLocal(step.list, kept);
        // keptLocal wraps a pointer, so the inner pointer is checked too before both are
        // dereferenced.
        ASSERT_TRUE(fresh && freshLocal && keptFound && keptLocal && *keptLocal) << step.what;
        EXPECT_EQ(*keptFound, *fresh) << step.what;
        EXPECT_EQ(**keptLocal, *freshLocal) << step.what;
        // The hosts left the change request's list either way.
        ASSERT_EQ(request->iOS11InstalledArray()->size(), 1u) << step.what;
        EXPECT_EQ((*request->iOS11InstalledArray())[0]["pkgName"].stringValue(), "com.other") << step.what;
    }
}

TEST_F(AppsTest, ADeviceWithoutEngineExtensionsAnswersNothing) {
    // An extension name without the engine suffix, so the device has no engine host.
    install("com.plain", "1.0", {}, {"com.plain.share"});
    EXPECT_TRUE(op().pluginAppWithBundleID("com.plain").empty());
    EXPECT_TRUE(op().iOS12AllInstalledApplicationMethond().empty());
    // With no hosts the call answers null, not an empty list.
    EXPECT_FALSE(op().pluginAppsIn({record("com.plain", "1.0")}));
    ASSERT_TRUE(op().lmPluginArray());
    // The host array itself exists but is empty.
    EXPECT_TRUE(op().lmPluginArray()->empty());
    EXPECT_TRUE(op().pluginAppsForAllSandboxApp().empty());
}

TEST_F(AppsTest, ReadersKeepTheListTheyTookWhileRefreshesReplaceIt) {
    auto& manager = QZDataManager::shareInstance();
    // Seeds the cache before the readers start, so their first dereference finds a list.
    manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{tmApp("com.a", "1.0", "")}));
    std::atomic<bool> stop{false};
    std::atomic<long> walked{0};
    std::vector<std::thread> readers;
    // Three readers take the current list and walk it until stopped. Each holds its own
    // shared_ptr, so the list it walks stays alive after it is replaced.
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                auto list = manager.lmappArray();
                for (const auto& app : *list) walked += app->bundleIdentifier->size() > 0;
            }
        });
    // 2000 replacements. List i has i % 7 + 1 entries, so the lists range from 1 to 7 entries.
    for (int i = 0; i < 2000; ++i) {
        QZTmApp::List next;
        for (int j = 0; j <= i % 7; ++j) next.push_back(tmApp("com.a" + std::to_string(j), "1.0", ""));
        manager.setLmappArray(std::make_shared<const QZTmApp::List>(std::move(next)));
    }
    stop = true;
    for (auto& t : readers) t.join();
    // At least one entry was walked, so the readers really overlapped the writer.
    EXPECT_GT(walked.load(), 0);
}

}  // namespace
