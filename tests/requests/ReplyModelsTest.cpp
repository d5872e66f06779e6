// Reply and push payload models: required fields, key maps, nested models and
// number/text conversions, and back to dictionaries.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/reply/QZPushModels.h"
#include "model/reply/QZReplyModels.h"
#include "tests/support/JsonValue.h"

namespace {

using foundation::Value;

// Reports whether T builds from the JSON text. When it does not, the build must also have filled
// error, so every failing case checks that too.
template <class T>
bool builds(const std::string& text) {
    std::string error;
    auto m = QZModel::modelWithDictionary<T>(test::jsonValue(text), &error);
    if (!m) {
        EXPECT_FALSE(error.empty()) << text;
    }
    return m != nullptr;
}

TEST(ReplyModelsTest, TableOfReplies) {
    struct Case {
        const char* name;
        std::function<bool()> build;
        bool ok;
    };
    // A null code counts as missing, and a numeric code is accepted. The server-address fields are
    // read only from the nested serverAPIS/portal object. A decimal text code converts but "abc"
    // does not, a reply that is no dictionary never builds, and the erase model has no required
    // field.
    const Case cases[] = {
        {"login without code", [] { return builds<QZLogInModel>(R"({"token":"t"})"); }, false},
        {"login with null code", [] { return builds<QZLogInModel>(R"({"code":null})"); }, false},
        {"login with numeric code", [] { return builds<QZLogInModel>(R"({"code":200})"); }, true},
        {"token check missing userName", [] { return builds<QZCheckTokenModel>(R"({"code":"1","userId":"u","deviceId":"d"})"); }, false},
        {"token check complete", [] { return builds<QZCheckTokenModel>(R"({"code":"1","userId":"u","deviceId":"d","userName":"n"})"); }, true},
        {"server API at top level only", [] { return builds<QZModelGetServerAPI>(R"({"code":"1","companyName":"c","serverAPI":"a","serverAddress":"s"})"); }, false},
        {"logout missing message", [] { return builds<QZModelLogOut>(R"({"code":"1"})"); }, false},
        {"update device missing code", [] { return builds<QZModelUpdateDevice>(R"({"msg":"m"})"); }, false},
        {"history code as decimal text", [] { return builds<QZModelDeviceHistory>(R"({"code":"200"})"); }, true},
        {"history code not a number", [] { return builds<QZModelDeviceHistory>(R"({"code":"abc"})"); }, false},
        {"history list not a list", [] { return builds<QZModelDeviceHistory>(R"({"code":1,"loginHis":"x"})"); }, false},
        {"feedback missing msg", [] { return builds<QZModelGetFeedback>(R"({"code":1})"); }, false},
        {"feedback data no object", [] { return builds<QZModelGetFeedback>(R"({"msg":"m","data":[1]})"); }, false},
        {"save feedback missing data", [] { return builds<QZModelSaveFeedback>(R"({"msg":"m"})"); }, false},
        {"sandbox info missing path", [] { return builds<QZModelSandboxInfo>(R"({"sandboxVersion":"1"})"); }, false},
        {"reply that is no dictionary", [] { return builds<QZModelURLCloud>(R"([1,2])"); }, false},
        {"empty erase reply", [] { return builds<QZEraseDevice>(R"({})"); }, true},
    };
    // Each case is built and checked on its own, and its name is printed if the result differs
    // from ok.
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.ok) << c.name;
}

TEST(ReplyModelsTest, LoginAndSignInWithNestedSecurityParameters) {
    std::string error;
    // Only code is required. The optional models are left empty, and deptInfo is nil rather than
    // an empty array.
    auto only = QZModel::modelWithDictionary<QZLogInModel>(test::jsonValue(R"({"code":"0"})"), &error);
    ASSERT_TRUE(only) << error;
    EXPECT_FALSE(only->token || only->secParam);
    EXPECT_TRUE(only->deptInfo.isNil());

    // code 0, count 3 and the nested pwdLevel 2 all become texts. deptInfo is kept as raw JSON,
    // and the unmapped key extra does not appear in the output.
    auto login = QZModel::modelWithDictionary<QZLogInModel>(
        test::jsonValue(R"({"code":0,"token":"tk","count":3,"deptInfo":[{"id":1}],"secParam":{"appLock":"1","pwdLevel":2},"extra":1})"),
        &error);
    ASSERT_TRUE(login) << error;
    EXPECT_EQ(login->code, "0");
    EXPECT_EQ(login->count, "3");
    ASSERT_TRUE(login->secParam);
    EXPECT_EQ(login->secParam->pwdLevel, "2");
    EXPECT_EQ(login->toJSONDictionary(),
              test::jsonValue(R"({"code":"0","token":"tk","count":"3","deptInfo":[{"id":1}],"secParam":{"appLock":"1","pwdLevel":"2"}})"));

    auto signIn = QZModel::modelWithDictionary<QZModelSignIn>(
        test::jsonValue(R"({"code":"200","frequency":"30","secParam":{"lockCtl":"1"},"vpnUsername":"v"})"), &error);
    ASSERT_TRUE(signIn) << error;
    // The sign-in model holds code and frequency as numbers: the texts "200" and "30" become 200.0
    // and 30.0.
    EXPECT_EQ(signIn->code, 200.0);
    EXPECT_EQ(signIn->frequency, 30.0);
    EXPECT_EQ(signIn->secParam->lockCtl, "1");
    // Rebuilding from its own output gives equal output, so the texts-to-numbers mapping
    // round-trips.
    auto again = QZModel::modelWithDictionary<QZModelSignIn>(signIn->toJSONDictionary(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toJSONDictionary(), signIn->toJSONDictionary());
}

TEST(ReplyModelsTest, ServerAddressReadsThroughItsKeyMapAndWritesBack) {
    std::string error;
    const Value in = test::jsonValue(
        R"({"code":"1","serverAPIS":{"portal":{"companyName":"Acme","serverAPI":"/api","serverAddress":"https://h"}}})");
    auto m = QZModel::modelWithDictionary<QZModelGetServerAPI>(in, &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->companyName, "Acme");
    EXPECT_EQ(m->serverAPI, "/api");
    EXPECT_EQ(m->serverAddress, "https://h");
    EXPECT_EQ(m->toJSONDictionary(), in);
}

TEST(ReplyModelsTest, ConfigsEraseAndFeedback) {
    std::string error;
    // Each configs element becomes a nested model. The second one lacks config and is kept with
    // that field empty, while an element that is no object fails the whole build.
    auto configs = QZModel::modelWithDictionary<QZModelGetConfigs>(
        test::jsonValue(R"({"code":"0","configs":[{"pkg":"com.a","config":"k=v"},{"pkg":"com.b"}]})"), &error);
    ASSERT_TRUE(configs) << error;
    ASSERT_EQ(configs->configs.size(), 2u);
    EXPECT_EQ(configs->configs[0]->config, "k=v");
    EXPECT_FALSE(configs->configs[1]->config);
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelGetConfigs>(test::jsonValue(R"({"configs":[1]})"), &error));

    // The 13-digit timestamp becomes the text "1700000000123" with every digit kept. A null token
    // reads as absent.
    auto erase = QZModel::modelWithDictionary<QZEraseDevice>(test::jsonValue(R"({"code":93,"timestamp":1700000000123,"token":null})"), &error);
    ASSERT_TRUE(erase) << error;
    EXPECT_EQ(erase->code, "93");
    EXPECT_EQ(erase->timestamp, "1700000000123");
    EXPECT_FALSE(erase->token);

    auto feedback = QZModel::modelWithDictionary<QZModelGetFeedback>(
        test::jsonValue(R"({"msg":"ok","code":"0","data":{"advice":["slow","crash"],"phone":13800000000}})"), &error);
    ASSERT_TRUE(feedback && feedback->data) << error;
    EXPECT_EQ(feedback->data->advice, test::jsonValue(R"(["slow","crash"])"));
    EXPECT_EQ(feedback->data->phone, "13800000000");
    EXPECT_EQ(feedback->code, 0.0);
}

TEST(ReplyModelsTest, PushPayloads) {
    std::string error;
    auto push = QZModel::modelWithDictionary<QZModelAPNS>(
        test::jsonValue(R"({"msg":{"code":"14","des":"d","pkg":["com.a"]},"seqNo":7,"sessionItemId":"s"})"), &error);
    ASSERT_TRUE(push && push->msg) << error;
    EXPECT_EQ(push->msg->code, "14");
    EXPECT_EQ(push->msg->pkg, test::jsonValue(R"(["com.a"])"));
    EXPECT_EQ(push->seqNo, "7");
    EXPECT_EQ(push->toJSONDictionary(), test::jsonValue(R"({"msg":{"code":"14","des":"d","pkg":["com.a"]},"seqNo":"7","sessionItemId":"s"})"));

    // msg is optional, but if present it must be an object: the text "text" makes the build fail.
    auto bare = QZModel::modelWithDictionary<QZModelAPNS>(test::jsonValue(R"({"seqNo":"8"})"), &error);
    ASSERT_TRUE(bare) << error;
    EXPECT_FALSE(bare->msg);
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelAPNS>(test::jsonValue(R"({"msg":"text"})"), &error));
}

}  // namespace
