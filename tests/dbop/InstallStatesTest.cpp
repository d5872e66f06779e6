// Install states on system 11, group records handed to the framework, and
// the action-audit entries.

#include <gtest/gtest.h>

#include <set>

#include "common/DataManager/QZDataManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "tests/dbop/AppsFixture.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

namespace {

using foundation::Value;
using apps::AppsTest;
using apps::record;
using apps::tmApp;
namespace fs = std::filesystem;
using Text = std::optional<std::string>;

// Tap values are seconds before the decision. The loop below records the 35-second taps, advances
// 10 s, records the 25-second taps, advances 20 s, records the 5-second taps and advances 5 s, so
// each tap ends that many seconds before getInstalledArriOS11 runs. kNoTap matches no iteration,
// so such a row records nothing.
enum Tap { kNoTap = 0, kTap5 = 5, kTap25 = 25, kTap35 = 35 };
// The list a row's package must land in after the call; kNeither means it is in neither
// installedArr nor installingArr.
enum Outcome { kNeither, kInstalled, kInstalling };

// One case of the table. Each row becomes the package "com.row." plus its name, with its own
// scheme "tavrix" followed by 300 plus its position. The remaining fields set up what surrounds
// that package before the decision.
struct Row {
    const char* name;
    bool ownOpens;
    bool hasInstalled;  // an installed record of the package
    Text pv, pe;         // its versions
    std::vector<std::string> installedSchemes;
    bool other;          // another application declares the own scheme
    // code becomes both versionCode and versionName of the record; eng becomes its engineVersion.
    Text code, eng;
    // When set, a group backup entry with version "1.0#5" and this scheme is stored; "own" stands
    // for the row's own scheme.
    Text backupScheme;
    bool backupOpens;
    // Which tap second, if any, gets a button-click time (installTap) or an "update" defaults
    // entry (updateTap).
    Tap installTap, updateTap;
    Outcome expected;
    bool groupRecord;  // the framework holds a record of the package afterwards
};

// The framework's folder of group records.
fs::path groupInfo() { return foundation::sandbox::appGroupContainer("group.com.lumenhall.apps") / "group" / "info"; }

// Gathers the bundle identifiers the framework lists. A missing identifier becomes "?", which
// never matches a com.row package.
std::set<std::string> inventoryIds() {
    std::set<std::string> ids;
    for (const auto& app : veskit::QZAppUtil::getAppList()) ids.insert(app->bundleIdentifier().value_or("?"));
    return ids;
}

// The rows are all set up first, then decided by a single getInstalledArriOS11 call, then checked
// one by one for their list and their group record.
TEST_F(AppsTest, InstallStatesDecisionTable) {
    setSystem("11.3");
    // clang-format off
    const Row rows[] = {
        // own scheme opens, no installed record
        {"A-new",        true,  false, {}, {}, {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, true},
        {"A-new-other",  true,  false, {}, {}, {}, true,  "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, true},
        {"A-new-tap5",   true,  false, {}, {}, {}, true,  "2.0", "5", {}, false, kTap5,  kNoTap, kInstalling, false},
        {"A-new-tap25",  true,  false, {}, {}, {}, true,  "2.0", "5", {}, false, kTap25, kNoTap, kInstalled, true},
        // application versions differ
        {"A1",  true, true, "1.0", "",  {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kNeither, false},
        {"A2",  true, true, "1.0", "5", {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, true},
        {"A3",  true, true, "1.0", "5", {}, true,  "2.0", "5", {}, false, kNoTap, kNoTap, kNeither, false},
        {"A4",  true, true, "1.0", "5", {}, true,  "2.0", "5", "own", false, kNoTap, kNoTap, kInstalled, false},
        {"A5",  true, true, "1.0", "5", {}, true,  "2.0", "5", "tavrix451", true, kNoTap, kNoTap, kInstalled, false},
        {"A6",  true, true, "1.0", "5", {}, true,  "2.0", "5", "tavrix452", false, kNoTap, kNoTap, kInstalling, false},
        // application versions equal
        {"A7",  true, true, "2.0", "",  {}, false, "2.0", "",  {}, false, kNoTap, kNoTap, kInstalled, false},
        {"A7e", true, true, "2.0", "",  {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kNeither, false},
        {"A8",  true, true, "2.0", "5", {}, false, "2.0", "",  {}, false, kNoTap, kNoTap, kNeither, false},
        {"A9",  true, true, "2.0", "512", {}, false, "2.0", "2.1.2.512", {}, false, kNoTap, kNoTap, kInstalled, true},
        {"A10", true, true, "2.0", "6", {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, true},
        {"A11", true, true, "2.0", "6", {}, true,  "2.0", "5", {}, false, kNoTap, kNoTap, kNeither, false},
        {"A12", true, true, "2.0", "6", {"own"}, true, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, false},
        {"A13", true, true, "2.0", "6", {"tavrix463"}, true, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, true},
        {"A14", true, true, "2.0", "6", {}, true,  "2.0", "5", "tavrix464", true, kNoTap, kNoTap, kInstalled, false},
        {"A14t", true, true, "2.0", "6", {}, true, "2.0", "5", "tavrix465", true, kTap5, kNoTap, kInstalling, false},
        // own scheme does not open
        {"B-none-25",  false, false, {}, {}, {}, false, "2.0", "5", {}, false, kTap25, kNoTap, kInstalling, false},
        {"B-none-35",  false, false, {}, {}, {}, false, "2.0", "5", {}, false, kTap35, kNoTap, kNeither, false},
        {"B-same-opens", false, true, "2.0", "5", {}, false, "2.0", "5", "tavrix471", true, kNoTap, kNoTap, kInstalled, false},
        {"B-same-empty", false, true, "2.0", "5", {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalling, false},
        {"B-lower-upd5", false, true, "1.0", "5", {}, false, "2.0", "5", {}, false, kNoTap, kTap5, kInstalling, false},
        {"B-lower",      false, true, "1.0", "5", {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kInstalled, false},
        {"B-higher",     false, true, "3.0", "5", {}, false, "2.0", "5", {}, false, kNoTap, kNoTap, kNeither, false},
        {"B-store",      false, true, "1.0", "5", {}, false, "2.0", "5", "tavrix472", true, kNoTap, kNoTap, kInstalled, true},
    };
    // clang-format on
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // setCanOpenScheme on this shared object decides which schemes count as openable during the
    // decision.
    auto& application = ui::Application::shared();
    QZDatabaseOperation::Records records;
    QZTmApp::List installed;
    // Numbers the own schemes in table order: A-new gets tavrix300 and A1, the fifth row, gets
    // tavrix304.
    int index = 0;
    for (const auto& row : rows) {
        const std::string pkg = std::string("com.row.") + row.name;
        const std::string own = "tavrix" + std::to_string(300 + index++);
        // Every row gets a container folder; the test of native and missing applications shows
        // that a record without one loses its group record.
        fs::create_directories(foundation::sandbox::applications() / pkg);  // the container
        auto r = record(pkg, "");
        r->versionCode = row.code;
        r->versionName = row.code;
        r->engineVersion = row.eng;
        r->urlScheme = own;
        records.push_back(r);
        if (row.ownOpens) application.setCanOpenScheme(own);
        // An "own" entry is replaced by the row's own scheme and any other entry is kept as
        // written, so A13 keeps tavrix463.
        auto schemes = row.installedSchemes;
        for (auto& s : schemes)
            if (s == "own") s = own;
        // pv and pe are dereferenced only here, and every row with hasInstalled set fills both.
        if (row.hasInstalled) installed.push_back(tmApp(pkg, *row.pv, *row.pe, schemes));
        // The other application is pkg + ".other" at version 1.0, declaring only the row's own
        // scheme.
        if (row.other) installed.push_back(tmApp(pkg + ".other", "1.0", "", {own}));
        if (row.backupScheme) {
            const std::string scheme = *row.backupScheme == "own" ? own : *row.backupScheme;
            store.setGroupAppInfoBackupWithPkgName(Value(pkg), Value::dict({{"CFBundleIdentifier", pkg}, {"CFBundleShortVersionString", "1.0#5"}, {"scheme", scheme}}));
            if (row.backupOpens) application.setCanOpenScheme(scheme);
        }
    }
    // Taps 35, 25 and 5 seconds before the decision.
    for (Tap ago : {kTap35, kTap25, kTap5}) {
        for (const auto& row : rows) {
            const std::string pkg = std::string("com.row.") + row.name;
            // An install tap is a button-click time recorded for the package at the current fake
            // time.
            if (row.installTap == ago) op().recordButtonClickedTime(pkg);
            if (row.updateTap == ago) {
                // An update tap is the current time stored in user defaults under the package name
                // followed by "update".
                ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(QZTimeCalculate::sharedInstance().getCurrentTime()), pkg + "update"));
            }
        }
        advance(std::chrono::seconds(ago == kTap35 ? 10 : ago == kTap25 ? 20 : 5));
    }
    // The H5 record, with platform "3", is appended after the table rows and gets no per-row
    // check.
    auto h5 = record("com.row.h5", "1.0");
    h5->platform = "3";
    records.push_back(h5);
    records.push_back(record("com.row.A-new", "9.9"));  // a repeat: removed first
    records.push_back(record("../x", "1.0"));            // refused

    // A single call decides every record against the installed list built above.
    const auto states = op().getInstalledArriOS11(records, installed);
    // Group records are written in background work, so the inventory and file checks below must
    // wait for it.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    // Three records were appended after the table, so the call must remove exactly one of them
    // from records.
    EXPECT_EQ(records.size(), std::size(rows) + 2);
    std::set<std::string> installedIds, installingIds;
    for (const auto& r : states.installedArr) installedIds.insert(*r->pkgName);
    for (const auto& r : states.installingArr) installingIds.insert(*r->pkgName);
    const auto framework = inventoryIds();
    for (const auto& row : rows) {
        const std::string pkg = std::string("com.row.") + row.name;
        // A row's package appears in installedArr only when it expects kInstalled and in
        // installingArr only when it expects kInstalling; the streamed name says which row failed.
        EXPECT_EQ(installedIds.count(pkg), row.expected == kInstalled ? 1u : 0u) << row.name;
        EXPECT_EQ(installingIds.count(pkg), row.expected == kInstalling ? 1u : 0u) << row.name;
        // The framework inventory must list the package exactly when groupRecord is set.
        EXPECT_EQ(framework.count(pkg), row.groupRecord ? 1u : 0u) << row.name;
    }
    // A group record reads back through the framework's inventory, with its flag file.
    const auto info = groupInfo();
    // Besides its record, A-new leaves a "_need.json" flag file in the group info folder.
    EXPECT_TRUE(fs::exists(info / "com.row.A-new_need.json"));
    for (const auto& app : veskit::QZAppUtil::getAppList())
        if (app->bundleIdentifier() == "com.row.A-new") {
            // The inventory's version is the row's code "2.0" and its engine version is the row's
            // eng "5".
            EXPECT_EQ(app->shortVersionString(), "2.0");
            EXPECT_EQ(app->qzeVersion(), "5");
        }
    // The scheme did not open: the older backup version was rewritten.
    EXPECT_EQ(Value(*store.getGroupAppInfoBackupWithPkgName(Value("com.row.B-store")))["CFBundleShortVersionString"].stringValue(),
              "1.0#qze5");
    EXPECT_EQ(Value(*store.getGroupAppInfoBackupWithPkgName(Value("com.row.A5")))["CFBundleShortVersionString"].stringValue(),
              "1.0#5");
    // Nothing was written for the refused name.
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        EXPECT_EQ(entry.path().filename().string().find("x.xml"), std::string::npos) << entry.path();
    const std::string log = logText();
    // The log entries are matched as substrings, including their "logInfo:" prefix.
    EXPECT_NE(log.find("logInfo:本地应用比服务器版本高"), std::string::npos);
    EXPECT_NE(log.find("logInfo:串新20秒后安装/更新 。。。"), std::string::npos);
}

// com.native has a container but its record carries "0" as third field; com.kept has a group
// record but no container.
TEST_F(AppsTest, NativeAndMissingApplicationsLoseTheirGroupRecord) {
    setSystem("11.0");
    fs::create_directories(foundation::sandbox::applications() / "com.native");
    auto sandboxed = record("com.kept", "1.0");
    sandboxed->engineVersion = "5";
    // Writes com.kept's group record first, with an empty installed list.
    op().updateAppGroupAppInfo(*sandboxed, {});
    auto native = record("com.native", "1.0", "0");
    // The record must exist on disk before the decision can drop it.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    QZDatabaseOperation::Records records{native, record("com.kept", "1.0")};
    auto states = op().getInstalledArriOS11(records, QZTmApp::List{});
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    // Neither record lands in either list.
    EXPECT_TRUE(states.installedArr.empty() && states.installingArr.empty());
    const auto info = groupInfo();
    EXPECT_FALSE(fs::exists(info / "com.kept.xml"));  // no container: dropped
    // The flag file stays even after the record is dropped.
    EXPECT_TRUE(fs::exists(info / "com.kept_need.json"));
    EXPECT_NE(logText().find("logInfo:未安装com.native"), std::string::npos);
}

TEST_F(AppsTest, GroupRecordsAndTheirBackups) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto r = record("com.g", "3.1");
    r->engineVersion = "2.1.2.512";
    r->appName = "G";
    // Already recorded in that version: the framework is not called.
    op().updateAppGroupAppInfo(*r, {tmApp("com.g", "3.1", "2.1.2.512")});
    // Waits so that a record written in the background would be on disk before the check.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    const auto info = groupInfo();
    EXPECT_FALSE(fs::exists(info / "com.g.xml"));
    auto backup = Value(*store.getGroupAppInfoBackupWithPkgName(Value("com.g")));
    EXPECT_EQ(backup["CFBundleShortVersionString"].stringValue(), "3.1#qze2.1.2.512");
    EXPECT_TRUE(backup["scheme"].isNothing());  // no scheme: none in the backup

    const struct {
        const char* stored;
        bool rewritten;
    } backups[] = {{"3.1#512", false}, {"3.1#qze2.1.2.512", true}, {"3.1", false}, {"", true}};
    for (const auto& c : backups) {
        // The stored backup holds only a version, so a CFBundleDisplayName afterwards shows that
        // the call rewrote it.
        store.setGroupAppInfoBackupWithPkgName(Value("com.g"), Value::dict({{"CFBundleShortVersionString", c.stored}}));
        op().updateAppGroupAppInfo(*r, {tmApp("com.g", "3.1#qze2.1.2.512", "")});
        auto now = Value(*store.getGroupAppInfoBackupWithPkgName(Value("com.g")));
        EXPECT_EQ(now["CFBundleDisplayName"].isNothing(), !c.rewritten) << c.stored;
    }
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(fs::exists(info / "com.g.xml"));  // the whole text as version does not match
    // Each field the record is made from reaches the framework when it changes.
    fs::create_directories(foundation::sandbox::applications() / "com.g");
    // The four name and scheme pairs change one field at a time after the first pair.
    for (const char* name : {"G", "G2"})
        for (const char* scheme : {"tavrix501", "tavrix502"}) {
            r->appName = name;
            r->urlScheme = scheme;
            op().updateAppGroupAppInfo(*r, {});
            ASSERT_TRUE(dispatch::waitForBackgroundWork());
            const auto listed = veskit::QZAppUtil::iOS11AllLocationFiles();
            // Exactly one listed file means each write replaced com.g's record rather than adding
            // one.
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed[0]->bundleIdentifier(), "com.g");
            EXPECT_EQ(listed[0]->qzeVersion(), "2.1.2.512");
            EXPECT_EQ(listed[0]->name(), name);
            EXPECT_EQ(listed[0]->shemeArray(), std::vector<std::string>{scheme});
        }

    auto bad = record("../x", "1.0");
    bad->engineVersion = "5";
    // A package name that climbs out of its folder is refused: no backup entry and no file appear.
    op().updateAppGroupAppInfo(*bad, {});
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_FALSE(store.getGroupAppInfoBackupWithPkgName(Value("../x")));
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        EXPECT_EQ(entry.path().filename().string().find("x.xml"), std::string::npos) << entry.path();
}

TEST_F(AppsTest, AuditEntriesOfTheRecordsApplications) {
    // com.b has no name and com.a appears twice; only the second com.a record carries the name
    // "A".
    QZDatabaseOperation::Records records{record("com.b", "1.0"), record("com.a", "1.0"), record("com.a", "1.0")};
    records[0]->appName = "";  // no name: yields nothing
    records[2]->appName = "A";
    // With no audit database the call returns an empty optional.
    EXPECT_FALSE(op().getTheSandboxAppActionAuditContentMeswith(records));  // no audit database
    const fs::path folder = foundation::sandbox::appGroupContainer("group.com.lumenhall.apps") / "group/dir/Trendex";
    fs::create_directories(folder);
    // The table is built with the sqlite3 command-line tool; ts is stored as text.
    auto [status, out] = test::runCommand("sqlite3 '" + (folder / "tavrix_Trendex.db").string() + R"(' "
        create table ruletable (id integer primary key autoincrement, pkgName text, gType integer, cType integer, ts text, desc text);
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.a', 241, 2, '1700000000123', 'shot');
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.a', 243, 1, '1700000000124', 'checked');
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.a', 244, 2, '1700000000125', 'other group');
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.b', 242, 2, '1700000000126', 'unnamed');
        insert into ruletable (pkgName, gType, cType, ts, desc) values ('com.z', 242, 2, '1700000000127', 'unknown');")");
    // The output is streamed so that a failing sqlite3 run shows its message.
    ASSERT_EQ(status, 0) << out;
    auto entries = op().getTheSandboxAppActionAuditContentMeswith(records);
    ASSERT_TRUE(entries);
    // Only the first row makes an entry. The others differ in group type or check type, lack a
    // named record, or name a package not in records.
    ASSERT_EQ(entries->size(), 1u);
    // The time text "1700000000123" comes back as a 64-bit integer, and the name is taken from the
    // named com.a record.
    EXPECT_EQ((*entries)[0], Value::dict({{"appName", "A"}, {"bundleID", "com.a"}, {"time", Value(1700000000123LL)},
                                          {"type", "shotcut"}}));
    // A second call finds nothing left and returns an empty optional.
    EXPECT_FALSE(op().getTheSandboxAppActionAuditContentMeswith(records));  // each row is handed out once
}

}  // namespace
