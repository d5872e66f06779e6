// Writes of the framework that fail at one step (create, write, sync or the
// rename into place, injected through the file seam): each leaves the old file
// whole, reports the failure, and stores no mark of work that did not happen.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Files.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZConfigUtil.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/QZWallClock.h"
#include "veskit/QZWriteHelper.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/filemanager/CipherUtil/QZCryptUtil.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using files::FileOp;
using foundation::Value;
using Box = NSMutableDictionaryqzwriteto;

constexpr const char* kGroup = "group.failing.test";
constexpr FileOp kSteps[] = {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Rename};
// The steps before a file is moved into place. Inside an operation that syncs
// once at its end (a policy or records update) a failed sync comes after the
// rename: the crash table below covers it.
constexpr FileOp kStepsBeforeRename[] = {FileOp::Create, FileOp::Write, FileOp::Rename};

// Arms `op` to fail on the writing of `target`: its temporary files for
// create, write and sync (not the lock file beside it), the target itself for
// the rename into place.
void failWriteOf(FileOp op, const fs::path& target) {
    if (op == FileOp::Rename) {
        files::testing::failNext(op, [target](const fs::path& p) { return p == target; });
        return;
    }
    std::string prefix = target.string();
    files::testing::failNext(op, [prefix](const fs::path& p) {
        std::string s = p.string();
        return s.rfind(prefix, 0) == 0 && p.extension() != ".lock";
    });
}

class FailedWriteTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        writeProfile({kGroup});
        QZSandboxSDK::setAppGroupIdentifier(kGroup);
    }
    fs::path app(const std::string& id) { return groupContainer(kGroup) / "group" / "dir" / id; }
    fs::path policyOf(const std::string& id) { return app(id) / "policy" / "policy.json"; }
    fs::path configOf(const std::string& id) { return app(id) / "config" / "config.json"; }
    fs::path stampOf(const std::string& id) { return app(id) / "config" / "last_update_time_stamp"; }
    // Entries of a folder other than the expected ones: temporary or lock files left behind.
    std::vector<std::string> leftovers(const fs::path& folder, const std::vector<std::string>& expected) {
        std::vector<std::string> extra;
        for (const auto& name : files::listDirectory(folder))
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
        return extra;
    }
    void expectFired(FileOp op) { EXPECT_EQ(files::testing::pendingFaults(), 0u) << files::testing::opName(op) << " was never reached"; }
};

TEST_F(FailedWriteTest, CipheredContainerKeepsTheOldContent) {
    const fs::path target = root() / "box" / "record.xml";
    const struct {
        const char* writer;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"locked string write", [&](const std::string& s) { return NSStringqzwriteto::writeToFile(target, s); }},
        {"locked dictionary write",
         [&](const std::string& s) {
             return Box::writeToFileWithDictionary(target, Box::dictionaryDataWithObject(Value::dict({{"v", s}})));
         }},
        {"temporary-file write",
         [&](const std::string& s) { return Box::writeToFileDictionary(target, Box::dictionaryDataWithObject(Value(s))); }},
        {"stamped write", [&, stamp = std::int64_t{100}](const std::string& s) mutable {
             return NSStringqzwriteto::writeToFile(target, s, ++stamp);  // always newer than the stored one
         }},
    };
    for (const auto& w : writers) {
        for (FileOp op : kSteps) {
            (void)files::removeAll(target.parent_path());
            ASSERT_TRUE(files::createDirectories(target.parent_path()));
            ASSERT_TRUE(w.write("old")) << w.writer;
            Value before = Box::objectWithContentOfPath(target);
            std::string bytes = peer::readFile(target);
            failWriteOf(op, target);
            EXPECT_FALSE(w.write("new")) << w.writer << ", " << files::testing::opName(op);
            expectFired(op);
            EXPECT_EQ(Box::objectWithContentOfPath(target), before) << w.writer << ", " << files::testing::opName(op);
            EXPECT_EQ(peer::readFile(target), bytes) << w.writer << ", " << files::testing::opName(op);
            EXPECT_EQ(leftovers(target.parent_path(), {"record.xml"}), std::vector<std::string>{})
                << w.writer << ", " << files::testing::opName(op);
        }
    }
    // The independent reader sees the same old container.
    auto peerView = peer::readWithPlistutil(target);
    ASSERT_TRUE(peerView);
    EXPECT_EQ(peerView->type, "NSString");
    EXPECT_EQ(peerView->plain.substr(0, 3), "old");
}

TEST_F(FailedWriteTest, PolicyUpdateOfOneApplicationKeepsItsFilesAndStamp) {
    const std::string v1 = R"({"content":{"app":{"pkg":"com.a"}},"v":1})";
    const std::string v2 = R"({"content":{"app":{"pkg":"com.a"}},"v":2})";
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(v1));
    for (const fs::path& file : {policyOf("com.a"), configOf("com.a")}) {
        for (FileOp op : kStepsBeforeRename) {
            std::string policy = peer::readFile(policyOf("com.a"));
            std::string config = peer::readFile(configOf("com.a"));
            std::string stamp = peer::readFile(stampOf("com.a"));
            advance(std::chrono::seconds(7));
            failWriteOf(op, file);
            EXPECT_FALSE(QZSandboxSDK::updatePolicy(v2)) << file.filename() << ", " << files::testing::opName(op);
            expectFired(op);
            EXPECT_EQ(Box::objectWithContentOfPath(file), Value(v1)) << file.filename() << ", " << files::testing::opName(op);
            EXPECT_EQ(peer::readFile(configOf("com.a")), config) << file.filename() << ", " << files::testing::opName(op);
            EXPECT_EQ(peer::readFile(stampOf("com.a")), stamp) << "no stamp for a failed update";
            if (file == configOf("com.a")) {
                // The policy went in before the configuration failed; put v1 back for the next round.
                EXPECT_EQ(Box::objectWithContentOfPath(policyOf("com.a")), Value(v2));
                ASSERT_TRUE(NSStringqzwriteto::writeToURL(policyOf("com.a"), v1));
            } else {
                EXPECT_EQ(peer::readFile(policyOf("com.a")), policy);
            }
            for (const char* folder : {"policy", "config"})
                EXPECT_EQ(leftovers(app("com.a") / folder, {"policy.json", "config.json", "last_update_time_stamp"}),
                          std::vector<std::string>{})
                    << folder << ", " << files::testing::opName(op);
        }
    }
}

TEST_F(FailedWriteTest, PolicyUpdateOfSeveralApplicationsKeepsTheFailedOneWhole) {
    const char* ids[] = {"com.a", "com.b", "com.c"};
    const std::string v1 = R"({"content":{"app":[{"pkg":"com.a"},{"pkg":"com.b"},{"pkg":"com.c"}]},"v":1})";
    const std::string v2 = R"({"content":{"app":[{"pkg":"com.a"},{"pkg":"com.b"},{"pkg":"com.c"}]},"v":2})";
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(v1));
    std::string stampB = peer::readFile(stampOf("com.b"));
    advance(std::chrono::seconds(9));

    failWriteOf(FileOp::Rename, policyOf("com.b"));
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(v2)) << "the others were refreshed";
    expectFired(FileOp::Rename);
    for (const char* id : ids) {
        bool failed = std::string(id) == "com.b";
        EXPECT_EQ(Box::objectWithContentOfPath(policyOf(id)), Value(failed ? v1 : v2)) << id;
        EXPECT_EQ(Box::objectWithContentOfPath(configOf(id)), Value(failed ? v1 : v2)) << id;
        EXPECT_EQ(peer::readFile(stampOf(id)) == stampB, failed) << id;
    }

    // Every application failing: the update reports failure.
    for (const char* id : ids) failWriteOf(FileOp::Write, policyOf(id));
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(R"({"content":{"app":[{"pkg":"com.a"},{"pkg":"com.b"},{"pkg":"com.c"}]},"v":3})"));
    EXPECT_EQ(files::testing::pendingFaults(), 0u);
    for (const char* id : ids)
        EXPECT_EQ(Box::objectWithContentOfPath(policyOf(id)), Value(std::string(id) == "com.b" ? v1 : v2)) << id;
}

TEST_F(FailedWriteTest, StampedPolicyUpdateStoresNoStampForAFailedWrite) {
    const std::string policy = R"({"content":{"app":{"pkg":"com.a"}}})";
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(policy, 10));
    failWriteOf(FileOp::Rename, policyOf("com.a"));
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(policy, 11));
    expectFired(FileOp::Rename);
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(policy, 11)) << "the failed write stored no newer stamp";
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(policy, 11));
}

// The payload of a container file as an outside reader gets it: the "data" of
// the XML property list, Base64, deciphered by OpenSSL, the padding cut by the
// format's rule. A plain file (a timestamp) is its bytes. Nothing when the
// file is missing or no readable container.
std::optional<std::string> independentPayload(const fs::path& path, bool plain) {
    if (!fs::exists(path)) return std::nullopt;
    std::string bytes = peer::readFile(path);
    if (plain) return bytes;
    std::size_t key = bytes.find("<key>data</key>");
    std::size_t open = bytes.find("<data>", key);
    std::size_t close = bytes.find("</data>", open);
    if (key == std::string::npos || open == std::string::npos || close == std::string::npos) return std::nullopt;
    auto padded = peer::opensslDecrypt(peer::base64Decode(bytes.substr(open + 6, close - open - 6)));
    if (!padded || padded->empty()) return std::nullopt;
    unsigned char last = static_cast<unsigned char>(padded->back());
    std::size_t cut = last == '0' ? 16 : (last >= 1 && last <= 15) ? last : padded->size() + 1;
    if (cut > padded->size()) return std::nullopt;
    return padded->substr(0, padded->size() - cut);
}

// Each write of a policy update (policy, configuration, timestamp) and of a
// records update (record, flag), plain and stamped, made to fail at each step:
// before the rename (create, write, the rename itself) and in the syncs that
// the update makes once at its end (the file's data, its folder). Every file
// reads old whole or new whole, through the framework's reader and through an
// outside one; the failed file is old when the failure came before its rename
// and new when only its sync failed; nothing is left beside the files; and the
// update answers failure. A failed timestamp write alone leaves the old
// timestamp and is ignored by the update, which answers YES as before.
TEST_F(FailedWriteTest, CrashTableEveryWriteOfAnUpdateLeavesEachFileOldOrNewWhole) {
    auto doc = [](int v) { return R"({"content":{"app":{"pkg":"com.a"}},"v":)" + std::to_string(v) + "}"; };
    auto info = [](int v) {
        return Value::dict({{"CFBundleIdentifier", "com.a"}, {"CFBundleShortVersionString", std::to_string(v) + ".0#qze1"}});
    };
    const fs::path infoDir = groupContainer(kGroup) / "group" / "info";
    struct File {
        const char* label;
        fs::path path;
        int folderSync;                     // which sync of its folder, within one update, is this file's
        std::function<Value(int)> content;  // what it holds after version 1 or 2; nothing for a plain timestamp
    };
    auto text = [](std::function<std::string(int)> f) { return [f](int v) { return Value(f(v)); }; };
    auto flag = [](int v) { return Value(v == 2 ? "YES" : "NO"); };
    const std::vector<File> policyFiles = {
        {"policy", policyOf("com.a"), 1, text(doc)}, {"configuration", configOf("com.a"), 1, text(doc)},
        {"timestamp", stampOf("com.a"), 2, {}}};
    const std::vector<File> stampedPolicyFiles = {
        {"policy", policyOf("com.a"), 1, text(doc)}, {"configuration", configOf("com.a"), 1, text(doc)},
        {"timestamp", stampOf("com.a"), 3, {}}};
    const std::vector<File> recordFiles = {{"record", infoDir / "com.a.xml", 1, info},
                                           {"flag", infoDir / "com.a_need.json", 2, flag}};
    const std::vector<File> stampedRecordFiles = {{"record", infoDir / "com.a.xml", 1, info},
                                                  {"flag", infoDir / "com.a_need.json", 3, flag}};
    const struct {
        const char* update;
        std::function<bool(int)> run;
        const std::vector<File>& files;
    } updates[] = {
        {"policy update", [&](int v) { return QZSandboxSDK::updatePolicy(doc(v)); }, policyFiles},
        {"stamped policy update", [&](int v) { return QZSandboxSDK::updatePolicy(doc(v), 100 + v); }, stampedPolicyFiles},
        {"records update",
         [&](int v) { return QZAppUtil::storeWithInfo(Box::dictionaryDataWithObject(info(v)), "com.a", v == 2); },
         recordFiles},
        {"stamped records update",
         [&](int v) { return QZAppUtil::storeWithInfo(Box::dictionaryDataWithObject(info(v)), "com.a", v == 2, 100 + v); },
         stampedRecordFiles},
    };
    const FileOp steps[] = {FileOp::Create, FileOp::Write, FileOp::Rename, FileOp::Sync, FileOp::SyncDirectory};
    auto stampNow = [] {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", qzSecondsSince1970());
        return std::string(buffer);
    };

    int rows = 0;
    for (const auto& u : updates) {
        for (const File& failing : u.files) {
            for (FileOp op : steps) {
                const std::string row = std::string(u.update) + ", " + failing.label + ", " + files::testing::opName(op);
                ++rows;
                // Version 1 in place, whole.
                ASSERT_TRUE(files::removeAll(groupContainer(kGroup) / "group")) << row;
                const std::string stamp1 = stampNow();
                ASSERT_TRUE(u.run(1)) << row;
                advance(std::chrono::seconds(5));
                const std::string stamp2 = stampNow();

                const bool beforeRename = op == FileOp::Create || op == FileOp::Write || op == FileOp::Rename;
                if (op == FileOp::SyncDirectory) {
                    const fs::path folder = failing.path.parent_path();
                    files::testing::failNext(op, [folder](const fs::path& p) { return p == folder; }, failing.folderSync);
                } else {
                    failWriteOf(op, failing.path);
                }
                const bool ignored = !failing.content && beforeRename;  // a timestamp that was not written
                EXPECT_EQ(u.run(2), ignored) << row;
                expectFired(op);

                for (const File& f : u.files) {
                    const bool plain = !f.content;
                    auto payload = independentPayload(f.path, plain);
                    ASSERT_TRUE(payload) << row << ": " << f.label << " unreadable";
                    auto is = [&](int v) {
                        if (plain) return *payload == (v == 1 ? stamp1 : stamp2);
                        Value want = f.content(v);
                        if (want.asString()) return *payload == *want.asString();
                        auto parsed = Value::fromJson(*payload);
                        return parsed && *parsed == want;
                    };
                    EXPECT_TRUE(is(1) || is(2)) << row << ": " << f.label << " is cut or mixed: " << *payload;
                    if (!plain) {
                        Value read = Box::objectWithContentOfPath(f.path);
                        EXPECT_TRUE(read == f.content(1) || read == f.content(2)) << row << ": " << f.label;
                    }
                    if (&f == &failing) {
                        EXPECT_TRUE(is(beforeRename ? 1 : 2)) << row << ": " << f.label;
                    }
                }
                for (const fs::path& folder : {policyOf("com.a").parent_path(), configOf("com.a").parent_path(), infoDir})
                    for (const auto& name : leftovers(folder, {"policy.json", "config.json", "last_update_time_stamp",
                                                               "com.a.xml", "com.a_need.json"}))
                        ADD_FAILURE() << row << ": left behind " << name;
            }
        }
    }
    EXPECT_EQ(rows, 50);
}

// An update that repeats the stored document leaves the two containers as
// they are (the same files, not rewritten), but still takes and frees their
// locks, tells the engine, renews the timestamp and answers YES; a lock that
// cannot be taken still fails it. A changed document afterwards replaces both,
// and every read gives what the file holds now, never an earlier content.
TEST_F(FailedWriteTest, RepeatedDocumentKeepsItsFilesButStillLocksNotifiesAndStamps) {
    auto doc = [](int v) { return R"({"content":{"app":[{"pkg":"com.a"},{"pkg":"com.b"}]},"v":)" + std::to_string(v) + "}"; };
    std::vector<std::string> notified;
    QZRuntime::registerClassOperation("ObjcFileEnDecrypt", "fileDecrypt:", [&notified](const Value& path) {
        notified.push_back(fs::path(path.stringValue()).filename().string());
        return Value();
    });
    auto inode = [](const fs::path& p) {
        struct stat info {};
        return ::stat(p.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(doc(1)));
    const std::string stamp1 = peer::readFile(stampOf("com.a"));
    const auto policyInode = inode(policyOf("com.a")), configInode = inode(configOf("com.a"));
    notified.clear();
    advance(std::chrono::seconds(3));

    ASSERT_TRUE(QZSandboxSDK::updatePolicy(doc(1)));
    EXPECT_EQ(inode(policyOf("com.a")), policyInode) << "an unchanged policy is not rewritten";
    EXPECT_EQ(inode(configOf("com.a")), configInode) << "an unchanged configuration is not rewritten";
    EXPECT_NE(peer::readFile(stampOf("com.a")), stamp1) << "the timestamp is renewed all the same";
    EXPECT_EQ(notified, (std::vector<std::string>{"policy.json", "config.json", "policy.json", "config.json"}));
    for (const char* id : {"com.a", "com.b"})
        for (const fs::path& folder : {policyOf(id).parent_path(), configOf(id).parent_path()})
            for (const auto& name : leftovers(folder, {"policy.json", "config.json", "last_update_time_stamp"}))
                ADD_FAILURE() << "left behind " << name;

    // The lock is still taken for an unchanged file: one that cannot be made fails the update.
    files::testing::failNext(FileOp::Create, files::testing::fileNameEndsWith("policy.json.lock"), 1);
    files::testing::failNext(FileOp::Create, files::testing::fileNameEndsWith("policy.json.lock"), 1);
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(doc(1)));
    expectFired(FileOp::Create);
    EXPECT_EQ(*independentPayload(policyOf("com.a"), false), doc(1));

    // A changed document replaces both containers; the reads give the new text.
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(doc(2)));
    for (const char* id : {"com.a", "com.b"}) {
        EXPECT_EQ(Box::objectWithContentOfPath(policyOf(id)), Value(doc(2))) << id;
        EXPECT_EQ(Box::objectWithContentOfPath(configOf(id)), Value(doc(2))) << id;
        EXPECT_EQ(*independentPayload(configOf(id), false), doc(2)) << id;
    }
    EXPECT_NE(inode(policyOf("com.a")), policyInode);
    // A file changed behind the reader's back reads as it is now.
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(policyOf("com.b"), doc(3)));
    EXPECT_EQ(Box::objectWithContentOfPath(policyOf("com.a")), Value(doc(2)));
    EXPECT_EQ(Box::objectWithContentOfPath(policyOf("com.b")), Value(doc(3)));
}

TEST_F(FailedWriteTest, ConfigurationStoreKeepsTheStoredDictionary) {
    QZConfigUtil util;
    ASSERT_EQ(util.pushToApp(Value::dict({{"a", 1}}), std::string("com.a")), QZConfigUtil::kWritten);
    const fs::path file = groupContainer(kGroup) / "group" / "config" / "com.a.plist";
    std::string bytes = peer::readFile(file);
    for (FileOp op : kSteps) {
        failWriteOf(op, file);
        EXPECT_EQ(util.pushToApp(Value::dict({{"a", 2}}), std::string("com.a")), QZConfigUtil::kWriteFailed) << files::testing::opName(op);
        expectFired(op);
        EXPECT_EQ(peer::readFile(file), bytes) << files::testing::opName(op);
        EXPECT_EQ(util.pullFromApp(std::string("com.a"), "a"), Value(1)) << files::testing::opName(op);
    }
}

TEST_F(FailedWriteTest, StreamsAndPlainWritesReportTheFailure) {
    peer::run("head -c 3000 /dev/urandom > '" + (root() / "plain").string() + "'");
    for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync}) {
        failWriteOf(op, root() / "cipher");
        auto error = QZCryptUtil::shared().encrypt(root() / "plain", root() / "cipher", Box::containerKey());
        expectFired(op);
        ASSERT_TRUE(error) << files::testing::opName(op);
        EXPECT_EQ(error->domain, op == FileOp::Create ? "Create dest file failed." : "NSPOSIXErrorDomain") << files::testing::opName(op);
    }
    failWriteOf(FileOp::Write, root() / "helper.json");
    EXPECT_FALSE(QZWriteHelper::cwriteToFile(root() / "helper.json", Value::dict({{"k", "v"}})));
    expectFired(FileOp::Write);
}

}  // namespace
}  // namespace veskit::test
