// The parameter lists of the change and new-version requests.

#include <gtest/gtest.h>

#include "common/DataManager/QZDataManager.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/ui/Application.h"
#include "tests/dbop/AppsFixture.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZRuntime.h"

namespace {

namespace fs = std::filesystem;
using apps::record;
using foundation::Value;
using Records = QZDataManager::Records;

// Writes the five keys in a fixed order, '-' for a missing key. A key that is present but empty
// prints as "key=" with nothing after it, so absent and empty stay distinguishable.
std::string keyed(const Value& param) {
    std::string out;
    for (const char* key : {"pkgName", "versionName", "versionCode", "engineVersion", "timestamp"}) {
        const Value& value = param[key];
        out += std::string(key) + "=" + (value.isNothing() ? "-" : value.stringValue()) + " ";
    }
    return out;
}

// Points the SDK at the portal's app group, makes "7" the user, and creates the clicked table
// appListClicked7 from the model's reflection. This lets noneSandboxApp read back the rows that
// clicked() inserts.
class ChangeParamsTest : public apps::AppsTest {
protected:
    void SetUp() override {
        AppsTest::SetUp();
        // The framework writes into the group the portal reads.
        const auto group = QZAppGroupUtil::appGroupIdentifier();
        // The group identifier has to exist; the store and the records below depend on it.
        ASSERT_TRUE(group);
        veskit::QZSandboxSDK::setAppGroupIdentifier(*group);
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        // The clicked table's name is stored per test, and the database table is created under
        // that same name.
        store.setClientUserId("7");
        store.setUserClickedAppListName("appListClicked7");
        auto db = Rowbase::shareDatabase();
        ASSERT_TRUE(db && db->vt_createTable("appListClicked7", QZModelAppCommonInfo::reflection()));
    }

    // A group information record in the ciphered container form an engine writes.
    static void storeRecord(const std::string& id, const std::string& version, const std::string& scheme) {
        // Wraps the dictionary with the callable that classOperation returns, then stores it under
        // the identifier through storeWithInfo. The scheme list carries only the one given scheme.
        auto container = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
        ASSERT_TRUE(container);
        ASSERT_TRUE(veskit::QZAppUtil::storeWithInfo(
            container(Value::dict({{"CFBundleIdentifier", id},
                                   {"CFBundleShortVersionString", version},
                                   {"CFBundleURLSchemes", Value(Value::Array{Value(scheme)})}})),
            id, false));
    }
    void groupRecord(const std::string& id, const std::string& version, const std::string& scheme) {
        storeRecord(id, version, scheme);
        // Also marks the scheme as openable. storeRecord alone leaves a record whose scheme does
        // not open, and such records are left out (see com.closed).
        ui::Application::shared().setCanOpenScheme(scheme);
    }

    // A zip whose manifest gives versionName 1.7 and versionCode 7, unpacked for language "cn"; a
    // result other than nothing means it was installed.
    void installH5(const std::string& id) {
        const auto file = root() / (id + ".zip");
        ASSERT_TRUE(foundation::zip::writeArchive(
            file, {{"manifest.json", R"({"id":")" + id + R"(","versionCode":"7","versionName":"1.7","index":"index.html"})"},
                   {"index.html", "<html/>"}}));
        ASSERT_FALSE(sys::H5ApplicationManager::defaultManager().unzipFileAtPath(file.string(), "cn").isNothing());
    }

    // Inserts the rows in order; each insert must succeed.
    void clicked(const Records& rows) {
        for (const auto& r : rows) ASSERT_TRUE(Rowbase::shareDatabase()->vt_insertTable("appListClicked7", *r));
    }

    // One keyed line per parameter, each ended by a newline, so whole lists compare as single
    // strings.
    static std::string all(const Value::Array& params) {
        std::string out;
        for (const auto& p : params) out += keyed(p) + "\n";
        return out;
    }
};

TEST_F(ChangeParamsTest, TheFormsOfTheParameterDictionary) {
    // Detected sandboxed applications: only versions with the engine mark.
    EXPECT_EQ(all(QZDataManager::paraDicArrFromInstalledSandDicInfoArray(
                  {Value::dict({{"bundleID", "com.s"}, {"version", "3.2#qze1.4.0.9"}}),
                   Value::dict({{"bundleID", "com.plain"}, {"version", "3.2"}}),
                   Value::dict({{"version", "1#qze2"}})})),
              "pkgName=com.s versionName=3.2 versionCode=3.2 engineVersion=1.4.0.9 timestamp=0 \n"
              "pkgName=- versionName=1 versionCode=1 engineVersion=2 timestamp=0 \n");

    // Records: no engine version reads "0".
    auto native = record("com.n", "2.0", "0");
    // appSort defaults to "1" here, while the native record uses "0"; a record without an engine
    // version reports "0".
    auto sandboxed = record("com.t", "2.0");
    sandboxed->engineVersion = "1.5";
    EXPECT_EQ(all(QZDataManager::paraDicArrFromInstalledNoneAppModelArray({native, sandboxed})),
              "pkgName=com.n versionName=2.0 versionCode=2.0 engineVersion=0 timestamp=0 \n"
              "pkgName=com.t versionName=2.0 versionCode=2.0 engineVersion=1.5 timestamp=0 \n");

    // Group information records whose first scheme opens.
    groupRecord("com.g1", "3.2#7", "tavrix301");
    // com.g1's "#7" carries no qze mark; this test does not check that entry.
    groupRecord("com.g2", "3.2", "tavrix302");
    groupRecord("com.g3", "3.2#qze9", "tavrix303");
    // Stored without marking the scheme openable, so it must not appear.
    storeRecord("com.closed", "1#qze1", "tavrix399");
    auto group = all(QZDataManager::paraDicArrFromInstalledAppStoredInSand());
    // No mark leaves engineVersion present but empty, unlike the '-' printed for a missing key.
    EXPECT_NE(group.find("pkgName=com.g2 versionName=3.2 versionCode=3.2 engineVersion= timestamp=0"), std::string::npos);
    EXPECT_NE(group.find("pkgName=com.g3 versionName=3.2 versionCode=3.2 engineVersion=9 timestamp=0"), std::string::npos);
    EXPECT_EQ(group.find("com.closed"), std::string::npos);

    // H5 applications: no engine version.
    installH5("com.h5");
    // An H5 entry takes versionName and versionCode separately from the manifest (1.7 and 7) and
    // has no engineVersion key.
    EXPECT_EQ(all(QZDataManager::getTheDataOfH5InstalledApp()),
              "pkgName=com.h5 versionName=1.7 versionCode=7 engineVersion=- timestamp=0 \n");
}

// com.s is a host, having an extension, while com.w has none. The clicked table holds two appSort
// "0" rows and com.sand with "1", and there are group records for com.s and com.g.
TEST_F(ChangeParamsTest, ParameterListByBand) {
    auto& manager = QZDataManager::shareInstance();
    install("com.s", "3.2#qze1.4", {}, {"com.s.qzex"});
    install("com.w", "1.0#qze2");
    clicked({record("com.native", "1.0", "0"), record("com.w", "1.0", "0"), record("com.sand", "1.0", "1")});
    groupRecord("com.s", "3.2#qze1.4", "tavrix401");
    groupRecord("com.g", "5.0#qze3", "tavrix402");

    setSystem("11.4");
    // On 11.x the older list is empty.
    EXPECT_TRUE(manager.handleGetChangeParaOld().empty());

    // 12: the hosts first, then the group records they do not cover, then natives.
    setSystem("12.0");
    // At 12.0 only com.s counts as a host. com.g is the one group record the hosts do not cover,
    // and com.s's own group record is not repeated. The natives are the appSort "0" rows, so com.w
    // appears with engine 0 and com.sand is left out.
    EXPECT_EQ(all(manager.handleGetChangeParaOld()),
              "pkgName=com.s versionName=3.2 versionCode=3.2 engineVersion=1.4 timestamp=0 \n"
              "pkgName=com.g versionName=5.0 versionCode=5.0 engineVersion=3 timestamp=0 \n"
              "pkgName=com.native versionName=1.0 versionCode=1.0 engineVersion=0 timestamp=0 \n"
              "pkgName=com.w versionName=1.0 versionCode=1.0 engineVersion=0 timestamp=0 \n");
    // Records only the group entries that were added to the list, here com.g alone.
    auto reported = QZGetAppChangesRequest::sharedInstance()->iOS11InstalledArray();
    ASSERT_TRUE(reported);
    ASSERT_EQ(reported->size(), 1u);
    EXPECT_EQ((*reported)[0]["pkgName"].stringValue(), "com.g");

    // Below 11: the workspace, then the natives it does not list.
    setSystem("10.3");
    // Below 11 the workspace lists both engine-marked installs, com.s at 1.4 and com.w at 2. Of
    // the natives only com.native is added, since com.w is already listed; group records are not
    // used.
    EXPECT_EQ(all(manager.handleGetChangeParaOld()),
              "pkgName=com.s versionName=3.2 versionCode=3.2 engineVersion=1.4 timestamp=0 \n"
              "pkgName=com.w versionName=1.0 versionCode=1.0 engineVersion=2 timestamp=0 \n"
              "pkgName=com.native versionName=1.0 versionCode=1.0 engineVersion=0 timestamp=0 \n");
    // After the refresh, the stored array holds the same three entries as the 10.3 list.
    manager.handleRefreshChangeOrNewVersionPara();
    EXPECT_EQ(manager.appDicArray().size(), 3u);

    // The bundle identifiers of the installed sandboxed applications, by band.
    EXPECT_EQ(manager.appBundleIdsFromApi(), (std::vector<std::string>{"com.s", "com.w"}));
    setSystem("12.0");
    EXPECT_EQ(manager.appBundleIdsFromApi(), (std::vector<std::string>{"com.s"}));
}

// From 11.4 on, the list is the hosts and then the clicked natives the hosts do not cover, so
// com.s's clicked 3.0 row is dropped. H5 entries follow, and group records are never asked. At
// 10.3 the workspace list comes first, then natives not in it, then H5.
TEST_F(ChangeParamsTest, OlderSchemeTakesTheDetectedApplicationsOnEveryBand) {
    auto& manager = QZDataManager::shareInstance();
    install("com.s", "3.2#qze1.4", {}, {"com.s.qzex"});
    install("com.w", "1.0#qze2");
    clicked({record("com.native", "1.0", "0"), record("com.s", "3.0", "0"), record("com.w", "1.0", "0")});
    groupRecord("com.g", "5.0#qze3", "tavrix402");  // the group records are not asked
    installH5("com.h5");
    const std::string fromHosts =
        "pkgName=com.s versionName=3.2 versionCode=3.2 engineVersion=1.4 timestamp=0 \n"
        "pkgName=com.native versionName=1.0 versionCode=1.0 engineVersion=0 timestamp=0 \n"
        "pkgName=com.w versionName=1.0 versionCode=1.0 engineVersion=0 timestamp=0 \n"
        "pkgName=com.h5 versionName=1.7 versionCode=7 engineVersion=- timestamp=0 \n";
    for (const char* system : {"11.4", "12.0", "13.1"}) {
        setSystem(system);
        EXPECT_EQ(all(manager.handleGetChangePara()), fromHosts) << system;
    }
    setSystem("10.3");
    EXPECT_EQ(all(manager.handleGetChangePara()),
              "pkgName=com.s versionName=3.2 versionCode=3.2 engineVersion=1.4 timestamp=0 \n"
              "pkgName=com.w versionName=1.0 versionCode=1.0 engineVersion=2 timestamp=0 \n"
              "pkgName=com.native versionName=1.0 versionCode=1.0 engineVersion=0 timestamp=0 \n"
              "pkgName=com.h5 versionName=1.7 versionCode=7 engineVersion=- timestamp=0 \n");
    // At 10.3 the older function returns the very same list, including the H5 entry.
    EXPECT_EQ(all(manager.handleGetChangePara()), all(manager.handleGetChangeParaOld()));
}

// An empty table name and the name of a table that does not exist both yield no natives.
TEST_F(ChangeParamsTest, NoClickedTableGivesNoNatives) {
    QZLocalPersistenceUtil::sharedInstance().setUserClickedAppListName("");
    EXPECT_FALSE(QZDataManager::noneSandboxApp());
    QZLocalPersistenceUtil::sharedInstance().setUserClickedAppListName("appListClickedMissing");
    EXPECT_FALSE(QZDataManager::noneSandboxApp());
}

// Walking from the end, a2 is taken first, then b, and a1 is skipped because com.a is already
// present. Matching is by pkgName against entries already in the base, so the seeded com.b at
// version "0" blocks b.
TEST_F(ChangeParamsTest, AddObjectFromArrayWalksFromTheEnd) {
    auto a1 = record("com.a", "1");
    auto b = record("com.b", "1");
    auto a2 = record("com.a", "2");
    Records base;
    QZDataManager::addObjectFromArray({a1, b, a2}, base);
    ASSERT_EQ(base.size(), 2u);
    EXPECT_EQ(base[0], a2);
    EXPECT_EQ(base[1], b);
    Records seeded{record("com.b", "0")};
    QZDataManager::addObjectFromArray({b}, seeded);
    EXPECT_EQ(seeded.size(), 1u);
}

// The flag is cleared even when the list passed in is empty.
TEST_F(ChangeParamsTest, OverTimeFlagIsCleared) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setIsOverTime(true);
    QZDataManager::recordTheTimeOfLoginOffAppWith({});
    EXPECT_FALSE(store.isOverTime());
}

}  // namespace
