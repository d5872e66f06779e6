/*
 * Tests how QZAppGroupUtil reads the provisioning profile that VeskitTest writes. It checks which
 * app group is chosen, the team identifier, and that answers are cached until
 * foundation::SharedInstances::resetAll. It also checks that damaged profiles yield nothing and
 * are not cached, and that the application's resource folder holds a usable profile.
 */
#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppGroupUtil.h"

namespace veskit::test {
namespace {

using foundation::Value;
using AppGroupUtilTest = VeskitTest;

// The groups are sorted ascending and the second is taken. For example,
// {"group.c","group.a","group.b"} sorts to a, b, c, so group.b is chosen; a single group is chosen
// as is, and none gives nullopt.
TEST_F(AppGroupUtilTest, ChoosesTheSecondGroupInAscendingOrder) {
    const struct {
        std::vector<std::string> groups;
        std::optional<std::string> chosen;
    } cases[] = {
        {{"group.b", "group.a"}, "group.b"},
        {{"group.a"}, "group.a"},
        {{"group.c", "group.a", "group.b"}, "group.b"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without this reset, every case would see the first case's cached answer, as
        // FirstAnswerIsKeptUntilReset shows.
        foundation::SharedInstances::resetAll();
        writeProfile(c.groups);
        EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), c.chosen) << c.groups.size();
        EXPECT_EQ(QZAppGroupUtil::teamIdentifier(), "TEAM123456");
    }
}

TEST_F(AppGroupUtilTest, WithoutProfileThereIsNoGroup) {
    EXPECT_EQ(QZAppGroupUtil::getMobileProvision(), Value(Value::Dictionary{}));
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), std::nullopt);
    EXPECT_EQ(QZAppGroupUtil::teamIdentifier(), std::nullopt);
    EXPECT_TRUE(QZAppGroupUtil::appGroups().isNothing());
}

// A newly written profile stays unseen, for the group and the group list alike, until resetAll
// drops the cached one.
TEST_F(AppGroupUtilTest, FirstAnswerIsKeptUntilReset) {
    writeProfile({"group.one"});
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), "group.one");
    writeProfile({"group.two"});
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), "group.one");
    EXPECT_EQ(QZAppGroupUtil::appGroups(), Value::array({"group.one"}));
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), "group.two");
}

// Text with no plist start and empty bytes give an empty dictionary. A plist whose dict is never
// closed gives an empty Value. Each read logs its reason.
TEST_F(AppGroupUtilTest, DamagedProfilesGiveNothingAndAreReadAgain) {
    const struct {
        std::string bytes;
        Value profile;
        const char* logged;
    } cases[] = {
        {"a signature and no property list at all", Value(Value::Dictionary{}), "unable to find beginning of plist"},
        {"", Value(Value::Dictionary{}), "unable to find beginning of plist"},
        {"xx<plist version=\"1.0\"><dict><key>a</key><string>b</string></plist>yy", Value(), "error parsing extracted plist"},
    };
    for (const auto& c : cases) {
        writeProfileBytes(c.bytes);
        EXPECT_EQ(QZAppGroupUtil::getMobileProvision(), c.profile);
        EXPECT_EQ(QZAppGroupUtil::getMobileProvision(), c.profile) << "asked again";
        EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), std::nullopt);
        EXPECT_NE(logText().find(c.logged), std::string::npos) << c.logged;
    }
    writeProfile({"group.later"});  // nothing was kept, so the next read finds it
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), "group.later");
}

TEST_F(AppGroupUtilTest, ReadsTheApplicationsStandInProfile) {
    foundation::bundle::setMainBundlePath(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
    auto group = QZAppGroupUtil::appGroupIdentifier();
    ASSERT_TRUE(group);
    // rfind with position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(group->rfind("group.", 0), 0u);
    EXPECT_TRUE(QZAppGroupUtil::teamIdentifier());
}

}  // namespace
}  // namespace veskit::test
