/*
 * Exercises the shared QZFileManager against a temporary app-group container. Each test points the
 * store at one group in SetUp, drives it through its public calls, and then checks the files left
 * under the group's group/dir tree. Contents are read back through the same CipherUtil reader and,
 * where an outside reader matters, through plistutil. Paths are built with tree() and app(), so
 * every expectation spells out the on-disk layout the store must keep. The tests cover where
 * policy, configuration and stamp files land, which names are refused, how the root follows mode,
 * project and group, and how clearing and stamped writes behave.
 */
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZFileManager.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// Group identifier every test here hands to the shared store; all expected paths are built under
// groupContainer(kGroup).
constexpr const char* kGroup = "group.test.veskit";

class FileManagerTest : public VeskitTest {
protected:
    // Calls the base SetUp first and only then points the shared store at kGroup, so every test
    // below starts with that group.
    void SetUp() override {
        VeskitTest::SetUp();
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    QZFileManager& store() { return QZFileManager::shared(); }
    // Root of the store's tree inside the group container; every path these tests expect lies
    // below it.
    fs::path tree() { return groupContainer(kGroup) / "group"; }
    // Folder of one application, tree()/dir/<id>, which holds that application's policy, config
    // and log subfolders.
    fs::path app(const std::string& id) { return tree() / "dir" / id; }
    // Decodes a file the store wrote back into a Value, so tests compare payloads rather than raw
    // bytes.
    Value read(const fs::path& path) { return NSMutableDictionaryqzwriteto::objectWithContentOfPath(path); }
};

// savePolicy writes policy/policy.json, and reloadConfig copies that payload into
// config/config.json along with a stamp. The stamp reads 1767225600.000000 because no advance()
// ran before the write.
TEST_F(FileManagerTest, PolicyAndConfigurationLandAtTheirPaths) {
    ASSERT_TRUE(store().savePolicy("{\"p\":1}", "com.a"));
    ASSERT_TRUE(store().reloadConfig("com.a"));
    EXPECT_EQ(read(app("com.a") / "policy" / "policy.json"), Value("{\"p\":1}"));
    EXPECT_EQ(read(app("com.a") / "config" / "config.json"), Value("{\"p\":1}"));
    EXPECT_EQ(peer::readFile(app("com.a") / "config" / "last_update_time_stamp"), "1767225600.000000");
    // The config file must also open in plistutil. Only the first seven bytes, the length of
    // {"p":1}, are compared, because the plain text it yields may carry bytes after the payload.
    auto peerView = peer::readWithPlistutil(app("com.a") / "config" / "config.json");
    ASSERT_TRUE(peerView);
    EXPECT_EQ(peerView->plain.substr(0, 7), "{\"p\":1}");

    // A std::string argument on its own selects the common-policy form, which writes
    // dir/common/policy/common.json. updateCommonPolicyTimestamp then adds that folder's stamp
    // file.
    ASSERT_TRUE(store().savePolicy(std::string("common")));
    store().updateCommonPolicyTimestamp();
    EXPECT_EQ(read(tree() / "dir" / "common" / "policy" / "common.json"), Value("common"));
    EXPECT_TRUE(fs::exists(tree() / "dir" / "common" / "policy" / "last_update_time_stamp"));
    // Reading back through the store returns the payloads written above: the policy as a string
    // and the configuration as a Value.
    EXPECT_EQ(store().getPolicyWithAppId("com.a"), "{\"p\":1}");
    EXPECT_EQ(store().getConfig("com.a"), Value("{\"p\":1}"));
}

// Each folder getter returns its expected path under tree() and has already created the directory.
// appMonitorTimeDirURLAppId ignores its argument and resolves to the common policy folder, and
// groupInfoPath resolves to tree()/info.
TEST_F(FileManagerTest, FoldersOfTheTree) {
    const struct {
        std::optional<fs::path> got;
        fs::path expected;
    } cases[] = {
        {store().commonPolicyDirURL(), "dir/common/policy"},
        {store().policyDirURLWithAppId("com.a"), "dir/com.a/policy"},
        {store().policyConfigDirURLWithAppId("com.a"), "dir/com.a/config"},
        {store().configDirURLWithAppId("com.a"), "dir/com.a/config"},
        {store().logDirURLAppId("com.a"), "dir/com.a/log"},
        {store().analyesDirURLAppId("com.a"), "dir/com.a/log/analyes"},
        {store().netAnalyesDirURLAppId("com.a"), "dir/com.a/log/netanalyes"},
        {store().netAnalyesDirURLAppId1("com.a"), "dir/com.a/log/netanalyes1"},
        {store().appMonitorTimeDirURLAppId("ignored"), "dir/common/policy"},
        {store().groupInfoPath(), "info"},
    };
    for (const auto& c : cases) {
        // The ASSERT stops the test at the first empty result, so the dereferences below never see
        // an empty optional; the expected path is streamed to name the failing case.
        ASSERT_TRUE(c.got) << c.expected;
        EXPECT_EQ(*c.got, tree() / c.expected);
        EXPECT_TRUE(fs::is_directory(*c.got)) << c.expected;
    }
    // Names that would leave the tree, such as ".." or one containing a slash, yield no folder at
    // all.
    EXPECT_FALSE(store().policyDirURLWithAppId(".."));
    EXPECT_FALSE(store().configDirURLWithAppId("a/b"));
}

TEST_F(FileManagerTest, RootFollowsModeProjectAndGroup) {
    // A fresh store finds its group in the profile; the project folder counts
    // only before the root is first used.
    writeProfile({"group.z", "group.y"});
    foundation::SharedInstances::resetAll();  // the fixture's store already found no profile
    QZFileManager fresh;
    fresh.setProjectCID("project1");
    // groupKey takes the first group listed in the profile, group.z, not the second.
    EXPECT_EQ(fresh.groupKey(), "group.z");
    // Before first use, the project id becomes a folder between the group container and the tree.
    EXPECT_EQ(fresh.containerURL(), groupContainer("group.z") / "project1");
    fresh.setProjectCID("project2");
    EXPECT_EQ(fresh.containerURL(), groupContainer("group.z") / "project1");
    fresh.setAppGroupIdentifier("group.other");
    // An explicit group replaces the profile's group and also drops the project folder: the
    // container is group.other itself.
    EXPECT_EQ(fresh.containerURL(), groupContainer("group.other"));

    QZFileManager local;
    // Mode 2 roots the store in the local Documents/.qzcache folder instead of a group container,
    // and it creates that folder.
    local.setQZZidMode(2);
    EXPECT_EQ(local.containerURL(), root() / "Documents" / ".qzcache");
    EXPECT_TRUE(fs::is_directory(root() / "Documents" / ".qzcache"));

    QZFileManager none;
    // Mode 5 yields no root, and then writes and folder getters fail.
    none.setQZZidMode(5);
    EXPECT_FALSE(none.containerURL());
    EXPECT_FALSE(none.savePolicy("x", "com.a"));
    EXPECT_FALSE(none.commonPolicyDirURL());

    QZFileManager unsafeProject;
    // A project id that would climb out of the container leaves the store without a root.
    unsafeProject.setProjectCID("../escape");
    EXPECT_FALSE(unsafeProject.containerURL());
}

// reloadConfig needs a readable policy container. With no policy.json, or with one holding foreign
// bytes, it returns false and leaves config.json, its stamp and the unreadable policy file as they
// were.
TEST_F(FileManagerTest, ReloadWithoutUsablePolicyLeavesTheConfiguration) {
    ASSERT_TRUE(store().saveConfig("kept", "com.a"));
    // The stamp is captured before the clock moves, so an unchanged value after advance(5) shows
    // that nothing was rewritten.
    std::string stamp = peer::readFile(app("com.a") / "config" / "last_update_time_stamp");
    advance(std::chrono::seconds(5));
    EXPECT_FALSE(store().reloadConfig("com.a")) << "no policy.json";
    // These bytes are written directly, not through the store, so the store's reader cannot decode
    // them.
    std::ofstream(app("com.a") / "policy" / "policy.json") << "foreign bytes";
    EXPECT_FALSE(store().reloadConfig("com.a")) << "policy.json is no container";
    EXPECT_EQ(peer::readFile(app("com.a") / "policy" / "policy.json"), "foreign bytes");
    EXPECT_EQ(read(app("com.a") / "config" / "config.json"), Value("kept"));
    EXPECT_EQ(peer::readFile(app("com.a") / "config" / "last_update_time_stamp"), stamp);
    // getPolicyConfigWithAppId gives nothing when the policy file cannot be decoded.
    EXPECT_FALSE(store().getPolicyConfigWithAppId("com.a"));
}

// clearPolicy works even for an app with no folders yet: it creates both files, each holding an
// empty string.
TEST_F(FileManagerTest, ClearPolicyEmptiesBothFilesWithANewStamp) {
    store().clearPolicy("com.never");
    EXPECT_EQ(read(app("com.never") / "policy" / "policy.json"), Value(""));
    EXPECT_EQ(read(app("com.never") / "config" / "config.json"), Value(""));
    // After advance(2), clearing again writes the stamp 1767225602.000000, which is the starting
    // 1767225600 plus two seconds.
    advance(std::chrono::seconds(2));
    ASSERT_TRUE(store().savePolicy("p", "com.never"));
    store().clearPolicy("com.never");
    EXPECT_EQ(read(app("com.never") / "policy" / "policy.json"), Value(""));
    EXPECT_EQ(peer::readFile(app("com.never") / "config" / "last_update_time_stamp"), "1767225602.000000");
}

// clearQZEData deletes the app's policy, config and log subfolders but leaves loose files in the
// app folder.
TEST_F(FileManagerTest, ClearQZEDataRemovesSubfoldersOnly) {
    ASSERT_TRUE(store().savePolicy("p", "com.a"));
    ASSERT_TRUE(store().reloadConfig("com.a"));
    ASSERT_TRUE(store().logDirURLAppId("com.a"));
    std::ofstream(app("com.a") / "plain.txt") << "stays";
    store().clearQZEData("com.a");
    EXPECT_EQ(foundation::files::listDirectory(app("com.a")), std::vector<std::string>{"plain.txt"});
}

// Each bad name, including an empty one and a backslash path, is refused by all three overloads.
// The app's policy and the info folder survive, and a refusal line reaches the log.
TEST_F(FileManagerTest, ClearQZEDataRefusesNamesThatAreNoFolderOfAnApp) {
    ASSERT_TRUE(store().savePolicy("p", "com.a"));
    ASSERT_TRUE(store().groupInfoPath());
    for (const std::string bad : {"..", "", ".", "com.a/policy", "..\\x"}) {
        store().clearQZEData(bad);
        EXPECT_FALSE(store().clearQZEData(bad, true));
        EXPECT_FALSE(store().clearQZEData(std::optional<std::string>(bad), true, 5));
    }
    EXPECT_TRUE(fs::exists(app("com.a") / "policy" / "policy.json"));
    EXPECT_TRUE(fs::is_directory(tree() / "info"));
    EXPECT_NE(logText().find("clearQZEData: refused bundle identifier"), std::string::npos);
}

// clearQZEData with true replaces the app's data with a built-in policy, and its config equals
// that policy. The JSON is compact, its app.pkg differs from the given id, and every section that
// has ctl sets it to 1.
TEST_F(FileManagerTest, ManagedAppGetsTheBuiltInOpenPolicy) {
    ASSERT_TRUE(store().savePolicy("old", "com.a"));
    ASSERT_TRUE(store().clearQZEData("com.a", true));
    auto policy = store().getPolicyWithAppId("com.a");
    ASSERT_TRUE(policy);
    EXPECT_EQ(store().getConfig("com.a"), Value(*policy));
    EXPECT_EQ(policy->find(' '), std::string::npos) << "compact";

    // ordered_json keeps keys in the order they were written, so the section names below compare
    // in document order.
    auto document = nlohmann::ordered_json::parse(*policy);
    EXPECT_EQ(document["content"]["desc"], "app-permission");
    EXPECT_EQ(document["content"]["ver"], 1);
    EXPECT_NE(document["content"]["app"]["pkg"], "com.a");
    const auto& permission = document["content"]["permission"];
    std::vector<std::string> sections;
    for (const auto& [name, section] : permission.items()) {
        sections.push_back(name);
        if (section.contains("ctl")) {
            EXPECT_EQ(section["ctl"], 1) << name;
        }
    }
    // The full list of permission sections, in the order the built-in policy writes them.
    const std::vector<std::string> expected = {
        "third", "launch", "autostart", "bg_run", "notification", "sms", "call", "call_logs", "contacts", "input",
        "sensor", "phone", "location", "net", "audio", "camera", "bluetooth", "window", "range_zone", "range_time",
        "clipboard", "mail", "backup", "print", "no_trace", "file", "doc", "bookmark", "sso", "media_res", "config",
        "web", "protect", "share", "watermark", "applock", "vpn", "gateway"};
    EXPECT_EQ(sections, expected);
    EXPECT_EQ(permission["range_time"].dump(), R"({"ctl":1,"act":{"on":1,"out":2,"dft":1},"lst":[]})");
    EXPECT_EQ(permission["watermark"]["act"].dump(),
              R"({"text":"","fsize":"","fesize":"","fcolor":"","fecolor":"","rd":"","showtime":"1"})");
    EXPECT_EQ(permission["applock"]["act"].dump(),
              R"({"level":1,"bgcolor":"","fsize":0,"fcolor":"","efcolor":"","icolor":"","eicolor":"","text":""})");
    EXPECT_EQ(permission["vpn"].dump(), R"({"ctl":1,"type":"sangfor","ip":"","port":""})");

    // With false, the data is cleared and no new policy is written, so the policy folder is gone.
    ASSERT_TRUE(store().clearQZEData("com.a", false));
    EXPECT_FALSE(fs::exists(app("com.a") / "policy"));
    // The optional overload refuses nullopt but accepts com.b with either flag. After the true
    // call, com.b's config again equals its policy.
    EXPECT_FALSE(store().clearQZEData(std::nullopt, true, 5));
    EXPECT_TRUE(store().clearQZEData(std::optional<std::string>("com.b"), false, 5));
    EXPECT_TRUE(store().clearQZEData(std::optional<std::string>("com.b"), true, 5));
    EXPECT_EQ(store().getConfig("com.b"), Value(store().getPolicyWithAppId("com.b").value_or("missing")));
}

TEST_F(FileManagerTest, LeftBehindPoliciesAndClearingEverything) {
    ASSERT_TRUE(store().savePolicy("p1", "com.a"));
    ASSERT_TRUE(store().reloadConfig("com.a"));
    ASSERT_TRUE(store().savePolicy("p2", "com.b"));  // no configuration folder
    store().clearPolicy("com.c");                    // an empty policy
    ASSERT_TRUE(store().savePolicy(std::string("common")));
    EXPECT_EQ(store().getLeaveBehindAppPolicy(), Value::array({Value::dict({{"bundleId", "com.a"}, {"policy", "p1"}})}));

    // clearAllAppPolicy removes the whole tree but keeps the group container itself; afterwards
    // nothing is left behind to list.
    store().clearAllAppPolicy();
    EXPECT_FALSE(fs::exists(tree()));
    EXPECT_TRUE(fs::exists(groupContainer(kGroup)));
    EXPECT_EQ(store().getLeaveBehindAppPolicy(), Value::array());
}

// Stamped writes are refused when the given stamp is older than the stored one, and for
// configuration also when it is equal. So 9 after 10 fails for the policy, 10 after 10 fails for
// the config, 11 succeeds, and 2 after 3 fails for the common policy.
TEST_F(FileManagerTest, StampedWritesRefuseOlderStamps) {
    ASSERT_TRUE(store().savePolicy("v10", "com.a", 10));
    ASSERT_TRUE(store().reloadConfig("com.a", 10));
    EXPECT_FALSE(store().savePolicy("v9", "com.a", 9));
    EXPECT_FALSE(store().saveConfig("v9", "com.a", 10));
    EXPECT_TRUE(store().saveConfig("v11", "com.a", 11));
    EXPECT_EQ(store().getPolicyWithAppId("com.a"), "v10");
    EXPECT_EQ(store().getConfig("com.a"), Value("v11"));
    ASSERT_TRUE(store().saveCommonPolicy("c", 3));
    EXPECT_FALSE(store().saveCommonPolicy("c", 2));
}

// setScheme stores the scheme text in a file named scheme in the common policy folder, readable
// through the same reader as the policies.
TEST_F(FileManagerTest, SchemeIsWrittenForTheEngines) {
    ASSERT_TRUE(store().setScheme("tavrixportal"));
    EXPECT_EQ(read(tree() / "dir" / "common" / "policy" / "scheme"), Value("tavrixportal"));
}

}  // namespace
}  // namespace veskit::test
