// Application change, upgrade, list and new-version replies.

#include <gtest/gtest.h>

#include <string>

#include "model/app/QZAppListModels.h"
#include "tests/support/JsonValue.h"

namespace {

using foundation::Value;

// The apps member is kept as the raw JSON value that was sent, including the unmodelled "x" key of
// the first entry. Scalars are converted to each field's type: the text "10" becomes the number
// 10.0, and the number 1001 becomes the text "1001".
TEST(AppListModelsTest, ChangeReplyKeepsAppsAsSentAndReadsUserInfo) {
    std::string error;
    const Value in = test::jsonValue(R"({"code":"10","count":2,"apps":[{"pkg":"com.a","x":[1]},{"pkg":"com.b"}],"global":"{\"vpn\":{}}",
        "userType":"3","userInfo":{"tenancyName":"Acme","userEmpNo":1001,"userName":"Li"}})");
    auto m = QZModel::modelWithDictionary<QZModelGetChangesAccordPkgName>(in, &error);
    ASSERT_TRUE(m && m->userInfo) << error;
    EXPECT_EQ(m->code, 10.0);
    EXPECT_EQ(m->count, 2.0);
    EXPECT_EQ(m->apps, in["apps"]);
    EXPECT_EQ(m->global, "{\"vpn\":{}}");
    EXPECT_EQ(m->userInfo->userEmpNo, "1001");
    EXPECT_FALSE(m->userInfo->userType);  // absent in userInfo, only at the top level
    EXPECT_EQ(m->userType, "3");

    // Reading the model's own dictionary back must give an identical dictionary, so
    // toJSONDictionary writes out everything modelWithDictionary needs to rebuild the model.
    auto again = QZModel::modelWithDictionary<QZModelGetChangesAccordPkgName>(m->toJSONDictionary(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toJSONDictionary(), m->toJSONDictionary());
}

// Each reply is parsed twice, once whole and once through its "app" member alone, because the two
// models check different things. The reply fails without code or when app is not a dictionary, but
// it ignores the app's own members. The app model fails on a missing updateTime or a non-numeric
// forceUpgrade, yet builds from a reply with no code.
TEST(AppListModelsTest, UpgradeRepliesTable) {
    struct Case {
        const char* name;
        const char* reply;
        bool replyBuilds;
        bool appBuilds;
    };
    const Case cases[] = {
        {"forced upgrade", R"({"code":10,"app":{"forceUpgrade":1,"updateTime":"1700000000","clientVersion":"2.0"}})", true, true},
        {"code as decimal text", R"({"code":"10","app":{"forceUpgrade":"0","updateTime":1}})", true, true},
        {"no updateTime", R"({"code":10,"app":{"forceUpgrade":1}})", true, false},
        {"forceUpgrade not a number", R"({"code":10,"app":{"forceUpgrade":"yes","updateTime":1}})", true, false},
        {"no code", R"({"app":{"forceUpgrade":1,"updateTime":1}})", false, true},
        {"app not a dictionary", R"({"code":10,"app":[1]})", false, false},
    };
    for (const auto& c : cases) {
        std::string error;
        const Value in = test::jsonValue(c.reply);
        auto reply = QZModel::modelWithDictionary<QZModelCheckUpdate>(in, &error);
        EXPECT_EQ(reply != nullptr, c.replyBuilds) << c.name << ": " << error;
        error.clear();
        auto app = QZModel::modelWithDictionary<QZModelCheckUpdateAppInfo>(in["app"], &error);
        EXPECT_EQ(app != nullptr, c.appBuilds) << c.name;
        // A model that fails to build must explain why through the error text; a successful build
        // is not checked for an empty error.
        if (!app) {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
    std::string error;
    // The first case is parsed again to check values: the text "1700000000" becomes the number
    // 1700000000.0 and forceUpgrade 1 becomes 1.0.
    auto app = QZModel::modelWithDictionary<QZModelCheckUpdateAppInfo>(test::jsonValue(cases[0].reply)["app"], &error);
    ASSERT_TRUE(app) << error;
    EXPECT_EQ(app->forceUpgrade, 1.0);
    EXPECT_EQ(app->updateTime, 1700000000.0);
    EXPECT_EQ(app->clientVersion, "2.0");
}

// A list entry with only appId and app_name fails the whole list, so at least one of the three
// dropped fields is required. A reply with no apps key also fails.
TEST(AppListModelsTest, ListLayoutRequiredFieldsAndDictSetter) {
    std::string error;
    auto list = QZModel::modelWithDictionary<QZModelAppList>(
        test::jsonValue(R"({"apps":[{"appId":"7","app_name":"Mail","app_pkg_name":"com.mail","app_size":"2048","app_version_name":"1.2"}]})"), &error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->apps.size(), 1u);
    // app_size is sent as the text "2048" and is read as the number 2048.0.
    EXPECT_EQ(list->apps[0]->app_size, 2048.0);
    EXPECT_EQ(list->apps[0]->app_version_name, "1.2");
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelAppList>(test::jsonValue(R"({"apps":[{"appId":"7","app_name":"Mail"}]})"), &error));
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelAppList>(test::jsonValue(R"({})"), &error));

    // modelWithDict is the lenient path: it has no error output, it ignores the unknown key
    // "nosuch", and it still fills the installing-apps array from the dictionary.
    auto info = QZModelAppInfo::modelWithDict(test::jsonValue(R"({"app_name":"Chat","isInstall":1,"nosuch":"x","installingAppArray":["com.a"]})"));
    EXPECT_EQ(info->app_name, "Chat");
    EXPECT_EQ(info->isInstall, 1.0);
    EXPECT_EQ(info->installingAppArray(), test::jsonValue(R"(["com.a"])"));

    // On a default record, installingAppArray gives an empty array, not null. Pushing through the
    // returned reference changes what toJSONDictionary writes, so the accessor exposes the stored
    // value itself.
    QZModelAppInfo fresh;
    EXPECT_EQ(fresh.installingAppArray(), Value(Value::Array{}));
    fresh.installingAppArray().asArray()->push_back(Value("com.b"));
    EXPECT_EQ(fresh.toJSONDictionary()["installingAppArray"], test::jsonValue(R"(["com.b"])"));
}

TEST(AppListModelsTest, NewVersionLayout) {
    std::string error;
    auto reply = QZModel::modelWithDictionary<QZModelAppNewVersion>(
        test::jsonValue(R"({"code":10,"appNewVersion":[{"appId":"3","pkgName":"com.a"}]})"), &error);
    ASSERT_TRUE(reply) << error;
    // The reply keeps each appNewVersion entry as a raw value. An entry is parsed on its own into
    // the app model, where appId "3" becomes 3.0.
    auto app = QZModel::modelWithDictionary<QZModelAppNewVersionAppInfo>(reply->appNewVersion[0], &error);
    ASSERT_TRUE(app) << error;
    EXPECT_EQ(app->appId, 3.0);
    EXPECT_EQ(app->pkgName, "com.a");
}

}  // namespace
