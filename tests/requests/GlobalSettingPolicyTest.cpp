// The company-wide setting policy models.

#include <gtest/gtest.h>

#include "model/policy/QZModelGlobalSettingPolicy.h"
#include "tests/support/JsonValue.h"

namespace {

using foundation::Value;

TEST(GlobalSettingPolicyTest, BuildsTheSectionsThatArePresent) {
    std::string error;
    // Open_vpn arrives as the number 1 and is read as the text "1". The absent ip, url and WATER
    // section stay empty rather than failing the build.
    auto only = QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(test::jsonValue(R"({"vpn":{"open_vpn":1}})"), &error);
    ASSERT_TRUE(only) << error;
    ASSERT_TRUE(only->vpn);
    EXPECT_EQ(only->vpn->open_vpn, "1");
    EXPECT_FALSE(only->vpn->ip.has_value());
    EXPECT_TRUE(only->vpn->url.isNothing());
    EXPECT_FALSE(only->WATER);
    // Only fields that are present are written back, with open_vpn as text. A one-section input
    // therefore gives a one-section dictionary.
    EXPECT_EQ(only->toJSONDictionary(), test::jsonValue(R"({"vpn":{"open_vpn":"1"}})"));

    auto full = QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(
        test::jsonValue(R"({"vpn":{"open_vpn":"2","vpn_port":443,"ip":"10.0.0.1","hdkey":"K","url":["a","b"]},
                "WATER":{"text":[1,4],"fcolor":"22404040","rd":350,"transparency":"0.5"}})"),
        &error);
    ASSERT_TRUE(full) << error;
    // Numbers given for text fields are kept as their decimal text, so 443 becomes "443" and 350
    // becomes "350".
    EXPECT_EQ(full->vpn->vpn_port, "443");
    EXPECT_EQ(full->vpn->url, test::jsonValue(R"(["a","b"])"));
    // Text is kept as the raw JSON value. The array [1,4] stays an array and is not joined into
    // text.
    EXPECT_EQ(full->WATER->text, test::jsonValue("[1,4]"));
    EXPECT_EQ(full->WATER->rd, "350");
    EXPECT_EQ(full->WATER->transparency, "0.5");

    // "text" may also be one text of codes.
    auto textForm = QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(test::jsonValue(R"({"WATER":{"text":"1,4"}})"), &error);
    ASSERT_TRUE(textForm) << error;
    // In text form the same field holds the text "1,4" unchanged, so readers of text must handle
    // both shapes.
    EXPECT_EQ(textForm->WATER->text, Value("1,4"));

    // "url" must be a list.
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelGlobalSettingPolicy>(test::jsonValue(R"({"vpn":{"url":"x"}})"), &error));
}

}  // namespace
