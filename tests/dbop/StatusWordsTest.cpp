// The data manager's status words, lookups and logout.

#include <gtest/gtest.h>

#include "common/DataManager/QZDataManager.h"
#include "platform/ui/Application.h"
#include "tests/dbop/AppsFixture.h"

namespace {

using foundation::Value;
using apps::AppsTest;
using apps::record;
using apps::tmApp;

// Counts matches that may overlap, since the search resumes one character past each hit. For
// example, "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(AppsTest, StatusWordsBySystemSortAndLocalSort) {
    auto& manager = QZDataManager::shareInstance();
    const char* systems[] = {"10.3", "11.0", "11.4", "11.4.1", "11.5", "12.0"};
    // Words for (appSort 1, local Y), (1, N), (0, Y), (0, N); engine empty, so
    // 11.x tests both sides with the engine 1.0.0.666.
    const struct {
        const char* server;
        const char* local;
        const char* below11[4];
        const char* eleven[4];
        const char* twelve[4];
    } rows[] = {
        {"2.0", "1.0", {"安装", "安装", "更新", "更新"}, {"更新", "安装", "安装", "更新"}, {"更新", "更新", "更新", "更新"}},
        {"1.0", "1.0", {"安装", "安装", "打开", "打开"}, {"打开", "安装", "安装", "打开"}, {"打开", "打开", "打开", "打开"}},
    };
    // Every row is checked on every system, across the four sort and local-sort columns.
    for (const auto& row : rows)
        for (const char* system : systems) {
            setSystem(system);
            int column = 0;
            for (const char* sort : {"1", "0"})
                for (const char* localSort : {"Y", "N"}) {
                    auto app = record("com.a", row.server, sort);
                    // The record has no engine version, which the existing note says makes the
                    // 11.x systems use the engine 1.0.0.666.
                    app->engineVersion = "";
                    const auto local = Value::Dictionary{{"bundleID", Value("com.a")}, {"version", Value(row.local)},
                                                         {"app_sort", Value(localSort)}};
                    const std::string s = system;
                    // 10.3 uses the below-11 words and 12.0 the twelve words. Every other system
                    // listed, 11.0 through 11.5, uses the eleven words.
                    const char* expected = s == "10.3" ? row.below11[column] : s == "12.0" ? row.twelve[column] : row.eleven[column];
                    EXPECT_EQ(manager.appStatusFrom(*app, local), expected)
                        << system << " sort " << sort << " local " << localSort << " " << row.server;
                    ++column;
                }
        }
    // On 12 an installed sandboxed copy newer than the server's reads "安装".
    setSystem("12.0");
    auto older = record("com.a", "1.0");
    older->engineVersion = "2.0";
    // The installed version's engine part 2.0 is compared with the record's engine version 2.0
    // while the server version is 1.0.
    EXPECT_EQ(manager.appStatusFrom(*older, {{"version", Value("2.0#qze2.0")}}), "安装");
    // On 11.x the installed version keeps its own engine part.
    setSystem("11.2");
    auto current = record("com.a", "1.0");
    EXPECT_EQ(manager.appStatusFrom(*current, {{"version", Value("1.0#qze2.0")}, {"app_sort", Value("Y")}}), "打开");
}

TEST_F(AppsTest, StatusForAppCountsTheInstalledListAndConsultsTheLists) {
    setSystem("12.0");
    auto& manager = QZDataManager::shareInstance();
    auto app = record("com.a", "1.0");
    // With nothing installed the status reads "安装".
    EXPECT_EQ(manager.appStatusForApp(*app), "安装");
    manager.appListInstalledArray() = {record("com.a", "1.0"), record("com.a", "1.0")};
    // A duplicated installed entry still reads "安装" and leaves exactly one "error" in the log.
    EXPECT_EQ(manager.appStatusForApp(*app), "安装");
    EXPECT_EQ(occurrences(logText(), "error"), 1u);

    manager.appListInstalledArray().pop_back();
    manager.setIos12InstalledArray(std::make_shared<const Value::Array>(
        Value::Array{Value::dict({{"bundleID", "com.a"}, {"version", "1.0"}})}));
    // Once the iOS 12 installed list names com.a at the server's version, it reads "打开".
    EXPECT_EQ(manager.appStatusForApp(*app), "打开");

    auto h5 = record("com.h5", "1.0");
    h5->platform = "3";
    // A record with platform "3" starts at "安装" like the others.
    EXPECT_EQ(manager.appStatusForApp(*h5), "安装");
    manager.appTempInstallingArray().push_back(h5);
    EXPECT_EQ(manager.appStatusForApp(*h5), "处理中");
    manager.appListInstallingArray().push_back(h5);
    // In both the temporary and the installing lists it reads "安装中", so the installing list takes
    // precedence over the temporary one.
    EXPECT_EQ(manager.appStatusForApp(*h5), "安装中");
}

TEST_F(AppsTest, LocalRecordsAndLookups) {
    auto& manager = QZDataManager::shareInstance();
    setSystem("11.3");
    auto app = record("com.a", "3.0");
    // Nothing known: the record's own version, taken as sandboxed.
    EXPECT_EQ(Value(*manager.getLocalAppInfoWays(*app))["version"].stringValue(), "3.0");
    // Several clicked entries whose scheme opens: the greatest positive time, else the first.
    ui::Application::shared().setCanOpenScheme("tavrix201");
    auto first = record("com.a", "2.0");
    auto second = record("com.a", "2.1");
    auto closed = record("com.a", "9.9");
    for (auto& r : {first, second}) r->urlScheme = "tavrix201";
    closed->urlScheme = "tavrix299";
    manager.appClickedStoreArray() = {closed, first, second};
    // No entry has a positive time yet, so the first openable one, version 2.0, is chosen.
    EXPECT_EQ(Value(*manager.getLocalAppInfoFromClickedArray(*app))["version"].stringValue(), "2.0");
    second->modifiedTime = 5;
    // Once second has time 5, it is the greatest and wins.
    EXPECT_EQ(Value(*manager.getLocalAppInfoFromClickedArray(*app))["version"].stringValue(), "2.1");
    manager.appClickedStoreArray() = {closed};
    // With no openable entry the answer is null.
    EXPECT_FALSE(manager.getLocalAppInfoFromClickedArray(*app));

    manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{tmApp("com.a", "2.5", "2.1.2.512")}));
    EXPECT_EQ(Value(*manager.getLocalAppInfoWays(*app))["version"].stringValue(), "2.5#qze2.1.2.512");
    setSystem("12.0");
    // On 12.0 this lookup answers null even though the cache is filled.
    EXPECT_FALSE(manager.getLocalAppInfoWays(*app));

    // The installed copy is known under the record of its application version.
    auto listed = record("com.b", "2.0");
    manager.appListArray() = {record("com.b", "1.0"), listed};
    // The part of the installed version before '#' is "2.0", which picks the 2.0 record over the
    // 1.0 one, whatever follows the '#'.
    for (const char* installed : {"2.0#qze1.5", "2.0#7"}) {
        manager.setIos12InstalledArray(std::make_shared<const Value::Array>(
            Value::Array{Value::dict({{"bundleID", "com.b"}, {"version", installed}})}));
        EXPECT_EQ(manager.findInstalledAppInfoFromBundleId("com.b"), listed) << installed;
    }
    // An empty bundle ID finds nothing.
    EXPECT_FALSE(manager.findInstalledAppInfoFromBundleId(""));
    // The lookups follow every change of the lists and of their records' names.
    listed->pkgName = "com.c";
    // After the rename, com.b no longer finds that record. com.c finds nothing because the
    // installed list names com.b.
    EXPECT_FALSE(manager.findInstalledAppInfoFromBundleId("com.b"));
    EXPECT_EQ(manager.findInstalledAppInfoFromBundleId("com.c"), nullptr);  // not what the scan found installed
    const auto again = record("com.b", "2.0");
    manager.appListArray() = {record("com.b", "1.0"), again};
    EXPECT_EQ(manager.findInstalledAppInfoFromBundleId("com.b"), again);
    manager.setIos12InstalledArray(std::make_shared<const Value::Array>(
        Value::Array{Value::dict({{"bundleID", "com.b"}, {"version", "1.0#qze1.5"}})}));
    // An installed version of 1.0 now selects the first record.
    EXPECT_EQ(manager.findInstalledAppInfoFromBundleId("com.b"), manager.appListArray()[0]);
    // The com.b record is replaced by the installed one at version 1.0. app has no installed
    // counterpart and is returned as the same pointer.
    auto replaced = manager.findServerDataAppInfoArray({record("com.b", "0.1"), app});
    EXPECT_EQ(replaced[0]->versionName, "1.0");
    EXPECT_EQ(replaced[1], app);

    manager.appDeleteArray() = {record("com.b", "1.0")};
    QZDataManager::Records list{record("com.b", "2.0"), app};
    // Removes the deleted package from the list in place and returns the same list by reference.
    EXPECT_EQ(&manager.dealLocalInstalledArrayOutDeletedArray(list), &list);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(AppsTest, LogoutEmptiesTheListsInPlaceAndKeepsTheDetectedApplications) {
    auto& manager = QZDataManager::shareInstance();
    EXPECT_FALSE(QZDataManager::isExistLowiOS13SandBoxApp());
    manager.setAppDicArray({Value::dict({{"engineVersion", ""}}), Value::dict({{"engineVersion", "2.1.2.512"}})});
    // Becomes true after one of the two dictionaries carries an engine version.
    EXPECT_TRUE(QZDataManager::isExistLowiOS13SandBoxApp());
    manager.appListArray().push_back(record("com.a", "1.0"));
    manager.setAppStatusNormalArray(std::make_shared<QZDataManager::Records>(QZDataManager::Records{record("com.a", "1.0")}));
    manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZTmApp::List{tmApp("com.a", "1.0", "")}));
    auto* listed = &manager.appListArray();
    auto normal = manager.appStatusNormalArray();
    // Called twice, and the second call must leave the same result.
    manager.handleLogout();
    manager.handleLogout();
    // The list is emptied at the same address, so references taken before logout still point at
    // it.
    EXPECT_EQ(&manager.appListArray(), listed);
    EXPECT_TRUE(manager.appListArray().empty());
    EXPECT_TRUE(manager.appDicArray().empty());
    // The normal array keeps its shared pointer and is emptied through it.
    EXPECT_EQ(manager.appStatusNormalArray(), normal);
    EXPECT_TRUE(normal->empty());
    EXPECT_FALSE(manager.appFromChangedArray());
    ASSERT_TRUE(manager.lmappArray());
    // The detected applications cache survives logout with its single entry.
    EXPECT_EQ(manager.lmappArray()->size(), 1u);
}

}  // namespace
