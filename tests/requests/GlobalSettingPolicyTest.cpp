// The company-wide setting policy models.

#include <gtest/gtest.h>

#include "model/policy/QZModelGlobalSettingPolicy.h"

namespace {

using foundation::Value;

Value json(const char* text) {
    auto v = Value::fromJson(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Value();
}

TEST(GlobalSettingPolicyTest, BuildsTheSectionsThatArePresent) {
    std::string error;
    auto only = QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(json(R"({"vpn":{"open_vpn":1}})"), &error);
    ASSERT_TRUE(only) << error;
    ASSERT_TRUE(only->vpn);
    EXPECT_EQ(only->vpn->open_vpn, "1");
    EXPECT_FALSE(only->vpn->ip.has_value());
    EXPECT_TRUE(only->vpn->url.isNothing());
    EXPECT_FALSE(only->WATER);
    EXPECT_EQ(only->toJSONDictionary(), json(R"({"vpn":{"open_vpn":"1"}})"));

    auto full = QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(
        json(R"({"vpn":{"open_vpn":"2","vpn_port":443,"ip":"10.0.0.1","hdkey":"K","url":["a","b"]},
                "WATER":{"text":[1,4],"fcolor":"22404040","rd":350,"transparency":"0.5"}})"),
        &error);
    ASSERT_TRUE(full) << error;
    EXPECT_EQ(full->vpn->vpn_port, "443");
    EXPECT_EQ(full->vpn->url, json(R"(["a","b"])"));
    EXPECT_EQ(full->WATER->text, json("[1,4]"));
    EXPECT_EQ(full->WATER->rd, "350");
    EXPECT_EQ(full->WATER->transparency, "0.5");

    // "text" may also be one text of codes.
    auto textForm = QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(json(R"({"WATER":{"text":"1,4"}})"), &error);
    ASSERT_TRUE(textForm) << error;
    EXPECT_EQ(textForm->WATER->text, Value("1,4"));

    // "url" must be a list.
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(json(R"({"vpn":{"url":"x"}})"), &error));
}

}  // namespace
