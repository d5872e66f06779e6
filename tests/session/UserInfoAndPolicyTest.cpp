// What every reply with a "userInfo" and a policy does alike: the profile and
// common-user flag it stores, the policy text it hands to the framework; and
// the busy overlay that a screen shows over its view while it waits.

#include <filesystem>

#include "platform/ui/ProgressOverlay.h"
#include "tests/session/SessionFixture.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "veskit/QZRuntime.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using qzuserinfo::UserTypeRule;

class UserInfoAndPolicyTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signIn();
    }
    static fs::path policyFile(const std::string& pkg) {
        return foundation::sandbox::appGroupContainer(session_test::kGroup) / "group" / "dir" / pkg / "policy" /
               "policy.json";
    }
    // The policy the framework keeps for the application, through its own reader.
    static std::string storedPolicy(const std::string& pkg) {
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) return "<no reader>";
        const Value stored = read(Value(policyFile(pkg).string()));
        return stored.isNothing() ? "<none>" : stored.isDictionary() ? *stored.toJson() : stored.stringValue();
    }
};

TEST_F(UserInfoAndPolicyTest, UserTypeSetsTheCommonFlagByRule) {
    const Value absent = Value::dict({{"userName", "A"}});
    const struct {
        UserTypeRule rule;
        Value userInfo;
        bool before;
        bool after;
        bool common;
    } cases[] = {
        {UserTypeRule::ThreeOrNot, Value::dict({{"userType", 3}}), false, true, true},
        {UserTypeRule::ThreeOrNot, Value::dict({{"userType", "3"}}), false, true, true},
        {UserTypeRule::ThreeOrNot, Value::dict({{"userType", 4}}), true, false, false},
        {UserTypeRule::ThreeOrNot, Value::dict({{"userType", 5}}), true, false, false},
        {UserTypeRule::ThreeOrNot, Value::dict({{"userType", Value::null()}}), true, false, false},
        {UserTypeRule::ThreeOrNot, absent, true, true, false},
        {UserTypeRule::ThreeOrFour, Value::dict({{"userType", "3"}}), false, true, true},
        {UserTypeRule::ThreeOrFour, Value::dict({{"userType", 4}}), true, false, false},
        {UserTypeRule::ThreeOrFour, Value::dict({{"userType", 5}}), true, true, false},
        {UserTypeRule::ThreeOrFour, Value::dict({{"userType", 5}}), false, false, false},
        {UserTypeRule::NotStored, Value::dict({{"userType", 3}}), false, false, true},
        // A "userInfo" that is no object changes nothing and marks nobody.
        {UserTypeRule::ThreeOrNot, Value("userType=3"), true, true, false},
        {UserTypeRule::ThreeOrNot, Value(Value::Array{Value::dict({{"userType", 4}})}), true, true, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        store().setIsCommonUser(c.before);
        EXPECT_EQ(qzuserinfo::storeUserInfo(c.userInfo, c.rule), c.common) << i;
        EXPECT_EQ(store().isCommonUser(), c.after) << i;
        ++i;
    }
}

TEST_F(UserInfoAndPolicyTest, ProfileMembersNullOrEmptyClearAbsentKeep) {
    store().setUserRealName("Old Name");
    store().setLoginCompanyName("Old Co");
    store().setUserPhoneNumber("13800000000");
    store().setUserCompanyNumber("E1");
    (void)qzuserinfo::storeUserInfo(
        Value::dict({{"userType", 3}, {"userName", Value::null()}, {"tenancyName", ""}, {"userPhone", "13911112222"}}),
        UserTypeRule::ThreeOrNot);
    EXPECT_EQ(store().userRealName().value_or("<nil>"), "");
    EXPECT_EQ(store().loginCompanyName().value_or("<nil>"), "");
    EXPECT_EQ(store().userPhoneNumber().value_or("<nil>"), "13911112222");
    EXPECT_EQ(store().userCompanyNumber().value_or("<nil>"), "E1");
}

// The framework gets a policy as it is when it is JSON (an escaped "\/" stays
// escaped inside its text), and without backslashes only when it is not.
TEST_F(UserInfoAndPolicyTest, PolicyIsHandedAsItIsAndStrippedOnlyWhenNoJson) {
    const std::string json = R"({"content":{"app":{"pkg":"com.p1"}},"v":"a\/b"})";
    EXPECT_TRUE(qzpolicy::handPolicyToFramework(json));
    EXPECT_EQ(storedPolicy("com.p1"), json);

    const std::string escaped = R"({\"content\":{\"app\":{\"pkg\":\"com.p2\"}}})";
    EXPECT_EQ(qzpolicy::policyForFramework(escaped), R"({"content":{"app":{"pkg":"com.p2"}}})");
    EXPECT_TRUE(qzpolicy::handPolicyToFramework(escaped));
    EXPECT_EQ(storedPolicy("com.p2"), R"({"content":{"app":{"pkg":"com.p2"}}})");

    // Nothing to hand is no failure; a text that is no policy is refused, nothing written.
    EXPECT_TRUE(qzpolicy::handPolicyToFramework(""));
    EXPECT_TRUE(qzpolicy::handPolicyToFramework("\\\\"));
    EXPECT_FALSE(qzpolicy::handPolicyToFramework("not a policy {"));
    EXPECT_EQ(qzpolicy::policyForFramework("not a policy {"), "not a policy {");
}

TEST_F(UserInfoAndPolicyTest, BusyOverlayCoversTheViewUntilHidden) {
    auto screen = std::make_shared<ui::ViewController>();
    EXPECT_EQ(qzoverlay::showOverlay(*screen), nullptr);  // no view yet: nothing
    screen->loadViewIfNeeded();
    auto first = qzoverlay::showOverlay(*screen);
    auto second = qzoverlay::showOverlay(*screen);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->frame(), screen->view()->bounds());
    EXPECT_EQ(test::uitest::findAll<ui::ProgressOverlay>(screen->view()).size(), 2u);
    qzoverlay::hideOverlays(*screen);
    test::uitest::advance(1.0);
    EXPECT_TRUE(test::uitest::findAll<ui::ProgressOverlay>(screen->view()).empty());
}

}  // namespace
