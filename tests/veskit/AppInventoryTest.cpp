// The managed-app list over the workspace and the group information records,
// the records' store and remove operations, configuration switches and the
// filter bundle list.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/security/Base64.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/ThisProgram.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZRuntime.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/filemanager/LockFile.h"
#include "veskit/lib/AppPrivateAPI/QZLMAppController.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

constexpr const char* kGroup = "group.test.inventory";

Value appInfo(const std::string& id, const std::string& version, bool hidden = false) {
    Value info = Value::dict({{"CFBundleIdentifier", id}, {"CFBundleShortVersionString", version},
                              {"CFBundleDisplayName", "Name of " + id}});
    if (hidden) info.set("SBAppTags", Value::array({"hidden"}));
    return info;
}

Value plugIn(const std::string& id) { return Value::dict({{"CFBundleIdentifier", id}}); }

Value record(const std::string& id, const std::string& version) {
    return Value::dict({{"CFBundleIdentifier", id},
                        {"CFBundleShortVersionString", version},
                        {"CFBundleDisplayName", "Record " + id},
                        {"CFBundleURLSchemes", Value::array({id + ".scheme"})},
                        {"Extra", "kept"}});
}

// A record in the container form that the list reads.
Value container(const Value& payload) { return NSMutableDictionaryqzwriteto::dictionaryDataWithObject(payload); }

std::vector<std::string> ids(const std::vector<std::shared_ptr<QZLMApp>>& apps) {
    std::vector<std::string> out;
    for (const auto& app : apps) out.push_back(app->bundleIdentifier().value_or("?"));
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class AppInventoryTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    fs::path info() const { return groupContainer(kGroup) / "group" / "info"; }
    sys::Workspace& workspace() { return sys::Workspace::defaultWorkspace(); }
    Value readRecord(const std::string& id) {
        return NSMutableDictionaryqzwriteto::objectWithContentOfPath(info() / (id + ".xml"));
    }
    Value readFlag(const std::string& id) {
        return NSStringqzwriteto::stringWithContentOfFile(info() / (id + "_need.json"));
    }

    // One device: managed, hidden, plain and plug-in-less applications, and
    // records of installed, uninstalled and plain-plist applications.
    void installDevice() {
        ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "3.1#qze2.0"), {plugIn("com.m.mail.share")}));
        ASSERT_TRUE(workspace().installApplication(appInfo("com.m.notes", "1.2#qze2.0")));
        ASSERT_TRUE(workspace().installApplication(appInfo("com.m.vpn", "1.0#qze2.0", true), {plugIn("com.m.vpn.tunnel")}));
        ASSERT_TRUE(workspace().installApplication(appInfo("com.plain.game", "5.0"), {plugIn("com.plain.game.widget")}));
        // A workspace entry without bundle identifier.
        ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / "com.broken" / "Info.plist",
                                                       *Value::dict({{"CFBundleName", "x"}}).toXmlPlist()));

        ASSERT_TRUE(QZAppUtil::storeWithInfo(container(record("com.m.mail", "3.1#qze2.0")), "com.m.mail", false));
        ASSERT_TRUE(QZAppUtil::storeWithInfo(container(record("com.m.notes", "1.2")), "com.m.notes", true));
        ASSERT_TRUE(QZAppUtil::storeWithInfo(container(record("com.gone", "1.0#qze2.0")), "com.gone", false));
        // Written plain: not in container form, so never listed.
        ASSERT_TRUE(QZAppUtil::storeWithInfo(record("com.plain.game", "5.0#qze1.0"), "com.plain.game", false));
        ASSERT_TRUE(foundation::files::writeFileAtomic(info() / "junk.txt", "not a record"));
    }
};

TEST_F(AppInventoryTest, ListBySystemVersion) {
    installDevice();
    struct Case {
        const char* version;
        std::vector<std::string> list;       // getAppList
        std::vector<std::string> installed;  // the controller's visible applications
        std::vector<std::string> forPlugin;  // getAppListForPlugin
    };
    const Case cases[] = {
        {"10", {"com.m.mail", "com.m.notes"}, {"com.m.mail", "com.m.notes", "com.plain.game"}, {"com.m.mail", "com.m.notes"}},
        {"10.3.3", {"com.m.mail", "com.m.notes"}, {"com.m.mail", "com.m.notes", "com.plain.game"}, {"com.m.mail", "com.m.notes"}},
        // From 11 on: the records of installed applications; the workspace
        // only shows applications that carry plug-ins.
        {"11.4", {"com.m.mail", "com.m.notes"}, {"com.m.mail", "com.plain.game"}, {"com.m.mail"}},
        {"13", {"com.m.mail", "com.m.notes"}, {"com.m.mail", "com.plain.game"}, {"com.m.mail"}},
    };
    for (const auto& c : cases) {
        ui::Device::current().setSystemVersion(c.version);
        EXPECT_EQ(sorted(ids(QZAppUtil::getAppList())), c.list) << c.version;
        EXPECT_EQ(ids(QZLMAppController::sharedInstance().installedApplications()), c.installed) << c.version;
        EXPECT_EQ(ids(QZAppUtil::getAppListForPlugin()), c.forPlugin) << c.version;
    }

    // Below 11 the entries are the workspace's; from 11 on the records'.
    ui::Device::current().setSystemVersion("10");
    auto workspaceMail = QZAppUtil::getAppList().at(0);
    EXPECT_EQ(workspaceMail->name(), "Name of com.m.mail");
    EXPECT_EQ(workspaceMail->shortVersionString(), "3.1");
    EXPECT_EQ(workspaceMail->qzeVersion(), "2.0");
    ui::Device::current().setSystemVersion("13");
    auto records = QZAppUtil::iOS11AllLocationFiles();
    ASSERT_EQ(records.size(), 2u);
    std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a->bundleIdentifier() < b->bundleIdentifier(); });
    EXPECT_EQ(records[0]->name(), "Record com.m.mail");
    EXPECT_EQ(records[0]->shortVersionString(), "3.1");
    EXPECT_EQ(records[0]->qzeVersion(), "2.0");
    EXPECT_EQ(records[0]->shemeArray(), (std::vector<std::string>{"com.m.mail.scheme"}));
    EXPECT_FALSE(records[0]->icon());
    EXPECT_EQ(records[1]->qzeVersion(), std::nullopt) << "listed from 11 on without an engine version";
    EXPECT_FALSE(QZAppUtil::isQZEApp(*records[1]));
    // Nothing was deleted: the uninstalled application's record stays.
    EXPECT_TRUE(fs::exists(info() / "com.gone.xml"));
    EXPECT_NE(logText().find("junk.txt"), std::string::npos);
}

TEST_F(AppInventoryTest, EngineTagSplits) {
    const struct {
        const char* version;
        std::optional<std::string> shortVersion, engine;            // over a proxy
        std::optional<std::string> recordShort, recordEngine;  // over a record
    } cases[] = {
        {"2.0#qze1.5", "2.0", "1.5", "2.0", "1.5"},
        {"#qze1.5", "", "1.5", std::nullopt, "1.5"},
        {"2.0", "2.0", std::nullopt, "2.0", std::nullopt},
        {"2.0#qze", "2.0", std::nullopt, "2.0", std::nullopt},
        {"2.0#qze1#qze9", "2.0", "1", "2.0", "1"},
        {"", "", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        sys::ApplicationProxy proxy;
        proxy.shortVersionString = c.version;
        auto app = QZLMApp::appWithPrivateProxy(proxy);
        EXPECT_EQ(app->shortVersionString(), c.shortVersion) << c.version;
        EXPECT_EQ(app->qzeVersion(), c.engine) << c.version;
        EXPECT_EQ(QZAppUtil::isQZEApp(*app), c.engine.has_value()) << c.version;
        QZiOSXILMApp fromRecord;
        fromRecord.setQzeVersion(c.version);
        EXPECT_EQ(fromRecord.shortVersionString(), c.recordShort) << c.version;
        EXPECT_EQ(fromRecord.qzeVersion(), c.recordEngine) << c.version;
    }
    QZiOSXILMApp empty;
    EXPECT_FALSE(empty.isHiddenApp());
    EXPECT_TRUE(empty.groupIdentifiers().empty());
    EXPECT_EQ(empty.staticDiskUsage(), 0);
    EXPECT_EQ(empty.teamID(), std::nullopt);
}

TEST_F(AppInventoryTest, IconsFromWorkspaceAndRecords) {
    auto png = ui::pngData(*ui::Image::withColor(ui::Color::rgb(0, 0, 1), {8, 8}));
    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "1#qze2"), {}, png));
    ui::Device::current().setSystemVersion("10");
    auto app = QZLMApp::appWithBundleIdentifier("com.m.mail");
    auto icon = app->icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2.0);
    ASSERT_TRUE(workspace().uninstallApplication("com.m.mail"));
    EXPECT_EQ(app->icon(), icon) << "kept after the first load";
    EXPECT_FALSE(QZLMApp::appWithBundleIdentifier("com.m.mail")->icon());

    // A record's icon data may carry line breaks; the application must be installed.
    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.notes", "1#qze2")));
    std::string base64 = security::base64::encode(png);
    base64.insert(10, "\n");
    Value payload = record("com.m.notes", "1#qze2");
    payload.set("CFBundleIconData", base64);
    ASSERT_TRUE(QZAppUtil::storeWithInfo(container(payload), "com.m.notes", false));
    auto records = QZAppUtil::iOS11AllLocationFiles();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0]->icon());
    EXPECT_EQ(records[0]->icon()->size().width, 8);
}

TEST_F(AppInventoryTest, StoreAndRemoveRecords) {
    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "1.0#qze1.0")));
    const Value payload = record("com.m.mail", "1.0#qze1.0");
    ASSERT_TRUE(QZAppUtil::storeWithInfo(container(payload), "com.m.mail", true));
    EXPECT_EQ(readRecord("com.m.mail"), payload);
    EXPECT_EQ(readFlag("com.m.mail"), Value("YES"));
    auto peerView = peer::readWithPlistutil(info() / "com.m.mail.xml");
    ASSERT_TRUE(peerView);
    EXPECT_EQ(peerView->type, "NSDictionary");
    EXPECT_NE(peerView->plain.find("\"CFBundleIdentifier\""), std::string::npos);
    EXPECT_TRUE(QZAppUtil::isExistWithBundleID("com.m.mail"));
    EXPECT_FALSE(QZAppUtil::isExistWithBundleID("com.gone"));

    // The version changes before "#qze", at every place it occurs; the record
    // stays in container form and so stays listed.
    ASSERT_TRUE(QZAppUtil::iOS11UpdateAppInfoForVersionWithBundleID("2.0", "com.m.mail"));
    EXPECT_EQ(readRecord("com.m.mail")["CFBundleShortVersionString"], Value("2.0#qze2.0"));
    EXPECT_EQ(readRecord("com.m.mail")["Extra"], Value("kept"));
    ASSERT_TRUE(QZAppUtil::iOS11UpdateAppInfoForVersionBundleID("2.1", "com.m.mail"));
    EXPECT_EQ(readRecord("com.m.mail")["CFBundleShortVersionString"], Value("2.1#qze2.1"));
    ui::Device::current().setSystemVersion("13");
    EXPECT_EQ(ids(QZAppUtil::getAppList()), (std::vector<std::string>{"com.m.mail"}));
    EXPECT_FALSE(QZAppUtil::iOS11UpdateAppInfoForVersionWithBundleID("3", "com.none"));
    ASSERT_TRUE(QZAppUtil::storeWithInfo(container(record("com.untagged", "1.0")), "com.untagged", false));
    EXPECT_FALSE(QZAppUtil::iOS11UpdateAppInfoForVersionBundleID("3", "com.untagged"));
    EXPECT_EQ(readRecord("com.untagged")["CFBundleShortVersionString"], Value("1.0"));

    ASSERT_TRUE(QZAppUtil::removeInfoWithBundleID("com.m.mail", false));
    EXPECT_FALSE(fs::exists(info() / "com.m.mail.xml"));
    EXPECT_EQ(readFlag("com.m.mail"), Value("NO"));
    // Nothing to remove: the flag is still written, the answer is false.
    EXPECT_FALSE(QZAppUtil::removeInfoWithBundleID("com.m.mail", true));
    EXPECT_EQ(readFlag("com.m.mail"), Value("YES"));
    EXPECT_TRUE(QZAppUtil::getAppList().empty());
}

// A record handed again as it is stored, or removed again, leaves the folder
// untouched: no rewrite, no lock file. What another writer changed in
// between is written back.
TEST_F(AppInventoryTest, StoringWhatTheRecordHoldsWritesNothingUntilAnotherWriterChangesIt) {
    const Value stored = container(record("com.m.mail", "1.0#qze1.0"));
    const auto folder = [&] {
        std::map<std::string, foundation::files::FileIdentity> files;
        for (const auto& entry : fs::directory_iterator(info()))
            files[entry.path().filename().string()] = *foundation::files::regularFileIdentity(entry.path());
        return std::pair(files, fs::last_write_time(info()));
    };
    ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.m.mail", true));
    ASSERT_FALSE(QZAppUtil::removeInfoWithBundleID("com.gone", true));
    const auto written = folder();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QZAppUtil::storeWithInfo(container(record("com.m.mail", "1.0#qze1.0")), "com.m.mail", true));
        EXPECT_FALSE(QZAppUtil::removeInfoWithBundleID("com.gone", true));
    }
    EXPECT_EQ(folder(), written);

    // Changed by others: the record, then the flag; each store writes its own again.
    ASSERT_TRUE(QZAppUtil::iOS11UpdateAppInfoForVersionBundleID("2.0", "com.m.mail"));
    ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.m.mail", true));
    EXPECT_EQ(readRecord("com.m.mail"), record("com.m.mail", "1.0#qze1.0"));
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(info() / "com.m.mail_need.json", "NO"));
    ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.m.mail", true));
    EXPECT_EQ(readFlag("com.m.mail"), Value("YES"));
    ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.gone", true));
    EXPECT_TRUE(QZAppUtil::removeInfoWithBundleID("com.gone", true));
    EXPECT_FALSE(fs::exists(info() / "com.gone.xml"));
    // Another flag asked for is a change too.
    ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.m.mail", false));
    EXPECT_EQ(readFlag("com.m.mail"), Value("NO"));
}

// Whatever another writer does to a stored record's files or to their
// folder, the next store finds and writes back.
TEST_F(AppInventoryTest, AStoreWritesBackWhateverAnotherWriterDidToItsFilesOrFolder) {
    const Value stored = container(record("com.m.mail", "1.0#qze1.0"));
    const fs::path xml = info() / "com.m.mail.xml", flag = info() / "com.m.mail_need.json";
    const auto replaceFolder = [&](bool keepOld) {
        if (keepOld) fs::rename(info(), info().string() + ".old");
        else fs::remove_all(info());
        fs::create_directories(info());
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"record removed", [&] { fs::remove(xml); }},
        {"flag removed", [&] { fs::remove(flag); }},
        {"record replaced by a rename",
         [&] {
             ASSERT_TRUE(foundation::files::writeFileAtomic(info() / "other.tmp", std::string("other")));
             fs::rename(info() / "other.tmp", xml);
         }},
        {"flag written in place", [&] { ASSERT_TRUE(NSStringqzwriteto::writeToFile(flag, "NO")); }},
        {"folder removed and made again", [&] { replaceFolder(false); }},
        {"folder moved away, another in its place", [&] { replaceFolder(true); }},
    };
    for (const auto& [what, change] : changes) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.m.mail", true)) << what;
        change();
        ASSERT_TRUE(QZAppUtil::storeWithInfo(stored, "com.m.mail", true)) << what;
        EXPECT_EQ(readRecord("com.m.mail"), record("com.m.mail", "1.0#qze1.0")) << what;
        EXPECT_EQ(readFlag("com.m.mail"), Value("YES")) << what;
    }
}

// Another process that links the framework and changes the files of a record
// this process stored: started as this test program afresh, with the change
// and the sandbox root in its environment.
constexpr const char* kWriterVariable = "VESKIT_RECORD_WRITER";
constexpr const char* kStoredVersion = "1.0#qze1.0";
constexpr const char* kOtherVersion = "2.0#qze1.0";  // a record B of the same size as A
// Rounds of the race, each on an application of its own. A round costs tens
// of milliseconds of stores and syncs, so the suite runs a few dozen;
// --gtest_repeat samples more.
constexpr int kRaceRounds = 50;

enum class OtherWrite {
    InPlaceSameSize,
    ByRename,
    Deleted,
    FlagRewritten,
    ModifiedTimeSetBack,  // in place, then the modified time set back as "touch -r" does
    ThroughHardLink,      // a link made in another folder, written through
    ThroughHeldMapping,   // written through a shared mapping held until this process stored again
    RacingStores,         // the framework's own store of B, racing this process's stores of A
};

// Marks passed between the processes: files in the shared sandbox root.
fs::path mark(const fs::path& root, const std::string& name) { return root / ("writer." + name); }
void setMark(const fs::path& root, const std::string& name) { std::ofstream(mark(root, name)) << name; }
bool waitForMark(const fs::path& root, const std::string& name) {
    for (int i = 0; i < 60000; ++i) {
        if (fs::exists(mark(root, name))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The bytes of the record file of `payload` as the framework writes it.
std::string recordFileBytes(const fs::path& scratch, const Value& payload) {
    EXPECT_TRUE(NSMutableDictionaryqzwriteto::writeToFileWithDictionary(scratch, container(payload)));
    return peer::readFile(scratch);
}

// Writes `bytes` over the start of the file at `path`, in place.
void writeInPlace(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The application whose record the other process changes: one per change,
// and per round of the race, so that each starts afresh.
std::string appOf(OtherWrite change, int round = 0) {
    return "com.row" + std::to_string(static_cast<int>(change)) + "." + std::to_string(round);
}

// The other process: makes its change to the files of its change's
// application, sets the mark "changed", and holds what it holds (a mapping)
// until the mark "release". Skipped when not started by the tests below.
TEST_F(AppInventoryTest, AnotherProcessChangesTheFilesOfAStoredRecord) {
    const char* job = std::getenv(kWriterVariable);
    if (!job || !*job) GTEST_SKIP() << "a process that the tests of another process's changes start";
    const auto change = static_cast<OtherWrite>(job[0] - '0');
    const fs::path shared = job + 1;
    foundation::sandbox::setRoot(shared);
    foundation::SharedInstances::resetAll();
    QZFileManager::shared().setAppGroupIdentifier(kGroup);
    setLockWaiter([](std::chrono::seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    const auto folder = QZFileManager::shared().groupInfoPath();
    ASSERT_TRUE(folder);
    if (change == OtherWrite::RacingStores) {
        for (int round = 0; round < kRaceRounds; ++round) {
            const std::string n = std::to_string(round), app = appOf(change, round);
            const Value other = container(record(app, kOtherVersion));
            ASSERT_TRUE(waitForMark(shared, "go." + n));
            do {
                (void)QZAppUtil::storeWithInfo(other, app, false);
            } while (!fs::exists(mark(shared, "stop." + n)));
            setMark(shared, "stopped." + n);
        }
        return;
    }
    const std::string app = appOf(change);
    const fs::path xml = *folder / (app + ".xml"), flag = *folder / (app + "_need.json");
    const std::string bytes = recordFileBytes(shared / "other.xml", record(app, kOtherVersion));
    ASSERT_EQ(bytes.size(), fs::file_size(xml)) << "B is the size of A";
    void* mapping = nullptr;
    switch (change) {
        case OtherWrite::InPlaceSameSize: writeInPlace(xml, bytes); break;
        case OtherWrite::ByRename: fs::rename(shared / "other.xml", xml); break;
        case OtherWrite::Deleted: fs::remove(xml); break;
        case OtherWrite::FlagRewritten: ASSERT_TRUE(NSStringqzwriteto::writeToFile(flag, "NO")); break;
        case OtherWrite::ModifiedTimeSetBack: {
            struct stat before {};
            ASSERT_EQ(::lstat(xml.c_str(), &before), 0);
            writeInPlace(xml, bytes);
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, xml.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
            break;
        }
        case OtherWrite::ThroughHardLink:
            fs::create_directories(shared / "elsewhere");
            fs::create_hard_link(xml, shared / "elsewhere" / "link");
            writeInPlace(shared / "elsewhere" / "link", bytes);
            break;
        case OtherWrite::ThroughHeldMapping: {
            const int fd = ::open(xml.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            mapping = ::mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ::close(fd);
            ASSERT_NE(mapping, MAP_FAILED);
            std::memcpy(mapping, bytes.data(), bytes.size());
            break;
        }
        case OtherWrite::RacingStores: break;
    }
    setMark(shared, "changed");
    ASSERT_TRUE(waitForMark(shared, "release"));
    if (mapping) ::munmap(mapping, bytes.size());
}

class OtherProcessTest : public AppInventoryTest {
protected:
    // Stores the record A of `change`'s application.
    bool store(OtherWrite change, int round = 0) {
        const std::string app = appOf(change, round);
        return QZAppUtil::storeWithInfo(container(record(app, kStoredVersion)), app, true);
    }
    pid_t startWriter(OtherWrite change) {
        return ::test::startThisProgram(kWriterVariable, std::to_string(static_cast<int>(change)) + root().string(),
                                        {"--gtest_filter=AppInventoryTest.AnotherProcessChangesTheFilesOfAStoredRecord",
                                         "--gtest_brief=1"});
    }
    // Both files hold what this process stored.
    bool holdsStored(OtherWrite change, int round = 0) {
        const std::string app = appOf(change, round);
        return readRecord(app) == record(app, kStoredVersion) && readFlag(app) == Value("YES");
    }
};

// Whatever another process did to the files of a record this process stored
// (and stored again, finding them as it left them), the next store of the
// same record writes it back: both files hold it afterwards.
TEST_F(OtherProcessTest, AnotherProcesssChangeIsWrittenBackByTheNextStore) {
    const struct {
        const char* what;
        OtherWrite change;
    } cases[] = {
        {"rewritten in place with the same size", OtherWrite::InPlaceSameSize},
        {"replaced by a rename", OtherWrite::ByRename},
        {"deleted", OtherWrite::Deleted},
        {"the flag rewritten", OtherWrite::FlagRewritten},
        {"rewritten in place, the modified time set back", OtherWrite::ModifiedTimeSetBack},
        {"written through a hard link in another folder", OtherWrite::ThroughHardLink},
        {"written through a shared mapping still held", OtherWrite::ThroughHeldMapping},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(store(c.change)) << c.what;
        ASSERT_TRUE(holdsStored(c.change)) << c.what;
        const pid_t writer = startWriter(c.change);
        ASSERT_GT(writer, 0);
        ASSERT_TRUE(waitForMark(root(), "changed")) << c.what;
        EXPECT_FALSE(holdsStored(c.change)) << c.what << ": changed by the other process";
        EXPECT_TRUE(store(c.change)) << c.what;
        EXPECT_TRUE(holdsStored(c.change)) << c.what;
        setMark(root(), "release");
        EXPECT_EQ(::test::exitStatusOf(writer), 0) << c.what;
        fs::remove(mark(root(), "changed"));
        fs::remove(mark(root(), "release"));
        fs::remove_all(root() / "elsewhere");
    }
}

// Another process stores another record B of the same application through
// the framework while this process stores A; once it stopped, this process's
// next store of A leaves both files holding A, in every round.
TEST_F(OtherProcessTest, AStoreRacingAnotherProcesssStoresLeavesItsOwnRecord) {
    setLockWaiter([](std::chrono::seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    const pid_t writer = startWriter(OtherWrite::RacingStores);
    ASSERT_GT(writer, 0);
    int stale = 0;
    for (int round = 0; round < kRaceRounds; ++round) {
        const std::string n = std::to_string(round);
        setMark(root(), "go." + n);
        for (int i = 0; i < 10; ++i) (void)store(OtherWrite::RacingStores, round);
        setMark(root(), "stop." + n);
        ASSERT_TRUE(waitForMark(root(), "stopped." + n));
        EXPECT_TRUE(store(OtherWrite::RacingStores, round)) << "round " << round;
        if (!holdsStored(OtherWrite::RacingStores, round)) ++stale;
    }
    EXPECT_EQ(::test::exitStatusOf(writer), 0);
    EXPECT_EQ(stale, 0) << "rounds of " << kRaceRounds << " that left another process's record";
}

// The application stores records on a global queue while others read the
// list: a reader sees whole records or none.
TEST_F(AppInventoryTest, ListReadWhileRecordsAreWritten) {
    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "1#qze1")));
    ui::Device::current().setSystemVersion("13");
    std::thread writer([] {
        for (int i = 0; i < 40; ++i) {
            (void)QZAppUtil::storeWithInfo(container(record("com.m.mail", std::to_string(i) + "#qze1")), "com.m.mail",
                                           i % 2 == 0);
            if (i % 5 == 4) (void)QZAppUtil::removeInfoWithBundleID("com.m.mail", false);
        }
    });
    for (int i = 0; i < 40; ++i) {
        for (const auto& app : QZAppUtil::getAppList()) {
            EXPECT_EQ(app->name(), "Record com.m.mail");
            EXPECT_EQ(app->qzeVersion(), "1");
        }
    }
    writer.join();
}

TEST_F(AppInventoryTest, TimestampedWritesRefuseStaleStamps) {
    ASSERT_TRUE(QZAppUtil::storeWithInfo(container(record("com.a", "1#qze1")), "com.a", true, 100));
    EXPECT_EQ(readRecord("com.a")["CFBundleDisplayName"], Value("Record com.a"));
    EXPECT_EQ(readFlag("com.a"), Value("YES"));
    // The stamp goes to the flag only: a stale one refuses the flag, the record is still written.
    EXPECT_FALSE(QZAppUtil::storeWithInfo(container(record("com.a", "2#qze1")), "com.a", false, 50));
    EXPECT_EQ(readRecord("com.a")["CFBundleShortVersionString"], Value("2#qze1"));
    EXPECT_EQ(readFlag("com.a"), Value("YES"));
    EXPECT_TRUE(QZAppUtil::removeInfoWithBundleID("com.a", false, 200));
    EXPECT_EQ(readFlag("com.a"), Value("NO"));
    EXPECT_FALSE(QZAppUtil::removeInfoWithBundleID("com.a", true, 300));
    EXPECT_EQ(readFlag("com.a"), Value("YES"));
}

TEST_F(AppInventoryTest, BadInputIsRefusedWithALogLine) {
    const fs::path outside = groupContainer(kGroup) / "group" / "escaped.xml";
    for (const char* bad : {"", ".", "..", "../escaped", "a/b", "a\\b"}) {
        EXPECT_FALSE(QZAppUtil::storeWithInfo(container(record("x", "1#qze1")), bad, false)) << bad;
        EXPECT_FALSE(QZAppUtil::storeWithInfo(container(record("x", "1#qze1")), bad, false, 1)) << bad;
        EXPECT_FALSE(QZAppUtil::removeInfoWithBundleID(bad, false)) << bad;
        EXPECT_FALSE(QZAppUtil::iOS11UpdateAppInfoForVersionWithBundleID("2", bad)) << bad;
        EXPECT_FALSE(QZAppUtil::isExistWithBundleID(bad)) << bad;
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(groupContainer(kGroup) / "group" / "escaped_need.json"));
    EXPECT_NE(logText().find("not one path component"), std::string::npos);

    // A record that is not a dictionary: not written, the flag still is.
    EXPECT_FALSE(QZAppUtil::storeWithInfo(Value("text"), "com.a", true));
    EXPECT_FALSE(fs::exists(info() / "com.a.xml"));
    EXPECT_EQ(readFlag("com.a"), Value("YES"));
    EXPECT_NE(logText().find("not a dictionary"), std::string::npos);

    // A record naming an unsafe identifier never counts as installed.
    ASSERT_TRUE(workspace().installApplication(appInfo("com.a", "1#qze1")));
    ASSERT_TRUE(QZAppUtil::storeWithInfo(container(record("../com.a", "1#qze1")), "com.a", false));
    ui::Device::current().setSystemVersion("12");
    EXPECT_TRUE(QZAppUtil::getAppList().empty());
}

// The application reaches the container builder by name, hands the built
// record to the store, and the list shows the application; a record handed
// over as it is lands as a plain property list that the list never reads.
TEST_F(AppInventoryTest, RecordBuiltByNameIsStoredCipheredAndListed) {
    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "2.0#qze1.5")));
    ui::Device::current().setSystemVersion("13");
    const Value plain = record("com.m.mail", "2.0#qze1.5");

    ASSERT_TRUE(QZAppUtil::storeWithInfo(plain, "com.m.mail", true));
    EXPECT_EQ(peer::readFile(info() / "com.m.mail.xml").find("<key>data</key>"), std::string::npos);
    EXPECT_TRUE(QZAppUtil::getAppList().empty()) << "a plain record is never listed";

    auto build = QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
    ASSERT_TRUE(build);
    EXPECT_TRUE(QZRuntime::respondsToSelector("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:"));
    ASSERT_TRUE(QZAppUtil::storeWithInfo(build(plain), "com.m.mail", true));

    // An outside reader deciphers the file and finds the record as JSON.
    auto outside = peer::readWithPlistutil(info() / "com.m.mail.xml");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->type, "NSDictionary");
    ASSERT_FALSE(outside->plain.empty());
    const unsigned char last = static_cast<unsigned char>(outside->plain.back());
    const std::size_t padding = last == '0' ? 16 : last;
    ASSERT_LE(padding, outside->plain.size());
    auto json = Value::fromJson(outside->plain.substr(0, outside->plain.size() - padding));
    ASSERT_TRUE(json) << outside->plain;
    EXPECT_EQ(*json, plain);
    auto read = QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
    ASSERT_TRUE(read);
    EXPECT_EQ(read(Value((info() / "com.m.mail.xml").string())), plain);

    auto list = QZAppUtil::getAppList();
    ASSERT_EQ(ids(list), (std::vector<std::string>{"com.m.mail"}));
    EXPECT_EQ(list[0]->name(), "Record com.m.mail");
    EXPECT_EQ(list[0]->shortVersionString(), "2.0");
    EXPECT_EQ(list[0]->qzeVersion(), "1.5");
    EXPECT_EQ(list[0]->shemeArray(), (std::vector<std::string>{"com.m.mail.scheme"}));
    EXPECT_EQ(readFlag("com.m.mail"), Value("YES"));

    // Only dictionaries and strings are built into a container.
    EXPECT_TRUE(build(Value::array({1})).isNothing());
    EXPECT_TRUE(build(Value(7)).isNothing());
    EXPECT_TRUE(build(Value()).isNothing());
}

// The container carries its record as JSON, which holds no date and no bytes:
// such a record is not built (with a log line), the store refuses it, and the
// record stored before stays whole and listed.
TEST_F(AppInventoryTest, RecordWithDateOrDataIsRefusedAndTheOldOneStays) {
    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "2.0#qze1.5")));
    ui::Device::current().setSystemVersion("13");
    auto build = QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "dictionaryDataWithObject:");
    ASSERT_TRUE(build);
    ASSERT_TRUE(QZAppUtil::storeWithInfo(build(record("com.m.mail", "2.0#qze1.5")), "com.m.mail", false));
    const std::string before = peer::readFile(info() / "com.m.mail.xml");

    const Value date(foundation::Date{700000000.0});
    const Value blob(foundation::Data{0x00, 0xff, 0x10});
    const struct {
        const char* what;
        Value extra;  // entries added to the record
    } cases[] = {
        {"a date and data", Value::dict({{"CFBundleInstallDate", date}, {"CFBundleIconBytes", blob}})},
        {"a date", Value::dict({{"CFBundleInstallDate", date}})},
        {"data in a list", Value::dict({{"CFBundleURLSchemes", Value::array({"mail", blob})}})},
        {"a date in a dictionary", Value::dict({{"Extra", Value::dict({{"when", date}})}})},
    };
    for (const auto& c : cases) {
        Value bad = record("com.m.mail", "3.0#qze1.5");
        for (const auto& [key, value] : *c.extra.asDict()) bad.set(key, value);
        const Value built = build(bad);
        EXPECT_TRUE(built.isNothing()) << c.what;
        EXPECT_FALSE(QZAppUtil::storeWithInfo(built, "com.m.mail", true)) << c.what;
        EXPECT_EQ(peer::readFile(info() / "com.m.mail.xml"), before) << c.what;
        auto list = QZAppUtil::getAppList();
        ASSERT_EQ(ids(list), (std::vector<std::string>{"com.m.mail"})) << c.what;
        EXPECT_EQ(list[0]->shortVersionString(), "2.0") << c.what;
    }
    EXPECT_NE(logText().find("JSON cannot carry"), std::string::npos);
    EXPECT_NE(logText().find("not a dictionary"), std::string::npos);
}

TEST_F(AppInventoryTest, ConfigurationSwitches) {
    const struct {
        const char* label;
        std::optional<std::string> config;
        bool chat, vpn;
    } cases[] = {
        {"chat on, vpn off", R"({"content":{"permission":{"config":{"dbim":2},"vpn":{"ctl":1}}}})", true, false},
        {"switches as text", R"({"content":{"permission":{"config":{"dbim":"2"},"vpn":{"ctl":"2"}}}})", true, true},
        {"missing sections", R"({"content":{}})", false, false},
        {"not JSON", "not json {", false, false},
        {"no configuration", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        const std::string app = std::string("com.cfg") + std::to_string(&c - cases);
        if (c.config) {
            ASSERT_TRUE(QZFileManager::shared().saveConfig(*c.config, app)) << c.label;
        }
        QZAppConfig config = QZAppUtil::getAppConfig(app);
        EXPECT_EQ(config.isChatEnable(), c.chat) << c.label;
        EXPECT_EQ(config.isVpnEnable(), c.vpn) << c.label;
    }
    EXPECT_EQ(QZAppUtil::configValueWithKeyPath("a.b", R"({"a":{"b":[1,2]}})"), Value::array({1, 2}));
    EXPECT_EQ(QZAppUtil::configValueWithKeyPath("a.c", R"({"a":{"b":1}})"), Value());
    EXPECT_EQ(QZAppUtil::configValueWithKeyPath("a", "3"), Value());
    EXPECT_EQ(QZAppUtil::configValueWithKeyPath("a", "{\"a\":null}"), Value::null());
}

TEST_F(AppInventoryTest, FilterListAndStartApp) {
    EXPECT_EQ(QZAppUtil::filterBundleIdentifieres(),
              (std::vector<std::string>{"com.tavrix.zid.ios", "com.tavrix.DODUVIrud"}));
    QZAppUtil::setFilterBundleIdentifiers(std::vector<std::string>{"com.x"});
    QZAppUtil::setFilterBundleIdentifiers(std::vector<std::string>{"com.x"});
    QZAppUtil::setFilterBundleIdentifiers(std::nullopt);
    EXPECT_EQ(QZAppUtil::filterBundleIdentifieres(),
              (std::vector<std::string>{"com.tavrix.zid.ios", "com.tavrix.DODUVIrud", "com.x", "com.x"}));

    ASSERT_TRUE(workspace().installApplication(appInfo("com.m.mail", "1#qze1")));
    QZAppUtil::startApp("com.m.mail");
    QZAppUtil::startApp("com.missing");
    EXPECT_EQ(workspace().openedApplications(), (std::vector<std::string>{"com.m.mail"}));
}

class AppUtilTeamTest : public VeskitTest {};

TEST_F(AppUtilTeamTest, TeamOfTheEmbeddedProfile) {
    writeProfile({kGroup}, "TEAMX12345");
    EXPECT_EQ(QZAppUtil::teamID(), "TEAMX12345");
}

}  // namespace
}  // namespace veskit::test
