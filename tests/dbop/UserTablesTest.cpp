// The per-user application tables of the data manager, read back with sqlite3.

#include <gtest/gtest.h>

#include "common/DataManager/QZDataManager.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/ui/Application.h"
#include "tests/dbop/AppsFixture.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

using apps::record;
using apps::tmApp;
using foundation::Value;
using Records = QZDataManager::Records;

// Fixture for user "7". Every table name the manager looks up is set in the shared persistence
// object before the test body runs. The installed, server-list and clicked tables are created
// empty. The off-shelf table allUserDeleteApps7 is not created here, so tests that write to it
// first call dataFromDatabase, which creates it.
class UserTablesTest : public apps::AppsTest {
protected:
    // The base SetUp runs first. A failed ASSERT here ends SetUp, and gtest then does not run the
    // test body.
    void SetUp() override {
        AppsTest::SetUp();
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        store.setClientUserId("7");
        store.setClientUserFileName("user7");
        store.setUserAppListName("appList7");
        store.setUserClickedAppListName("appListClicked7");
        store.setDeleteAppsName("allUserDeleteApps7");
        db_ = Rowbase::shareDatabase();
        ASSERT_TRUE(db_);
        // Only the three tables named just above are created, with the common-info reflection as
        // their columns.
        for (const char* table : {"user7", "appList7", "appListClicked7"})
            ASSERT_TRUE(db_->vt_createTable(table, QZModelAppCommonInfo::reflection()));
    }

    // Builds a record with every field the tests compare filled in from the package. For example,
    // full("com.a", "1.0") gives appName "Name com.a", iconFid "icon-com.a" and appId 1. Two calls
    // with the same package and version therefore build rows that are equal in every set column.
    static std::shared_ptr<QZModelAppCommonInfo> full(const std::string& pkg, const std::string& version,
                                                      std::int64_t id = 1) {
        auto r = record(pkg, version);
        r->appName = "Name " + pkg;
        r->iconFid = "icon-" + pkg;
        r->appId = id;
        return r;
    }

    // An ASSERT inside this helper returns only from put, so the calling test carries on after a
    // failed insert. Rows go in in vector order, and the expected sql() outputs rely on that
    // order.
    void put(const std::string& table, const Records& rows) {
        for (const auto& r : rows) ASSERT_TRUE(db_->vt_insertTable(table, *r));
    }

    // The rows of a table as "pkgName|appId|versionName|appName" lines, by pkid.
    std::string sql(const std::string& table, const std::string& columns = "pkgName, appId, versionName, appName") {
        // The table and columns are spliced into the shell command as they stand. sqlite3 prints
        // one line per row with '|' between columns, so an empty table yields "" and count(*)
        // yields "N\n". A failed command is only an EXPECT, so the text is still returned and
        // compared.
        auto [status, out] = test::runCommand("sqlite3 -separator '|' '" +
                                              (foundation::sandbox::documents() / "zid.sqlite").string() +
                                              "' \"select " + columns + " from " + table + " order by pkid\"");
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    // Shared handle from Rowbase::shareDatabase, used for direct inserts and table-existence
    // checks.
    std::shared_ptr<Rowbase> db_;
};

TEST_F(UserTablesTest, LoadDedupesClickedRowsAndCreatesTheOffShelfTable) {
    auto a1 = full("com.a", "1.0", 1);
    // The clicked table gets four rows: two equal in every column, a third with the same package
    // and version but appId 2, and another package. The load must drop only the exact repeat,
    // which leaves three rows.
    put("appListClicked7", {a1, full("com.a", "1.0", 1), full("com.a", "1.0", 2), full("com.b", "2.0", 3)});
    put("user7", {full("com.i", "1.0")});
    put("appList7", {full("com.l", "1.0"), full("com.m", "1.0")});

    auto& manager = QZDataManager::shareInstance();
    auto* listObject = &manager.appListArray();
    manager.dataFromDatabase();

    ASSERT_EQ(manager.appClickedStoreArray().size(), 3u);
    // Index 1 holding appId 2 shows that the second com.a row was the one removed and that order
    // was kept.
    EXPECT_EQ(manager.appClickedStoreArray()[1]->appId, 2);
    EXPECT_EQ(manager.appListInstalledArray().size(), 1u);
    EXPECT_EQ(manager.appListArray().size(), 2u);
    // The server list is refilled in place: the reference taken before the load still names the
    // same vector.
    EXPECT_EQ(&manager.appListArray(), listObject);
    // The off-shelf table was just created by this load and has no rows, so the in-memory
    // off-shelf list is empty too.
    EXPECT_TRUE(manager.appDeleteArray().empty());
    EXPECT_EQ(sql("appListClicked7"), "com.a|1|1.0|Name com.a\ncom.a|2|1.0|Name com.a\ncom.b|3|2.0|Name com.b\n");
    EXPECT_TRUE(db_->vt_isExistTable("allUserDeleteApps7"));

    // Without repeats the clicked table is left as it is.
    const auto before = sql("appListClicked7", "pkid");
    manager.dataFromDatabase();
    EXPECT_EQ(sql("appListClicked7", "pkid"), before);
}

TEST_F(UserTablesTest, ChangeReplyMovesApplicationsBetweenTheTables) {
    auto& manager = QZDataManager::shareInstance();
    // This first load creates the off-shelf table so the put below can write to it.
    manager.dataFromDatabase();
    put("user7", {full("com.gone", "1.0"), full("com.twice", "1.0"), full("com.twice", "1.0"), full("com.up", "1.0")});
    put("allUserDeleteApps7", {full("com.up", "0.9"), full("com.dup", "1.0"), full("com.dup", "1.0")});
    put("appListClicked7", {full("com.up", "1.0")});
    // Reloads so the in-memory lists hold the rows just written.
    manager.dataFromDatabase();
    // Only com.gone and com.dup are detected on the device.
    manager.setLmappArray(std::make_shared<const QZTmApp::List>(
        QZTmApp::List{tmApp("com.gone", "1.0", "1"), tmApp("com.dup", "1.0", "1")}));

    auto bare = std::make_shared<QZModelAppCommonInfo>();
    bare->pkgName = "com.bare";
    auto upNew = full("com.up", "2.0");
    // Trace: com.gone and both com.twice rows leave the installed table. com.gone joins the
    // off-shelf table because it is on the device; com.twice does not. com.dup is already there
    // twice, and bare has only a package name.
    manager.setAppStatusDeletedArray(std::make_shared<Records>(
        Records{full("com.gone", "1.0"), full("com.twice", "1.0"), full("com.dup", "1.0"), bare}));
    // com.up moves from off-shelf (0.9) back to installed at 2.0, replacing its 1.0 row in both
    // the installed and clicked tables. com.new is appended to both.
    manager.setAppStatusNormalArray(std::make_shared<Records>(Records{upNew, full("com.new", "1.0")}));

    int posted = 0;
    // owner ties the observer registration to a live object for the test. posted counts each
    // refreshVCAfterUpdateDatabase post, and one sync must post exactly once.
    auto owner = std::make_shared<int>();
    foundation::NotificationCenter::defaultCenter().addObserver(owner, "refreshVCAfterUpdateDatabase",
                                                                [&](const auto&) { ++posted; });
    manager.syncDatabaseForInstalledArrayAndDeletedArray();

    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sql("user7", "pkgName, versionName"), "com.up|2.0\ncom.new|1.0\n");
    // Deleted and still on the device: one row each; the bare record stays out.
    EXPECT_EQ(sql("allUserDeleteApps7", "pkgName"), "com.gone\ncom.dup\n");
    EXPECT_EQ(sql("appListClicked7", "pkgName, versionName"), "com.up|2.0\ncom.new|1.0\n");
    // The in-memory lists match the tables: installed holds up and new, off-shelf holds gone and
    // dup.
    EXPECT_EQ(manager.appListInstalledArray().size(), 2u);
    EXPECT_EQ(manager.appDeleteArray().size(), 2u);
    // The log text is matched exactly, so rewording that message breaks this check.
    EXPECT_NE(logText().find("从本地已安装的列表中删掉app信息,数据库出现错误的情况 = 2"), std::string::npos);
}

TEST_F(UserTablesTest, IncompleteDeletedRecordBorrowsNameAndIconFromTheLists) {
    auto& manager = QZDataManager::shareInstance();
    manager.dataFromDatabase();
    // The server list holds com.a with a name and icon; the deleted record built by record() lacks
    // both.
    manager.appListArray() = {full("com.a", "1.0")};
    auto bare = record("com.a", "3.0");
    manager.setAppStatusDeletedArray(std::make_shared<Records>(Records{bare}));
    manager.setAppStatusNormalArray(std::make_shared<Records>());
    manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{tmApp("com.a", "3.0", "1")}));
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    // The row keeps the deleted record's version 3.0 but takes appName and iconFid from the list
    // entry for the same package.
    EXPECT_EQ(sql("allUserDeleteApps7", "pkgName, versionName, appName, iconFid"), "com.a|3.0|Name com.a|icon-com.a\n");
    // The record inside the deleted list is itself filled in, not only the row written from it.
    EXPECT_EQ(*(*manager.appStatusDeletedArray())[0]->appName, "Name com.a");
}

TEST_F(UserTablesTest, PruningKeepsH5AndApplicationsStillOnTheDeviceAndOnlyWhenCountsDiffer) {
    auto& manager = QZDataManager::shareInstance();
    manager.dataFromDatabase();
    auto h5 = full("com.h5", "1.0");
    // Platform "3" marks this row as H5 for the pruning below.
    h5->platform = "3";
    put("allUserDeleteApps7", {full("com.old", "1.0"), h5, full("com.kept", "1.0")});
    manager.dataFromDatabase();  // three off-shelf entries
    manager.setAppStatusNormalArray(std::make_shared<Records>());

    // Same count as the deleted list (three): no pruning.
    manager.setAppStatusDeletedArray(std::make_shared<Records>(
        Records{full("com.x1", "1.0"), full("com.x2", "1.0"), full("com.x3", "1.0")}));
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    // Three deleted records against three off-shelf entries: nothing is pruned and the three new
    // ones are added, so 3 + 3 = 6 rows.
    EXPECT_EQ(sql("allUserDeleteApps7", "count(*)"), "6\n");

    // Different counts, nothing detected on the device: only the H5 row stays.
    manager.setAppStatusDeletedArray(std::make_shared<Records>(Records{full("com.x1", "1.0")}));
    // One deleted record against six off-shelf entries: the counts differ, so every non-H5 row
    // whose package is not detected goes, x1 included.
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    EXPECT_EQ(sql("allUserDeleteApps7", "pkgName"), "com.h5\n");

    // With a detected application its row stays too.
    put("allUserDeleteApps7", {full("com.kept", "1.0"), full("com.old", "1.0")});
    // Reloads the lists, so the off-shelf list holds h5, kept and old (three) against one deleted
    // record.
    manager.refreshLocalDataFromDatabase();
    manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{tmApp("com.kept", "1.0", "1")}));
    manager.setAppStatusDeletedArray(std::make_shared<Records>(Records{full("com.x1", "1.0")}));
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    // com.kept is detected, so it survives alongside the H5 row; com.old and x1 go.
    EXPECT_EQ(sql("allUserDeleteApps7", "pkgName"), "com.h5\ncom.kept\n");
}

TEST_F(UserTablesTest, ClickedTableTakesChangedNormalRecordsOnly) {
    auto& manager = QZDataManager::shareInstance();
    auto same = full("com.same", "1.0");
    // The stored row and the reply share package, version and scheme.
    same->urlScheme = "tavrix001";
    // com.changed has two stored rows with different versions, so the load keeps both.
    put("appListClicked7", {same, full("com.changed", "1.0"), full("com.changed", "1.1")});
    manager.dataFromDatabase();
    auto sameAgain = full("com.same", "1.0");
    sameAgain->urlScheme = "tavrix001";
    sameAgain->appName = "Renamed";
    manager.setAppStatusDeletedArray(std::make_shared<Records>());
    manager.setAppStatusNormalArray(std::make_shared<Records>(Records{sameAgain, full("com.changed", "2.0")}));
    // Trace: com.same's reply differs only in appName, so its row is not rewritten and keeps "Name
    // com.same". Both com.changed rows give way to one 2.0 row appended after it.
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    EXPECT_EQ(sql("appListClicked7", "pkgName, versionName, appName"),
              "com.same|1.0|Name com.same\ncom.changed|2.0|Name com.changed\n");
}

// One clicked row per package, however often the replies report it and
// whether or not the clicked list was loaded; the load's clean-up removes
// repeats by their key and writes nothing into the rows that stay.
TEST_F(UserTablesTest, ClickedRowsAreWrittenOncePerPackage) {
    auto& manager = QZDataManager::shareInstance();
    // The deleted list is empty, so each sync below only adds or updates rows.
    manager.setAppStatusDeletedArray(std::make_shared<Records>());
    // No home screen yet: the clicked list is not loaded. Two replies, the second reporting it twice.
    manager.setAppStatusNormalArray(std::make_shared<Records>(Records{full("com.mail", "1.0")}));
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    manager.setAppStatusNormalArray(
        std::make_shared<Records>(Records{full("com.mail", "1.0"), full("com.mail", "1.0"), full("com.docs", "1.0")}));
    // com.mail is already stored and this reply lists it twice, yet the table must still end with
    // one row per package.
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    EXPECT_EQ(sql("appListClicked7"), "com.mail|1|1.0|Name com.mail\ncom.docs|1|1.0|Name com.docs\n");
    // A newer release replaces the package's row.
    manager.setAppStatusNormalArray(std::make_shared<Records>(Records{full("com.mail", "2.0")}));
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    // The 2.0 row is written as a new row after com.docs, so the order by pkid flips.
    EXPECT_EQ(sql("appListClicked7", "pkgName, versionName"), "com.docs|1.0\ncom.mail|2.0\n");

    // Repeats left by an older program: the first row of each stays as it was, empty columns empty.
    const auto kept = sql("appListClicked7", "pkid, quote(appSize), quote(timestamp), quote(count)");
    // Exact copies of the two rows, inserted straight into the table with later pkids.
    put("appListClicked7", {full("com.docs", "1.0"), full("com.mail", "2.0")});
    manager.dataFromDatabase();
    EXPECT_EQ(sql("appListClicked7", "pkid, quote(appSize), quote(timestamp), quote(count)"), kept);
    // Both remaining rows still hold null in appSize.
    EXPECT_EQ(sql("appListClicked7", "quote(appSize)"), "NULL\nNULL\n");
    EXPECT_EQ(manager.appClickedStoreArray().size(), 2u);
}

TEST_F(UserTablesTest, PackageNamesAreMatchedExactlyAsBoundValues) {
    auto& manager = QZDataManager::shareInstance();
    // Package names holding single quotes, one of them shaped like a SQL condition.
    put("user7", {full("com.o'brien", "1.0"), full("com.other", "1.0"), full("x' OR '1'='1", "1.0")});
    manager.dataFromDatabase();
    manager.setAppStatusDeletedArray(std::make_shared<Records>(Records{full("com.o'brien", "1.0")}));
    manager.setAppStatusNormalArray(std::make_shared<Records>());
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    // Only the row whose name equals com.o'brien is deleted; the other quoted name stays as plain
    // text.
    EXPECT_EQ(sql("user7", "pkgName"), "com.other\nx' OR '1'='1\n");
}

TEST_F(UserTablesTest, MissingTableNamesReadNothingAndWriteNothing) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // An empty installed-table name and an off-shelf name with a space and ';' are both treated as
    // no table.
    store.setClientUserFileName("");
    store.setDeleteAppsName("bad name;drop");
    auto& manager = QZDataManager::shareInstance();
    manager.dataFromDatabase();
    manager.setAppStatusDeletedArray(std::make_shared<Records>(Records{full("com.a", "1.0")}));
    manager.setAppStatusNormalArray(std::make_shared<Records>(Records{full("com.b", "1.0")}));
    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    // The installed table named in SetUp is never written, and the installed list stays empty.
    EXPECT_EQ(sql("user7", "count(*)"), "0\n");
    EXPECT_TRUE(manager.appListInstalledArray().empty());
    // The clicked-table name is still valid, so com.b is written there.
    EXPECT_EQ(sql("appListClicked7", "pkgName"), "com.b\n");
}

TEST_F(UserTablesTest, RefreshInstalledArrayAndUpdateAppClickedArr) {
    auto& manager = QZDataManager::shareInstance();
    auto kept = full("com.k", "1.0");
    kept->urlScheme = "tavrix101";
    put("user7", {kept, full("com.gone", "1.0")});
    manager.dataFromDatabase();
    // Only the stored copy's scheme opens on the device.
    ui::Application::shared().setCanOpenScheme("tavrix101");

    auto newer = full("com.k", "2.0");
    newer->urlScheme = "tavrix102";
    Records found{newer, full("com.n", "1.0")};
    // refreshInstalledArray is given the database to write to, here inside a transaction on db_.
    // found lists what was detected.
    db_->vt_inTransaction([&](bool&) { manager.refreshInstalledArray(found, *db_); });
    // The installed copy that still opens keeps its record; gone leaves.
    EXPECT_EQ(sql("user7", "pkgName, versionName"), "com.k|1.0\ncom.n|1.0\n");
    // The clicked table takes the detected records as found, com.k at 2.0, unlike the installed
    // table.
    EXPECT_EQ(sql("appListClicked7", "pkgName, versionName"), "com.k|2.0\ncom.n|1.0\n");

    // Server list empty and its table empty: the clicked list less the off-shelf ones.
    manager.appListArray().clear();
    manager.appDeleteArray() = {full("com.n", "1.0")};
    // appListArray and appList7 are both empty here, so the union is the clicked list (k, n) minus
    // the off-shelf n.
    auto union1 = manager.updateAppClickedArr();
    ASSERT_EQ(union1.size(), 1u);
    EXPECT_EQ(*union1[0]->pkgName, "com.k");

    // appList7 now has rows while appListArray is still empty, so the union reads the table.
    put("appList7", {full("com.l", "1.0"), full("com.k", "9.0")});
    manager.appDeleteArray().clear();
    auto union2 = manager.updateAppClickedArr();
    std::string names;
    for (const auto& r : union2) names += *r->pkgName + "@" + *r->versionName + " ";
    EXPECT_EQ(names, "com.l@1.0 com.k@9.0 com.n@1.0 ");
}

TEST_F(UserTablesTest, HomeInstalledListLeavesOffShelfAndOn11OnlyWhatOpens) {
    auto& manager = QZDataManager::shareInstance();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto own = full("com.own", "1.0");  // its own scheme opens
    own->urlScheme = "tavrix501";
    auto kept = full("com.kept", "1.0");  // only the kept backup scheme opens
    kept->urlScheme = "tavrix502";
    auto closed = full("com.closed", "1.0");  // a backup scheme that does not open
    closed->urlScheme = "tavrix503";
    auto bare = full("com.bare", "1.0");  // its own scheme opens, but no backup
    bare->urlScheme = "tavrix501";
    auto h5 = full("com.h5", "1.0");
    h5->platform = "3";
    // This load is needed before the put into allUserDeleteApps7.
    manager.dataFromDatabase();  // creates the off-shelf table
    put("user7", {own, kept, full("com.off", "1.0"), closed, bare, h5});
    put("allUserDeleteApps7", {full("com.off", "1.0")});
    manager.dataFromDatabase();
    ui::Application::shared().setCanOpenScheme("tavrix501");
    // Open schemes are tavrix501 and kept504; tavrix502, tavrix503 and shut505 do not open.
    ui::Application::shared().setCanOpenScheme("kept504");
    // Backup schemes are stored per package; com.bare has none.
    store.setGroupAppInfoBackupWithPkgName(Value("com.own"), Value::dict({{"scheme", "tavrix501"}}));
    store.setGroupAppInfoBackupWithPkgName(Value("com.kept"), Value::dict({{"scheme", "kept504"}}));
    store.setGroupAppInfoBackupWithPkgName(Value("com.closed"), Value::dict({{"scheme", "shut505"}}));
    const auto file = root() / "h5.zip";
    ASSERT_TRUE(foundation::zip::writeArchive(
        file, {{"manifest.json", R"({"id":"com.h5","versionCode":"1","versionName":"1.0","index":"index.html"})"},
               {"index.html", "<html/>"}}));
    // Unzips the H5 application for com.h5; isNothing() being true would mean the unzip failed.
    ASSERT_FALSE(sys::H5ApplicationManager::defaultManager().unzipFileAtPath(file.string(), "cn").isNothing());

    auto names = [&] {
        std::string out;
        for (const auto& r : manager.homevcInstalledArrayFromLocalDatabase()) out += *r->pkgName + " ";
        return out;
    };
    // On 10.3 and 12.0, every installed entry except the off-shelf com.off is listed, whether it
    // opens or not.
    for (const char* system : {"10.3", "12.0"}) {
        setSystem(system);
        EXPECT_EQ(names(), "com.own com.kept com.closed com.bare com.h5 ") << system;
    }
    // On 11.x a native entry stays only when its backup scheme opens. com.own (tavrix501) and
    // com.kept (kept504) stay; com.closed (shut505) does not, nor does com.bare, which has no
    // backup although its own scheme opens. com.h5 stays.
    for (const char* system : {"11.0", "11.4"}) {
        setSystem(system);
        EXPECT_EQ(names(), "com.own com.kept com.h5 ") << system;
    }
    // The live list is not changed.
    EXPECT_EQ(manager.appListInstalledArray().size(), 6u);
}

TEST_F(UserTablesTest, TestReloadsOnlyTheListsWhoseTablesHaveRows) {
    auto& manager = QZDataManager::shareInstance();
    put("appListClicked7", {full("com.c", "1.0")});
    put("appList7", {full("com.l1", "1.0"), full("com.l2", "1.0")});
    // Stale in-memory contents: test() must replace the lists whose tables have rows and leave the
    // others.
    manager.appClickedStoreArray() = {full("com.old", "0.1")};
    manager.appListInstalledArray() = {full("com.stays", "0.1")};
    manager.appListArray() = {full("com.old", "0.1")};
    auto* listObject = &manager.appListArray();
    // The clicked table has one row, appList7 has two and user7 has none.
    manager.test();
    ASSERT_EQ(manager.appClickedStoreArray().size(), 1u);
    EXPECT_EQ(*manager.appClickedStoreArray()[0]->pkgName, "com.c");
    ASSERT_EQ(manager.appListInstalledArray().size(), 1u);
    EXPECT_EQ(*manager.appListInstalledArray()[0]->pkgName, "com.stays");  // its table is empty
    EXPECT_EQ(manager.appListArray().size(), 2u);
    // Same vector object, refilled in place as in the load.
    EXPECT_EQ(&manager.appListArray(), listObject);
}

}  // namespace
