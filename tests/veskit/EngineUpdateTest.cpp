// The engine update (packages built with the zip tool, digests with
// sha256sum), the framework and engine versions, the copy of an older group's
// content and the clean-out of the group container.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "platform/foundation/Sandbox.h"
#include "platform/system/Workspace.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// Every path of the engine update lives in this group's container.
constexpr const char* kGroup = "group.engine.test";

void write(const fs::path& path, const std::string& bytes) {
    // Parent folders are made first; binary mode keeps the bytes exact.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// How one update ended.
struct Outcome {
    // The counts record how many times each callback ran, and error keeps the last failure.
    int successes = 0;
    int failures = 0;
    std::shared_ptr<foundation::Error> error;
};

class EngineUpdateTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        writeProfile({kGroup});
        // The group is both listed in the profile and set in the SDK, so common() is where the SDK
        // installs.
        QZSandboxSDK::setAppGroupIdentifier(kGroup);
    }
    fs::path common() { return groupContainer(kGroup) / "group" / "dir" / "common" / "policy"; }
    // The installed engine folder, which every version check and comparison reads.
    fs::path engine() { return common() / "qze.framework"; }

    // An engine installed by hand: its version file (when given) and a marker
    // that no package carries.
    void installByHand(const std::optional<std::string>& version) {
        // Removed first, so nothing from the previous case mixes in.
        fs::remove_all(engine());
        if (version) write(engine() / "libtavrix.ver", *version);
        // No package carries this marker, so if it survives, the engine was not replaced.
        write(engine() / "installed-marker", "old engine");
    }

    // "<name>.zip" holding qze.framework/{libtavrix.ver, engine.bin}, built by
    // the zip tool, with its digest beside it from sha256sum.
    fs::path makePackage(const std::string& name, const std::optional<std::string>& version,
                         const std::function<void(const fs::path& folder)>& extra = {}) {
        fs::path work = root() / "packages" / name;
        // The work folder and the old zip are removed, because zip adds to an existing archive
        // instead of replacing it.
        fs::remove_all(work);
        if (version) write(work / "qze.framework" / "libtavrix.ver", *version);
        write(work / "qze.framework" / "engine.bin", "engine " + version.value_or("unversioned"));
        // Lets a case add files, such as a link or an escaping name, before packing.
        if (extra) extra(work);
        fs::path zip = root() / "packages" / (name + ".zip");
        fs::remove(zip);
        // Running from the work folder makes every entry start with "qze.framework/"; -r recurses,
        // -y stores links as links, and -q silences output.
        auto [status, out] = peer::run("cd '" + work.string() + "' && zip -qry '" + zip.string() + "' qze.framework");
        EXPECT_EQ(status, 0) << out;
        // The digest is taken after packing, so it matches the archive's bytes.
        digest(zip);
        return zip;
    }
    static void digest(const fs::path& package) {
        // sha256sum runs in the package's folder, so the digest file names the package without a
        // path, as "<hex>  <name>".
        auto [status, out] = peer::run("cd '" + package.parent_path().string() + "' && sha256sum '" +
                                       package.filename().string() + "' > '" + package.filename().string() +
                                       ".sha256'");
        EXPECT_EQ(status, 0) << out;
    }

    Outcome update(const std::optional<fs::path>& package) {
        Outcome outcome;
        QZSandboxSDK::updateEngin(
            package, [&] { ++outcome.successes; },
            [&](const std::shared_ptr<foundation::Error>& error) {
                ++outcome.failures;
                outcome.error = error;
            });
        // The outcome is read as soon as updateEngin returns, so only callbacks made by then are
        // counted.
        return outcome;
    }

    // The installed engine's files, name -> bytes.
    std::map<std::string, std::string> installed() {
        std::map<std::string, std::string> files;
        if (!fs::exists(engine())) return files;
        // Relative paths are the keys, so two snapshots compare both names and contents.
        for (const auto& entry : fs::recursive_directory_iterator(engine()))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), engine()).string()] = peer::readFile(entry.path());
        return files;
    }
};

TEST_F(EngineUpdateTest, VersionsDecideWhetherThePackageReplacesTheEngine) {
    const struct {
        const char* label;
        std::optional<std::string> installed;  // nothing: no version file
        std::optional<std::string> package;
        bool replaced;
    } cases[] = {
        {"equal version", "2.1.5", "2.1.5", false},
        {"older package", "2.1.5", "2.1.4", false},
        {"newer package", "2.1.5", "2.1.6", true},
        {"10.0 is newer than 9.0", "9.0", "10.0", true},
        {"9.0 is older than 10.0", "10.0", "9.0", false},
        {"1.10 is newer than 1.9", "1.9", "1.10", true},
        {"a trailing newline changes nothing", "3.0\n", "3.0", false},
        {"1.0.1 is newer than 1.0", "1.0", "1.0.1", true},
        {"installed engine without version", std::nullopt, "1.0", true},
    };
    for (const auto& c : cases) {
        installByHand(c.installed);
        auto before = installed();
        Outcome outcome = update(makePackage("engine", c.package));
        // Success is reported whether or not the engine was replaced.
        EXPECT_EQ(outcome.successes, 1) << c.label;
        EXPECT_EQ(outcome.failures, 0) << c.label;
        if (c.replaced) {
            // A replaced engine holds exactly the package's two files; the marker is gone.
            EXPECT_EQ(installed(), (std::map<std::string, std::string>{{"engine.bin", "engine " + *c.package},
                                                                       {"libtavrix.ver", *c.package}}))
                << c.label;
            EXPECT_EQ(QZSandboxSDK::qzeVersion(), *c.package) << c.label;
        } else {
            EXPECT_EQ(installed(), before) << c.label << ": untouched";
        }
    }
    // Nothing of the update stays behind, beside the engine or in the temporary folder.
    std::set<std::string> left;
    // Only the engine folder may remain in common, and the sandbox's temporary folder must be
    // empty, so no staging is left behind.
    for (const auto& entry : fs::directory_iterator(common())) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{"qze.framework"});
    EXPECT_TRUE(fs::is_empty(foundation::sandbox::tmp()));
}

TEST_F(EngineUpdateTest, FirstEngineIsInstalled) {
    // With no engine installed the version reads "1.0".
    EXPECT_EQ(QZSandboxSDK::qzeVersion(), "1.0") << "no engine yet";
    Outcome outcome = update(makePackage("first", "2.0"));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(peer::readFile(engine() / "libtavrix.ver"), "2.0");
    EXPECT_EQ(QZSandboxSDK::qzeVersion(), "2.0");
    auto [status, listing] = peer::run("cd '" + common().string() + "' && ls qze.framework");
    // ls lists exactly the package's two files, in name order.
    EXPECT_EQ(listing, "engine.bin\nlibtavrix.ver\n");
}

TEST_F(EngineUpdateTest, RefusedPackagesLeaveTheInstalledEngine) {
    const struct {
        const char* label;
        std::function<fs::path()> package;
    } cases[] = {
        {"not a zip",
         [&] {
             fs::path package = root() / "packages" / "garbage.zip";
             write(package, "this is not a zip archive, only text");
             // The digest matches, so the refusal has to come from unpacking the non-zip.
             digest(package);
             return package;
         }},
        {"entry escaping its folder",
         [&] {
             // The zip tool stores no "..", so a plain name of the same length is renamed in the archive's bytes.
             const std::string escaping = "../../../../escaped.txt";
             // The 18 is "qze.framework/" (14) plus ".txt" (4), so plain is 23 bytes, as long as
             // escaping, and replacing it in the archive moves no offset.
             const std::string plain = "qze.framework/" + std::string(escaping.size() - 18, 'a') + ".txt";
             fs::path package = makePackage("escape", "99.0", [&](const fs::path& work) { write(work / plain, "x"); });
             std::string bytes = peer::readFile(package);
             int renamed = 0;
             for (std::size_t at = bytes.find(plain); at != std::string::npos; at = bytes.find(plain, at + 1)) {
                 bytes.replace(at, plain.size(), escaping);
                 ++renamed;
             }
             // The name is stored twice, once in the local header and once in the central
             // directory, and both copies are renamed.
             EXPECT_EQ(renamed, 2) << "local header and central directory";
             write(package, bytes);
             // The digest is redone after the rename, so only the escaping entry can cause the
             // refusal.
             digest(package);
             return package;
         }},
        {"entry that is a link",
         [&] {
             return makePackage("link", "99.0", [](const fs::path& work) {
                 // zip -y stores this as a link pointing outside the package.
                 fs::create_symlink("/etc/passwd", work / "qze.framework" / "passwd");
             });
         }},
        {"digest of other bytes",
         [&] {
             fs::path package = makePackage("tampered", "99.0");
             // The bytes are appended after the digest was written, so the digest no longer
             // matches.
             std::ofstream(package, std::ios::binary | std::ios::app) << "appended after signing";
             return package;
         }},
        {"no digest",
         [&] {
             fs::path package = makePackage("unsigned", "99.0");
             fs::remove(package.string() + ".sha256");
             return package;
         }},
        {"digest file that is no digest",
         [&] {
             fs::path package = makePackage("baddigest", "99.0");
             // The digest file exists but holds no hex digest.
             write(package.string() + ".sha256", "not a digest\n");
             return package;
         }},
        {"no engine folder inside",
         [&] {
             fs::path work = root() / "packages" / "other";
             write(work / "readme.txt", "no engine here");
             fs::path package = root() / "packages" / "other.zip";
             peer::run("cd '" + work.string() + "' && zip -q '" + package.string() + "' readme.txt");
             digest(package);
             return package;
         }},
        {"missing package file",
         [&] {
             fs::path package = root() / "packages" / "missing.zip";
             // A well-formed digest sits beside a package that does not exist.
             write(package.string() + ".sha256", std::string(64, 'a') + "  missing.zip\n");
             return package;
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from a hand-installed 1.0, which any of these 99.0 packages would
        // otherwise replace.
        installByHand("1.0");
        auto before = installed();
        Outcome outcome = update(c.package());
        EXPECT_EQ(outcome.successes, 0) << c.label;
        EXPECT_EQ(outcome.failures, 1) << c.label;
        EXPECT_EQ(installed(), before) << c.label;
    }
    // No file named like the escaping entry may appear anywhere under the test root.
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        EXPECT_NE(entry.path().filename(), "escaped.txt") << entry.path();
    EXPECT_TRUE(fs::is_empty(foundation::sandbox::tmp()));
}

TEST_F(EngineUpdateTest, NoPackageOrNoContainerReportsTheEngineError) {
    Outcome outcome = update(std::nullopt);
    ASSERT_EQ(outcome.failures, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), "QZSandboxSDK");
    EXPECT_EQ(outcome.error->code(), -1);
    // A missing package reports domain QZSandboxSDK, code -1 and this info text.
    EXPECT_EQ(Value(outcome.error->userInfo()), Value::dict({{"info", "Engin URL nil."}}));

    // Without blocks nothing is reported, and nothing breaks.
    QZSandboxSDK::updateEngin(makePackage("quiet", "5.0"), nullptr, nullptr);
    // Even without callbacks the package is installed.
    EXPECT_EQ(peer::readFile(engine() / "libtavrix.ver"), "5.0");

    QZFileManager::shared().setContainerURL(std::nullopt);
    QZFileManager::shared().setQZZidMode(7);  // a mode without container
    // With no container URL and a mode without container, the update fails with code -1.
    Outcome none = update(makePackage("nowhere", "6.0"));
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->code(), -1);
}

TEST_F(EngineUpdateTest, FrameworkAndApplicationVersions) {
    // Without a framework bundle, or with a bundle of another identifier, the built-in "2.1.2" is
    // reported; the right bundle without the version key gives nullopt.
    EXPECT_EQ(QZSandboxSDK::sdkVersion(), "2.1.2") << "no framework bundle";
    fs::path framework = bundle() / "Frameworks" / "Veskit.framework";
    auto info = [&](Value dict) { write(framework / "Info.plist", *dict.toXmlPlist()); };
    info(Value::dict({{"CFBundleIdentifier", "com.tavrix.Other"}, {"CFBundleShortVersionString", "9.9"}}));
    EXPECT_EQ(QZSandboxSDK::sdkVersion(), "2.1.2") << "another bundle";
    info(Value::dict({{"CFBundleIdentifier", "com.tavrix.Veskit"}, {"CFBundleShortVersionString", "3.4.1"}}));
    EXPECT_EQ(QZSandboxSDK::sdkVersion(), "3.4.1");
    info(Value::dict({{"CFBundleIdentifier", "com.tavrix.Veskit"}}));
    EXPECT_EQ(QZSandboxSDK::sdkVersion(), std::nullopt) << "the bundle lacks the key";

    fs::path policy = groupContainer(kGroup) / "group" / "dir" / "com.a" / "policy";
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::string("com.a")), std::nullopt);
    // Asking for an application's version creates its policy folder even when there is no version
    // file.
    EXPECT_TRUE(fs::is_directory(policy)) << "the policy folder is made";
    write(policy / "version", "2.1.5.80011");
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::string("com.a")), "2.1.5.80011");
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::string("")), std::nullopt);
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::nullopt), std::nullopt);
    // An empty identifier, no identifier, and ".." give nullopt.
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::string("..")), std::nullopt);

    // An application that the managed-app list holds: its record's engine
    // suffix, unless that is empty, when the policy folder's file answers.
    auto install = [&](const std::string& id, const std::string& version) {
        Value info = Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version}});
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(info));
        // The application is both installed in the workspace and stored as a managed-app record.
        ASSERT_TRUE(QZAppUtil::storeWithInfo(NSMutableDictionaryqzwriteto::dictionaryDataWithObject(info), id, false));
    };
    // The part after "#qze" in the record's version is the engine version, and it is taken before
    // the policy folder's file.
    install("com.a", "3.1#qze2.0.7");
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::string("com.a")), "2.0.7") << "the record comes first";
    install("com.b", "1.2");
    write(groupContainer(kGroup) / "group" / "dir" / "com.b" / "policy" / "version", "1.9");
    // Without a "#qze" suffix, the policy folder's version file answers.
    EXPECT_EQ(QZSandboxSDK::qzeVersion(std::string("com.b")), "1.9");

    // A version file that is not UTF-8 falls back to "1.0".
    write(engine() / "libtavrix.ver", "\xff\xfe");
    EXPECT_EQ(QZSandboxSDK::qzeVersion(), "1.0") << "no UTF-8 text";
}

class OlderGroupTest : public VeskitTest {
protected:
    // The profile's groups: the second in ascending order is the current one.
    void SetUp() override {
        VeskitTest::SetUp();
        // In ascending order the groups are a.zid.old, b.current and c.zid.later, so b is the
        // current one.
        writeProfile({"group.a.zid.old", "group.c.zid.later", "group.b.current"});
    }
    fs::path older() { return groupContainer("group.a.zid.old"); }
    fs::path current() { return groupContainer("group.b.current"); }
};

TEST_F(OlderGroupTest, UpgradeCopiesOnlyWhatTheContainerLacks) {
    auto& store = QZFileManager::shared();
    store.upGradeRYN();
    // With no root known yet, nothing is copied and the result is 0.
    EXPECT_EQ(QZSandboxSDK::backUpOldGroupVersion(), 0) << "no root known yet";

    write(older() / "group" / "dir" / "com.a" / "policy" / "policy.json", "older policy");
    write(older() / "Library" / "Preferences" / "x.plist", "older library");
    write(older() / "extra" / "nested" / "file.txt", "older extra");
    write(older() / "top.txt", "older top");
    write(current() / "group" / "dir" / "com.b" / "policy" / "policy.json", "current policy");
    write(current() / "top.txt", "current top");
    write(groupContainer("group.c.zid.later") / "later.txt", "not the older group");

    QZSandboxSDK::setAppGroupIdentifier("group.b.current");
    // c.zid.later also contains "zid" but sorts after a, so a is chosen.
    ASSERT_EQ(store.originGroupPath(), older()) << "the first group with \"zid\" that is not the current one";
    store.upGradeRYN();
    // A copy returns 2; only top-level entries that the current container lacks are copied, and
    // Library is skipped.
    EXPECT_EQ(QZSandboxSDK::backUpOldGroupVersion(), 2);
    EXPECT_EQ(peer::readFile(current() / "extra" / "nested" / "file.txt"), "older extra");
    EXPECT_EQ(peer::readFile(current() / "top.txt"), "current top") << "never overwritten";
    EXPECT_TRUE(fs::exists(current() / "group" / "dir" / "com.b"));
    // The group folder already exists in the current container, so nothing beneath it is merged.
    EXPECT_FALSE(fs::exists(current() / "group" / "dir" / "com.a")) << "the folder existed, so it was not copied";
    EXPECT_FALSE(fs::exists(current() / "Library"));
    EXPECT_FALSE(fs::exists(current() / "later.txt"));
    EXPECT_TRUE(QZFileManager::containsLibrary({"group", "Library"}));
    // The match is exact and case-sensitive.
    EXPECT_FALSE(QZFileManager::containsLibrary({"group", "library"}));
}

TEST_F(OlderGroupTest, CleanOutKeepsTheContainerRoot) {
    QZSandboxSDK::setProjectCID(std::string("project7"));
    fs::path container = groupContainer("group.b.current");
    // The project ID puts the group's content under a "project7" folder in the container.
    ASSERT_EQ(QZSandboxSDK::containerURLForCurrentGroup(), (container / "project7").string());
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.a"}}})"));
    // Writing a policy and asking for group info create folders, so the clean-out has content to
    // remove.
    ASSERT_TRUE(QZFileManager::shared().groupInfoPath());
    write(container / "loose.txt", "x");
    write(groupContainer("group.a.zid.old") / "keep.txt", "another group");

    // Everything inside the container is removed, the project folder included, while another
    // group's container and the documents folder stay.
    EXPECT_TRUE(QZSandboxSDK::removeContentsOfGroup());
    EXPECT_TRUE(fs::is_directory(container)) << "the container itself stays";
    EXPECT_TRUE(fs::is_empty(container)) << "the project folder went too";
    EXPECT_TRUE(fs::exists(groupContainer("group.a.zid.old") / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(foundation::sandbox::documents()));

    // The next operations make the folders they need again.
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.b"}}})"));
    // The policy write recreates the project folders it needs, down to the application's
    // config.json.
    EXPECT_TRUE(fs::exists(container / "project7" / "group" / "dir" / "com.b" / "config" / "config.json"));
    EXPECT_TRUE(QZFileManager::shared().groupInfoPath());
    // Asking for the group info path makes the info folder again.
    EXPECT_TRUE(fs::is_directory(container / "project7" / "group" / "info"));
}

TEST_F(VeskitTest, CleanOutWithoutProfileGroupIsRefused) {
    // Without a profile listing a group, there is no container to clean, so the call returns
    // false.
    EXPECT_FALSE(QZSandboxSDK::removeContentsOfGroup());
}

}  // namespace
}  // namespace veskit::test
