// Policy models: the app-permission document and the control form mapped
// section by section, and back.

#include <gtest/gtest.h>

#include "model/policy/QZAppPermissionDocument.h"
#include "model/policy/QZPolicyModels.h"
#include "tests/support/JsonValue.h"

namespace {

using foundation::Value;

TEST(PolicyModelTest, TemplatesMapSectionBySectionAndBackUnderTheirKeys) {
    std::string error;
    // Both models are built from the same templates as the document test. error is shared by both
    // builds and is only reported if either build fails.
    auto on = QZModel::modelWithDictionary<QZModelBaseAppPolicy>(test::jsonValue(QZAppPermissionDocument::allOnTemplate()), &error);
    auto off = QZModel::modelWithDictionary<QZModelBaseAppPolicy>(test::jsonValue(QZAppPermissionDocument::allOffTemplate()), &error);
    ASSERT_TRUE(on && off) << error;
    ASSERT_TRUE(on->content && on->content->permission);
    const auto& p = *on->content->permission;
    EXPECT_EQ(on->content->desc, "app-permission");
    // ver is the number 1 in the template but "1" in the model: number values become texts when
    // mapped.
    EXPECT_EQ(on->content->ver, "1");
    EXPECT_EQ(on->content->app->pkg, "");
    EXPECT_EQ(p.bluetooth->use, "2");
    // The member Switch reads the key "switch", which cannot be a C++ member name; the dictionary
    // written back uses "switch" again, as checked below.
    EXPECT_EQ(p.bluetooth->Switch, "1");
    EXPECT_EQ(p.range_time->act->Out, "2");
    EXPECT_EQ(p.range_zone->act->dft, "1");
    // ignore is kept as a raw Value array and not mapped into a model.
    EXPECT_EQ(p.range_time->ignore, Value(Value::Array{}));
    EXPECT_EQ(p.watermark->act->fecolor, "22f05259");
    EXPECT_EQ(p.applock->act->level, "0");
    EXPECT_EQ(p.vpn->type, "upn");
    EXPECT_EQ(p.gateway->hdval, "tavrix");
    // The permission model has an act member of its own, but no template sets it, so it stays
    // empty.
    EXPECT_FALSE(p.act);  // not carried by the templates
    EXPECT_EQ(p.clipboard->ctl, "2");
    EXPECT_EQ(off->content->permission->clipboard->ctl, "1");
    EXPECT_EQ(off->content->permission->window->shots, "1");

    // Converted back, every number is written as text, and members the model never received are
    // left out of the dictionary.
    const Value back = on->toJSONDictionary();
    const Value& permission = back["content"]["permission"];
    EXPECT_EQ(permission.count(), 39u);
    EXPECT_EQ(permission["bluetooth"], test::jsonValue(R"({"switch":"1","use":"2"})"));
    EXPECT_EQ(permission["range_time"]["act"], test::jsonValue(R"({"dft":"1","on":"1","out":"2"})"));
    // range_zone is written back with an empty lst array and no ignore key, matching the
    // template's shape for that section.
    EXPECT_EQ(permission["range_zone"], test::jsonValue(R"({"act":{"dft":"1","on":"1","out":"2"},"ctl":"1","lst":[]})"));
    EXPECT_EQ(back["content"]["desc"], Value("app-permission"));

    // Built again from its own dictionary, the model converts back the same.
    auto again = QZModel::modelWithDictionary<QZModelBaseAppPolicy>(back, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toJSONDictionary(), back);
}

TEST(PolicyModelTest, UnmappedKeysAreDroppedAndEmptySectionsBuild) {
    std::string error;
    // The input mixes several kinds of key. mail is no known section. selfie and share_list are
    // keys the window and share models do not map. sso is an empty object.
    auto m = QZModel::modelWithDictionary<QZModelBaseAppPolicy>(
        test::jsonValue(R"({"content":{"permission":{"mail":{"ctl":2},"window":{"record":1,"shots":2,"selfie":2},
            "share":{"ctl":"2","share_list":"a,b"},"sso":{}}}})"),
        &error);
    ASSERT_TRUE(m) << error;
    const auto& p = *m->content->permission;
    ASSERT_TRUE(p.sso);
    // An empty section builds as a present model whose optional fields hold no value.
    EXPECT_FALSE(p.sso->ctl.has_value());
    EXPECT_EQ(p.share->ctl, "2");
    // mail, selfie and share_list are absent from the result. record and shots come back as texts,
    // and the empty sso is written as {}.
    EXPECT_EQ(m->toJSONDictionary(),
              test::jsonValue(R"({"content":{"permission":{"window":{"record":"1","shots":"2"},"share":{"ctl":"2"},"sso":{}}}})"));

    // A section that is no object fails the whole build.
    EXPECT_FALSE(QZModel::modelWithDictionary<QZModelBaseAppPolicy>(test::jsonValue(R"({"content":{"permission":{"net":[1]}}})"), &error));
}

TEST(PolicyModelTest, ControlForm) {
    std::string error;
    // With no config key, config stays empty, and level 3 is held as the text "3".
    auto bare = QZModel::modelWithDictionary<QZModelPolicyControl>(test::jsonValue(R"({"pkg":"com.a","level":3,"version":"2"})"), &error);
    ASSERT_TRUE(bare) << error;
    EXPECT_FALSE(bare->config);
    EXPECT_EQ(bare->level, "3");

    auto full = QZModel::modelWithDictionary<QZModelPolicyControl>(
        test::jsonValue(R"({"config":{"watermark":{"ctl":2},"applock":{"ctl":2,"gesture":"2","finger_print":1},
            "window":{"ctl":2,"shots":2,"record":1},"data_protect":{"ctl":2,"airdrop":2,"mail":1},
            "net":{"ctl":1,"wifi":2,"mobile":2},"no_trace":{"ctl":1}},"pkg":"com.a"})"),
        &error);
    ASSERT_TRUE(full) << error;
    const auto& c = *full->config;
    EXPECT_EQ(c.watermark->ctl, "2");
    EXPECT_EQ(c.applock->gesture, "2");
    EXPECT_EQ(c.applock->finger_print, "1");
    EXPECT_EQ(c.window->shots, "2");
    EXPECT_EQ(c.data_protect->airdrop, "2");
    EXPECT_EQ(c.data_protect->mail, "1");
    EXPECT_EQ(c.net->wifi, "2");
    // Sections absent from the input, such as clipboard and vpn, are left empty.
    EXPECT_FALSE(c.clipboard);
    EXPECT_FALSE(c.vpn);
}

}  // namespace
