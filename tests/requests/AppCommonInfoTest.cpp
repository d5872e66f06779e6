// The application record: JSON round trip, filling from the installed
// application, the drop check against installs and the user table, and its
// use as a table row.

#include <gtest/gtest.h>

#include <filesystem>

#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "tests/support/JsonValue.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

using foundation::Value;
using Record = std::shared_ptr<QZModelAppCommonInfo>;

// One record with every field set: appId as numeric text, millisecond times beyond 32 bits, a
// non-ASCII name, JSON held in string fields, and platform 3, which marks an H5 application.
const char* kFullRecord = R"({"policyTime":"t1","appProperty":"1","appEnName":"Mail","isInstall":"NO","platform":"3",
    "global":"{\"vpn\":{}}","md5":"abc","versionName":"2.1.0","abstract":"short","appCategoryName":"Office",
    "appDesc":"desc","appGuard":1,"iconFid":"fid-i","appId":"77","appName":"邮件","appRebUrl":"https://x",
    "appSize":1024,"appSort":"NO","appFid":"fid-a","minVersion":"11.0","modifiedTime":1700000000123,
    "pkgName":"com.acme.mail","publisher":"Acme","timestamp":1700000000456,"urlScheme":"tavrix001",
    "versionCode":"210","appPolicyConfig":"{\"a\":1}","count":3,"appStatus":2,"engineVersion":"3.4.5",
    "isInstalling":"NO","pageNum":1,"isRecommend":"YES","downloadCount":"12","appPropertyTime":5,"publishDate":6})";

class AppCommonInfoTest : public test::LumenhallTest {};

TEST_F(AppCommonInfoTest, JsonRoundTripUnderFieldNames) {
    std::string error;
    const Value in = test::jsonValue(kFullRecord);
    auto m = QZModel::modelWithDictionary<QZModelAppCommonInfo>(in, &error);
    ASSERT_TRUE(m) << error;
    // The record type has 36 own properties, and the output dictionary has one key per property,
    // so every field is written out.
    EXPECT_EQ(QZModelAppCommonInfo::reflection().ownProperties().size(), 36u);
    EXPECT_EQ(m->appId, 77);  // numeric text into a number field
    EXPECT_EQ(m->modifiedTime, 1700000000123);
    EXPECT_EQ(m->appName, "邮件");
    EXPECT_TRUE(m->isH5App());
    const Value out = m->toJSONDictionary();
    EXPECT_EQ(out.asDict()->size(), 36u);
    // A second pass from the output gives the same output, so the round trip is stable.
    auto again = QZModel::modelWithDictionary<QZModelAppCommonInfo>(out, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toJSONDictionary(), out);

    // Only platform exactly "3" counts: an unset value, the empty string, "03" and "4" do not, so
    // the check compares text, not numbers.
    for (const char* platform : {"", "03", "4"}) {
        QZModelAppCommonInfo r;
        EXPECT_FALSE(r.isH5App());
        r.platform = platform;
        EXPECT_FALSE(r.isH5App()) << platform;
    }
}

TEST_F(AppCommonInfoTest, UpdateWithProxy) {
    struct Case {
        const char* version;
        const char* schemes;  // JSON of CFBundleURLTypes
        const char* name;
        const char* sort;
        std::optional<std::string> engine;
        std::optional<std::string> scheme;
    };
    // The part before the first #qze becomes both versionName and versionCode. Any #qze sets
    // appSort YES, and the text after the last marker becomes engineVersion, so 1#qze2#qze3 gives
    // 1 and 3; without a marker the stale engine is cleared. urlScheme changes only in the first
    // case, one URL type whose schemes include tavrix001; with two types or a non-list, old stays.
    const Case cases[] = {
        {"2.1.0#qze3.4.5", R"([{"CFBundleURLSchemes":["tavrix001","tavrix1234"]}])", "2.1.0", "YES", "3.4.5", "tavrix001"},
        {"2.1.0", R"([{"CFBundleURLSchemes":["xtavrix001"]},{"CFBundleURLSchemes":["tavrix01"]}])", "2.1.0", "NO",
         std::nullopt, "old"},
        {"1#qze2#qze3", R"([{"CFBundleURLSchemes":["tavrix001"]},{"CFBundleURLSchemes":["tavrix002"]}])", "1", "YES",
         "3", "old"},
        {"5.0", R"("not a list")", "5.0", "NO", std::nullopt, "old"},
    };
    for (const auto& c : cases) {
        QZModelAppCommonInfo r;
        r.urlScheme = "old";
        r.engineVersion = "stale";
        sys::ApplicationProxy proxy;
        proxy.applicationIdentifier = "com.acme.mail";
        proxy.shortVersionString = c.version;
        proxy.minimumSystemVersion = "12.0";
        foundation::Value::Dictionary info;
        info["CFBundleURLTypes"] = test::jsonValue(c.schemes);
        proxy.infoDictionary = Value(info);
        r.updateWithProxy(proxy);
        EXPECT_EQ(r.isInstall, "YES") << c.version;
        EXPECT_EQ(r.versionName, c.name) << c.version;
        EXPECT_EQ(r.versionCode, c.name) << c.version;
        EXPECT_EQ(r.appSort, c.sort) << c.version;
        EXPECT_EQ(r.engineVersion, c.engine) << c.version;
        EXPECT_EQ(r.urlScheme, c.scheme) << c.version;
        EXPECT_EQ(r.minVersion, "12.0");
        EXPECT_EQ(r.pkgName, "com.acme.mail");
    }

    QZModelAppCommonInfo empty;
    // An empty proxy still marks the record installed and sets appSort NO, but sets no package or
    // scheme.
    empty.updateWithProxy(sys::ApplicationProxy{});  // nothing known: fields stay empty
    EXPECT_EQ(empty.isInstall, "YES");
    EXPECT_FALSE(empty.pkgName);
    EXPECT_FALSE(empty.urlScheme);
    EXPECT_EQ(empty.appSort, "NO");
}

// A minimal row with an app id and a name, enough for the table tests.
Record record(const std::string& pkg, const std::string& scheme) {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->pkgName = pkg;
    r->urlScheme = scheme;
    r->appId = 1;
    r->appName = pkg;
    return r;
}

TEST_F(AppCommonInfoTest, RowsStoredAndReadBack) {
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db);
    // The table's columns come from the reflection of the record type.
    ASSERT_TRUE(db->vt_createTable("user42", QZModelAppCommonInfo::reflection()));
    std::string error;
    auto full = QZModel::modelWithDictionary<QZModelAppCommonInfo>(test::jsonValue(kFullRecord), &error);
    ASSERT_TRUE(full) << error;
    ASSERT_TRUE(db->vt_insertTable("user42", *full));
    // The apostrophe in the package name makes both the insert and the bound lookup handle quoted
    // text.
    ASSERT_TRUE(db->vt_insertTable("user42", *record("com.o'reilly", "tavrix002")));
    EXPECT_EQ(db->vt_columnNameArray("user42").size(), 37u);  // pkid and the 36 fields

    auto rows = db->vt_lookupTable("user42", "QZModelAppCommonInfo", "WHERE pkgName = ?", {Value("com.acme.mail")});
    ASSERT_EQ(rows.size(), 1u);
    auto back = std::dynamic_pointer_cast<QZModelAppCommonInfo>(rows.front());
    ASSERT_TRUE(back);
    // The row read back equals the inserted record field by field, compared through its JSON.
    EXPECT_EQ(back->toJSONDictionary(), full->toJSONDictionary());
    EXPECT_EQ(db->vt_lookupTable("user42", "QZModelAppCommonInfo", "WHERE pkgName = ?", {Value("com.o'reilly")}).size(), 1u);
}

TEST_F(AppCommonInfoTest, CheckTheDeleteArray) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setClientUserId("42");
    // The check reads the user table named by the stored file name, here user42.
    store.setClientUserFileName("user42");
    auto db = Rowbase::shareDatabase();
    ASSERT_TRUE(db && db->vt_createTable("user42", QZModelAppCommonInfo::reflection()));
    ASSERT_TRUE(db->vt_insertTable("user42", *record("com.in.table", "tavrix010")));
    ASSERT_TRUE(db->vt_insertTable("user42", *record("com.in.table.closed", "tavrix011")));
    std::filesystem::create_directories(foundation::sandbox::applications() / "com.installed");
    // Only tavrix010 and tavrix012 are openable schemes.
    ui::Application::shared().setCanOpenScheme("tavrix010");
    ui::Application::shared().setCanOpenScheme("tavrix012");

    struct Case {
        const char* pkg;
        const char* scheme;
        bool kept;
    };
    const Case cases[] = {
        {"com.installed", "tavrix099", true},          // installed
        {"com.in.table", "tavrix010", true},           // not installed, in the table, scheme opens
        {"com.in.table.closed", "tavrix011", false},   // in the table, scheme does not open
        {"com.not.in.table", "tavrix012", false},      // scheme opens, not in the table
        {"com.gone", "tavrix013", false},              // neither
        {"../com.installed", "tavrix099", false},      // no path outside the applications folder
    };
    std::vector<Record> in;
    std::vector<Record> expected;
    for (const auto& c : cases) {
        in.push_back(record(c.pkg, c.scheme));
        if (c.kept) expected.push_back(in.back());
    }
    // A record is kept if its folder exists under applications, or if it is in the table and its
    // scheme opens. Kept records come back in input order as the same shared pointers, since
    // vector equality compares the pointers.
    EXPECT_EQ(QZModelAppCommonInfo::checkTheDeleteArray(in), expected);
    // Empty input gives empty output.
    EXPECT_TRUE(QZModelAppCommonInfo::checkTheDeleteArray({}).empty());
}

}  // namespace

TEST_F(AppCommonInfoTest, TableCreateNamesAndCreatesTheUsersFourTables) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setClientUserId("77");
    // Each of the four names is a fixed prefix followed by the user id; the names are stored in
    // the persistence store and each table is created.
    QZModelAppCommonInfo::tableCreate();
    EXPECT_EQ(store.clientUserFileName().value_or(""), "user77");
    EXPECT_EQ(store.userAppListName().value_or(""), "appList77");
    EXPECT_EQ(store.userClickedAppListName().value_or(""), "appListClicked77");
    EXPECT_EQ(store.deleteAppsName().value_or(""), "allUserDeleteApps77");
    auto db = Rowbase::shareDatabase();
    for (const char* table : {"user77", "appList77", "appListClicked77", "allUserDeleteApps77"})
        EXPECT_TRUE(db->vt_isExistTable(table)) << table;
    QZModelAppCommonInfo::tableCreate();  // a second run keeps what is there
    EXPECT_TRUE(db->vt_isExistTable("appList77"));
}

TEST_F(AppCommonInfoTest, AppInfoWithFindsTheInstalledApplicationByPackage) {
    struct Installed {
        std::string bundleIdentifier;
        int tag;
    };
    QZModelAppCommonInfo record;
    record.pkgName = "com.b";
    // com.b appears twice, and the first match, tag 2, is returned; a package with no match gives
    // an empty result.
    std::vector<Installed> installed{{"com.a", 1}, {"com.b", 2}, {"com.b", 3}};
    auto found = record.appInfoWith(installed);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->tag, 2);
    record.pkgName = "com.z";
    EXPECT_FALSE(record.appInfoWith(installed));
}
