// The H5 application policy store: files under the hosting application's H5
// root, read back through OpenSSL and plistutil; hosts kept apart; refused names.

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZH5FileManager.h"
#include "veskit/QZSandboxH5SDK.h"
#include "veskit/QZSandboxSDK.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;
using H5 = QZSandboxH5SDK;

// Group that the fixture writes into the profile; the H5 store finds it there.
constexpr const char* kGroup = "group.h5.test";
// Stamp text expected for writes made before any advance().
constexpr const char* kStart = "1767225600.000000";

// The ciphered string as an outside reader sees it (padding removed).
std::optional<std::string> peerText(const fs::path& file) {
    auto container = peer::readWithPlistutil(file);
    // Any container type counts here. The last byte gives the number of trailing bytes to drop,
    // with '0' standing for 16, and a count of zero or one past the text length yields nothing.
    if (!container || container->plain.empty()) return std::nullopt;
    unsigned char last = static_cast<unsigned char>(container->plain.back());
    std::size_t cut = last == '0' ? 16 : last;
    if (cut == 0 || cut > container->plain.size()) return std::nullopt;
    return container->plain.substr(0, container->plain.size() - cut);
}

class H5PolicyStoreTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        // The profile lists only kGroup, so the shared H5 store resolves its root there without
        // being told.
        writeProfile({kGroup});
    }
    fs::path h5(const std::string& host, const std::string& h5Id) {
        // H5 tree of one host: the host's app folder holds H5Root, which repeats the group/dir
        // layout, as in .../dir/com.host/H5Root/group/dir/h5.mail.
        return groupContainer(kGroup) / "group" / "dir" / host / "H5Root" / "group" / "dir" / h5Id;
    }
};

// An H5 update writes policy and config with the same payload, including non-ASCII text, plus a
// config stamp, all under the host's H5Root.
TEST_F(H5PolicyStoreTest, UpdateWritesPolicyConfigAndStampUnderTheHost) {
    const std::string policy = R"({"content":{"app":{"pkg":"h5.mail"}},"n":"中文"})";
    ASSERT_TRUE(H5::tavrixUpdateH5Policy(policy, std::string("com.host"), std::string("h5.mail")));
    fs::path dir = h5("com.host", "h5.mail");
    EXPECT_EQ(peerText(dir / "policy" / "policy.json"), policy);
    EXPECT_EQ(peerText(dir / "config" / "config.json"), policy);
    EXPECT_EQ(peer::readFile(dir / "config" / "last_update_time_stamp"), kStart);
    EXPECT_EQ(H5::tavrixH5GetPolicyWithAppId(std::string("com.host"), std::string("h5.mail")), policy);
    EXPECT_EQ(H5::tavrixH5ConfigDirURLWithAppId(std::string("com.host"), std::string("h5.mail")), dir / "config");
    // After the update, the H5 store's container is the H5Root of com.host.
    EXPECT_EQ(QZH5FileManager::shared().containerURL(), groupContainer(kGroup) / "group" / "dir" / "com.host" / "H5Root");

    // Clearing an H5 application that never had a policy leaves empty files and a stamp.
    advance(std::chrono::seconds(3));
    H5::tavrixClearH5PolicyWithAppId(std::string("com.host"), std::string("h5.new"));
    EXPECT_EQ(peerText(h5("com.host", "h5.new") / "policy" / "policy.json"), "");
    EXPECT_EQ(peerText(h5("com.host", "h5.new") / "config" / "config.json"), "");
    // advance(3) makes the new app's stamp 1767225600 + 3.
    EXPECT_EQ(peer::readFile(h5("com.host", "h5.new") / "config" / "last_update_time_stamp"), "1767225603.000000");
    // An H5 app with no files reads as nothing, not as an empty string.
    EXPECT_EQ(H5::tavrixH5GetPolicyWithAppId(std::string("com.host"), std::string("h5.none")), std::nullopt);
}

// A null policy, a null or climbing H5 id, a climbing host, or no host while the main bundle has
// no id each fail, and none of them leaves a regular file in the group container.
TEST_F(H5PolicyStoreTest, MissingOrRefusedIdentifiersWriteNothing) {
    EXPECT_FALSE(H5::tavrixUpdateH5Policy(std::nullopt, std::string("com.host"), std::string("h5.a")));
    EXPECT_FALSE(H5::tavrixUpdateH5Policy(std::string("{}"), std::string("com.host"), std::nullopt));
    EXPECT_FALSE(H5::tavrixUpdateH5Policy(std::string("{}"), std::string("com.host"), std::string("..")));
    EXPECT_FALSE(H5::tavrixUpdateH5Policy(std::string("{}"), std::string("../evil"), std::string("h5.a")));
    EXPECT_FALSE(H5::tavrixUpdateH5Policy(std::string("{}"), std::nullopt, std::string("h5.a")))
        << "no host: the main bundle has no identifier";
    // The container may not exist at all; when it does, only folders may remain in it.
    if (fs::exists(groupContainer(kGroup))) {
        for (const auto& entry : fs::recursive_directory_iterator(groupContainer(kGroup)))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
    // The screenshot path also needs a host.
    EXPECT_EQ(H5::tavrixH5ScreenshotFilePathAppId(std::nullopt, std::string("h5.a")), std::nullopt);

    // With an identifier in the main bundle, a nil host is that application.
    std::ofstream(bundle() / "Info.plist") << *Value::dict({{"CFBundleIdentifier", "com.main"}}).toXmlPlist();
    // Points the main bundle at a folder whose Info.plist names com.main, so a null host resolves
    // to it.
    foundation::bundle::setMainBundlePath(bundle());
    ASSERT_TRUE(H5::tavrixUpdateH5Policy(std::string("{}"), std::nullopt, std::string("h5.a")));
    EXPECT_EQ(peerText(h5("com.main", "h5.a") / "config" / "config.json"), "{}");
}

// Clearing all H5 policies of one host empties that host's H5Root but keeps the folder itself, the
// other host's H5 files and the host's native policy.
TEST_F(H5PolicyStoreTest, ClearingAllTouchesOneHostOnly) {
    // Writes the host's native policy, which must survive the H5 clear.
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.host"}}})"));
    ASSERT_TRUE(H5::tavrixUpdateH5Policy(std::string("p1"), std::string("com.host"), std::string("h5.a")));
    ASSERT_TRUE(H5::tavrixUpdateH5Policy(std::string("p2"), std::string("com.host"), std::string("h5.b")));
    ASSERT_TRUE(H5::tavrixUpdateH5Policy(std::string("p3"), std::string("com.other"), std::string("h5.a")));

    H5::tavrixH5clearAllAppPolicyWithAppId(std::string("com.host"));
    fs::path hostRoot = groupContainer(kGroup) / "group" / "dir" / "com.host" / "H5Root";
    EXPECT_TRUE(fs::is_directory(hostRoot)) << "the host's root stays";
    EXPECT_TRUE(fs::is_empty(hostRoot));
    EXPECT_EQ(peerText(h5("com.other", "h5.a") / "policy" / "policy.json"), "p3");
    EXPECT_TRUE(fs::exists(groupContainer(kGroup) / "group" / "dir" / "com.host" / "policy" / "policy.json"))
        << "the native policy files stay";
}

// The screenshot path is screenfile inside the H5 app folder, and asking for it does not create
// it. Cleaning succeeds whether the folder is absent or holds files and subfolders, and it leaves
// the folder present but empty.
TEST_F(H5PolicyStoreTest, ScreenshotFolder) {
    auto path = H5::tavrixH5ScreenshotFilePathAppId(std::string("com.host"), std::string("h5.a"));
    ASSERT_EQ(path, (h5("com.host", "h5.a") / "screenfile").string());
    EXPECT_FALSE(fs::exists(*path)) << "not made";
    EXPECT_TRUE(H5::tavrixH5CleanScreenshotFileAppId(std::string("com.host"), std::string("h5.a")));

    fs::create_directories(fs::path(*path) / "day1");
    std::ofstream(fs::path(*path) / "day1" / "1.png") << "png";
    std::ofstream(fs::path(*path) / "2.png") << "png";
    EXPECT_TRUE(H5::tavrixH5CleanScreenshotFileAppId(std::string("com.host"), std::string("h5.a")));
    EXPECT_TRUE(fs::is_directory(*path));
    EXPECT_TRUE(fs::is_empty(*path));
}

// Empty or null group identifiers are ignored with a log line, and kGroup is kept. A project id
// set through QZSandboxSDK is used once a new group is set.
TEST_F(H5PolicyStoreTest, GroupKeyAndProjectFolder) {
    auto& store = QZH5FileManager::shared();
    EXPECT_EQ(store.groupKey(), kGroup);
    store.setAppGroupIdentifier(std::string(""));
    store.setAppGroupIdentifier(std::nullopt);
    EXPECT_EQ(store.groupKey(), kGroup);
    EXPECT_NE(logText().find("#######eidentifier 为空。"), std::string::npos);

    QZSandboxSDK::setProjectCID(std::string("proj"));
    store.setAppGroupIdentifier(std::string("group.h5.other"));
    ASSERT_TRUE(H5::tavrixUpdateH5Policy(std::string("p"), std::string("com.host"), std::string("h5.a")));
    // The project folder sits between the group container and the group tree.
    EXPECT_TRUE(fs::exists(groupContainer("group.h5.other") / "proj" / "group" / "dir" / "com.host" / "H5Root" /
                           "group" / "dir" / "h5.a" / "config" / "config.json"));
}

// Uses the base fixture without writeProfile, so no group is found. Writes and path lookups give
// nothing, cleaning screenshots still reports success, and no AppGroups folder appears under
// root().
TEST_F(VeskitTest, H5StoreWithoutGroupHasNoRoot) {
    EXPECT_FALSE(H5::tavrixUpdateH5Policy(std::string("p"), std::string("com.host"), std::string("h5.a")));
    EXPECT_EQ(H5::tavrixH5ConfigDirURLWithAppId(std::string("com.host"), std::string("h5.a")), std::nullopt);
    EXPECT_EQ(H5::tavrixH5ScreenshotFilePathAppId(std::string("com.host"), std::string("h5.a")), std::nullopt);
    EXPECT_TRUE(H5::tavrixH5CleanScreenshotFileAppId(std::string("com.host"), std::string("h5.a")));
    EXPECT_NE(logText().find("Group container nil."), std::string::npos);
    EXPECT_FALSE(fs::exists(root() / "AppGroups"));
}

}  // namespace
}  // namespace veskit::test
