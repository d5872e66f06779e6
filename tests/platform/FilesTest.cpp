// The file seam: whole-file replacement under injected failures of each step,
// streamed files, lock files and their stale rule, and the bad places a file
// can be asked to go (a folder in the way, a read-only folder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/dispatch/Clock.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/LockFile.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WritableFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using files::FileOp;
using files::LockFile;
using files::WritableFile;

constexpr std::int64_t kNow = 1767225600;  // the manual clock's start

class FilesTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        for (const auto& folder : readOnly_) {
            (void)test::runCommand("chattr -i " + test::shellQuoted(folder) + " 2>/dev/null");
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        }
        LumenhallTest::TearDown();
    }

    // Makes a folder read-only: its mode, and for a process that ignores the
    // mode (root) the immutable attribute. False when neither holds here.
    bool makeReadOnly(const fs::path& folder) {
        readOnly_.push_back(folder);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        if (!canCreateIn(folder)) return true;
        (void)test::runCommand("chattr +i " + test::shellQuoted(folder) + " 2>/dev/null");
        return !canCreateIn(folder);
    }

    static bool canCreateIn(const fs::path& folder) {
        fs::path probe = folder / ".probe";
        bool made = static_cast<bool>(std::ofstream(probe));
        std::error_code ec;
        fs::remove(probe, ec);
        return made;
    }

    std::vector<fs::path> readOnly_;
};

TEST(FileNames, OnePathComponentHasNoSeparatorAndIsNoStepOfItsOwn) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, bool>> names = {
        {"com.corp.app1234", true}, {"a", true}, {"...", true}, {".hidden", true}, {"版本", true},
        {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"/", false}, {"com.a/", false},
        {"a\\b", false}, {"a\0b"s, false}, {"\0"s, false}, {"com.corp.app\0"s, false},
    };
    for (const auto& [name, single] : names)
        EXPECT_EQ(foundation::files::isSinglePathComponent(name), single) << "\"" << name << "\" (" << name.size() << ")";
}

TEST_F(FilesTest, FailedStepOfAWholeWriteKeepsTheOldFile) {
    const fs::path target = root() / "data" / "record.plist";
    ASSERT_TRUE(files::writeFileAtomic(target, "old bytes"));
    for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        files::testing::failNext(op);
        EXPECT_FALSE(files::writeFileAtomic(target, "new bytes, longer than the old")) << files::testing::opName(op);
        EXPECT_EQ(files::testing::pendingFaults(), 0u) << files::testing::opName(op) << " was never reached";
        EXPECT_EQ(test::readFileBytes(target), "old bytes") << files::testing::opName(op);
        EXPECT_EQ(files::listDirectory(target.parent_path()), std::vector<std::string>{"record.plist"})
            << files::testing::opName(op) << ": the temporary file stays behind";
    }
    EXPECT_TRUE(files::writeFileAtomic(target, "new bytes"));
    EXPECT_EQ(test::readFileBytes(target), "new bytes");

    // A folder that cannot be made: nothing written anywhere.
    files::testing::failNext(FileOp::CreateDirectory);
    EXPECT_FALSE(files::writeFileAtomic(root() / "fresh" / "file", "x"));
    EXPECT_FALSE(fs::exists(root() / "fresh"));
}

TEST_F(FilesTest, FailedFolderSyncAfterTheRenameIsReported) {
    const fs::path target = root() / "file";
    files::testing::failNext(FileOp::SyncDirectory, [&](const fs::path& p) { return p == root(); });
    EXPECT_FALSE(files::writeFileAtomic(target, "new"));
    EXPECT_EQ(files::testing::pendingFaults(), 0u);
    EXPECT_EQ(test::readFileBytes(target), "new") << "the rename had happened; only its durability is unknown";
}

TEST_F(FilesTest, SyncScopeDefersTheSyncsAndAnswersForThemAtItsEnd) {
    const fs::path a = root() / "one" / "a";
    const fs::path b = root() / "two" / "b";
    ASSERT_TRUE(files::writeFileAtomic(a, "old a"));
    ASSERT_TRUE(files::writeFileAtomic(b, "old b"));

    // Nothing fails: every write lands, the scope answers true.
    {
        files::SyncScope scope;
        EXPECT_TRUE(files::SyncScope::active());
        EXPECT_TRUE(files::writeFileAtomic(a, "new a"));
        EXPECT_TRUE(files::writeFileAtomic(b, "new b"));
        EXPECT_TRUE(scope.commit());
        EXPECT_FALSE(files::SyncScope::active());
        EXPECT_TRUE(scope.commit()) << "a second commit does nothing";
    }
    EXPECT_EQ(test::readFileBytes(a), "new a");
    EXPECT_EQ(test::readFileBytes(b), "new b");

    // A sync that fails inside a scope: the write is in place (the sync only
    // follows at the end), later writes go on, and the scope answers false.
    for (FileOp op : {FileOp::Sync, FileOp::SyncDirectory}) {
        files::SyncScope scope;
        if (op == FileOp::Sync)
            files::testing::failNext(op, [&](const fs::path& p) { return p.string().rfind(a.string() + ".tmp.", 0) == 0; });
        else
            files::testing::failNext(op, [&](const fs::path& p) { return p == a.parent_path(); });
        EXPECT_TRUE(files::writeFileAtomic(a, std::string("a after ") + files::testing::opName(op)));
        EXPECT_TRUE(files::writeFileAtomic(b, std::string("b after ") + files::testing::opName(op)));
        EXPECT_EQ(files::testing::pendingFaults(), 0u) << files::testing::opName(op);
        EXPECT_FALSE(scope.commit()) << files::testing::opName(op);
        EXPECT_EQ(test::readFileBytes(a), std::string("a after ") + files::testing::opName(op)) << "new whole";
        EXPECT_EQ(test::readFileBytes(b), std::string("b after ") + files::testing::opName(op));
        EXPECT_EQ(files::listDirectory(a.parent_path()), std::vector<std::string>{"a"}) << "no temporary file left";
    }

    // A nested scope joins the outer one, which answers for both.
    {
        files::SyncScope outer;
        {
            files::SyncScope inner;
            files::testing::failNext(FileOp::SyncDirectory, [&](const fs::path& p) { return p == b.parent_path(); });
            EXPECT_TRUE(files::writeFileAtomic(b, "nested"));
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(files::SyncScope::active());
        EXPECT_FALSE(outer.commit());
    }

    // After the scope, a write syncs on its own again: a failed sync fails the write.
    files::testing::failNext(FileOp::Sync);
    EXPECT_FALSE(files::writeFileAtomic(a, "unscoped"));
    EXPECT_EQ(test::readFileBytes(a), "a after sync directory");

    // The scope is per thread: a write on another thread keeps its own syncs.
    {
        files::SyncScope scope;
        bool written = true;
        std::thread other([&] {
            files::testing::failNext(FileOp::Sync, [&](const fs::path& p) { return p.string().rfind(b.string(), 0) == 0; });
            written = files::writeFileAtomic(b, "other thread");
        });
        other.join();
        EXPECT_FALSE(written);
        EXPECT_EQ(test::readFileBytes(b), "nested");
        EXPECT_TRUE(scope.commit());
    }
}

TEST_F(FilesTest, AHandedOverScopeLeavesItsSyncsToAnotherThread) {
    const fs::path a = root() / "handed" / "a";
    ASSERT_TRUE(files::writeFileAtomic(a, "old"));

    // The write is in place at once; another thread runs the syncs and answers for them.
    files::PendingSyncs owed;
    {
        files::SyncScope scope;
        EXPECT_TRUE(files::writeFileAtomic(a, "new"));
        owed = scope.handOver();
        EXPECT_FALSE(files::SyncScope::active());
        EXPECT_TRUE(scope.handOver().run()) << "a second hand-over owes nothing";
    }
    EXPECT_EQ(test::readFileBytes(a), "new");
    bool synced = false;
    std::thread([&] { synced = owed.run(); }).join();
    EXPECT_TRUE(synced);

    // A sync that failed inside: the write stands, and run() answers false. An
    // inner scope hands over nothing; the outer one owes the syncs of both.
    {
        files::SyncScope outer;
        {
            files::SyncScope inner;
            files::testing::failNext(FileOp::Sync, [&](const fs::path& p) { return p.string().rfind(a.string() + ".tmp.", 0) == 0; });
            EXPECT_TRUE(files::writeFileAtomic(a, "unsynced"));
            EXPECT_TRUE(inner.handOver().run());
        }
        EXPECT_TRUE(files::SyncScope::active());
        owed = outer.handOver();
    }
    EXPECT_EQ(test::readFileBytes(a), "unsynced");
    std::thread([&] { synced = owed.run(); }).join();
    EXPECT_FALSE(synced);
}

TEST_F(FilesTest, TemporaryNamesNeverCollideAcrossThreadsAndProcesses) {
    const fs::path target = root() / "shared" / "file";
    ASSERT_TRUE(files::createDirectories(target.parent_path()));

    // A temporary file left behind shows the name scheme; a stale file holding
    // the next name is stepped over and left as it was.
    files::testing::failNext(FileOp::Rename);
    files::testing::failNext(FileOp::Remove);
    EXPECT_FALSE(files::writeFileAtomic(target, "lost"));
    auto names = files::listDirectory(target.parent_path());
    ASSERT_EQ(names.size(), 1u);
    const std::string prefix = "file.tmp." + std::to_string(::getpid()) + ".";
    ASSERT_EQ(names[0].rfind(prefix, 0), 0u) << names[0];
    const unsigned long next = std::stoul(names[0].substr(prefix.size())) + 1;
    ASSERT_TRUE(files::removeFile(target.parent_path() / names[0]));
    const fs::path stale = target.parent_path() / (prefix + std::to_string(next));
    test::writeFileBytes(stale, "stale");
    EXPECT_TRUE(files::writeFileAtomic(target, "fresh"));
    EXPECT_EQ(test::readFileBytes(target), "fresh");
    EXPECT_EQ(test::readFileBytes(stale), "stale");
    ASSERT_TRUE(files::removeFile(stale));

    // Eight threads here and two other processes replace the same file at once:
    // every write lands whole and nothing is left beside it.
    auto content = [](const std::string& who, int i) { return who + " " + std::to_string(i) + std::string(4000, 'x'); };
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < 100; ++i) ok = files::writeFileAtomic(target, content("child" + std::to_string(c), i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::optional<files::SyncScope> scope;  // half of them inside a scope
            if (t % 2 == 0) scope.emplace();
            for (int i = 0; i < 100; ++i)
                if (!files::writeFileAtomic(target, content("thread" + std::to_string(t), i))) ++failures;
            if (scope && !scope->commit()) ++failures;
        });
    for (auto& thread : threads) thread.join();
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child's write failed";
    }
    EXPECT_EQ(failures.load(), 0);
    const std::string last = test::readFileBytes(target);
    bool whole = false;
    for (int i = 0; i < 100 && !whole; ++i) {
        for (int t = 0; t < 8; ++t) whole = whole || last == content("thread" + std::to_string(t), i);
        for (int c = 0; c < 2; ++c) whole = whole || last == content("child" + std::to_string(c), i);
    }
    EXPECT_TRUE(whole) << "cut or mixed: " << last.substr(0, 20) << ", " << last.size() << " bytes";
    EXPECT_EQ(files::listDirectory(target.parent_path()), std::vector<std::string>{"file"});
}

// Files that must be created once and never replaced (a crash log that the
// engine then fills): of many writers at once exactly one creates each file,
// whole; a file that is there stays; no temporary file remains.
TEST_F(FilesTest, CreateOnceNeverReplacesAndManyWritersLeaveOneWholeFile) {
    const fs::path folder = root() / "once";
    ASSERT_TRUE(files::createDirectories(folder));
    test::writeFileBytes(folder / "kept", "engine report");
    EXPECT_FALSE(files::createFileOnce(folder / "kept", "fresh"));
    EXPECT_EQ(test::readFileBytes(folder / "kept"), "engine report");

    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                if (files::createFileOnce(folder / ("log" + std::to_string(i)), "writer " + std::to_string(t) + std::string(2000, 'x')))
                    ++created;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(created.load(), 20);
    auto names = files::listDirectory(folder);
    EXPECT_EQ(names.size(), 21u) << "a temporary file stayed, or a file is missing";
    for (int i = 0; i < 20; ++i) {
        const auto text = test::readFileBytes(folder / ("log" + std::to_string(i)));
        EXPECT_EQ(text.size(), 2008u) << i;
        EXPECT_EQ(text.rfind("writer ", 0), 0u) << i;
    }
}

// A replaced file is let go of after the write answers (its blocks are freed
// in the background): every write still lands whole, and no descriptor on an
// old file stays open for long, whether the writes ran inside a scope or not.
TEST_F(FilesTest, ReplacedFilesAreLetGoOfAfterTheWrite) {
    auto openDescriptors = [] {
        std::error_code ec;
        auto it = fs::directory_iterator("/proc/self/fd", ec);
        return ec ? std::ptrdiff_t{-1} : std::distance(it, fs::directory_iterator());
    };
    const fs::path a = root() / "many" / "a";
    const fs::path b = root() / "many" / "b";
    ASSERT_TRUE(files::writeFileAtomic(a, "first"));
    ASSERT_TRUE(files::writeFileAtomic(b, "first"));
    const auto before = openDescriptors();
    ASSERT_GT(before, 0) << "this system shows no descriptor list";
    {
        files::SyncScope scope;
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(files::writeFileAtomic(a, "scoped " + std::to_string(i)));
            ASSERT_TRUE(files::writeFileAtomicUnlessSame(b, "scoped " + std::to_string(i)));
        }
        EXPECT_TRUE(scope.commit());
    }
    const fs::path c = root() / "many" / "c";
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(files::writeFileAtomic(a, "alone " + std::to_string(i)));
        ASSERT_TRUE(files::writeFileAtomic(b, "moved " + std::to_string(i)));
        ASSERT_TRUE(files::renameFile(b, c));  // over the c of the turn before
    }
    EXPECT_EQ(test::readFileBytes(a), "alone 149");
    EXPECT_EQ(test::readFileBytes(c), "moved 149");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (openDescriptors() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(openDescriptors(), before) << "descriptors on replaced files stay open";
    auto names = files::listDirectory(a.parent_path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));
}

// A child of fork() closes replaced files itself and starts no thread, even
// when the first replacement of the process is its own (run alone, as CTest
// runs it, this test forks before anything here replaced a file).
TEST_F(FilesTest, AForkedChildClosesReplacedFilesItselfAndStartsNoThread) {
    auto entries = [](const char* folder) {
        std::error_code ec;
        auto it = fs::directory_iterator(folder, ec);
        return ec ? std::ptrdiff_t{-1} : std::distance(it, fs::directory_iterator());
    };
    const fs::path target = root() / "forked" / "file";
    ASSERT_TRUE(files::createDirectories(target.parent_path()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto threads = entries("/proc/self/task");
        const auto descriptors = entries("/proc/self/fd");
        bool ok = threads > 0 && descriptors > 0;
        for (int i = 0; i < 20; ++i) ok = files::writeFileAtomic(target, "child " + std::to_string(i)) && ok;
        // Exit codes: 1 a write failed, 2 a thread was started, 3 a descriptor stays open.
        ::_exit(!ok ? 1 : entries("/proc/self/task") != threads ? 2 : entries("/proc/self/fd") != descriptors ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 a write failed, 2 a thread was started, 3 a descriptor stays open";
    EXPECT_EQ(test::readFileBytes(target), "child 19");
}

TEST_F(FilesTest, FaultPicksItsCallByPathAndCount) {
    files::testing::failNext(FileOp::Write, files::testing::fileNameEndsWith(".b"), 2, ENOSPC);
    auto a = WritableFile::open(root() / "x.a", WritableFile::Creation::Truncate);
    auto b = WritableFile::open(root() / "x.b", WritableFile::Creation::Truncate);
    ASSERT_TRUE(a.isOpen() && b.isOpen());
    EXPECT_TRUE(a.append("1"));
    EXPECT_TRUE(a.append("2"));
    EXPECT_TRUE(b.append("1"));
    EXPECT_FALSE(b.append("2"));
    EXPECT_EQ(b.error(), ENOSPC);
    EXPECT_TRUE(b.append("3")) << "a fault fires once";
    EXPECT_TRUE(a.close() && b.close());
    EXPECT_EQ(test::readFileBytes(root() / "x.a"), "12");
    EXPECT_EQ(test::readFileBytes(root() / "x.b"), "13");

    files::testing::failNext(FileOp::Rename);
    files::testing::clearFaults();
    EXPECT_TRUE(files::renameFile(root() / "x.a", root() / "x.c"));
    files::testing::failNext(FileOp::Rename);
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(files::testing::pendingFaults(), 0u) << "a reset between test cases drops armed faults";
}

// A whole write of the bytes a file already holds leaves that file alone (no
// new file, no rename, nothing that could fail), but only when it is a plain
// file of the asked mode holding exactly those bytes; anything else is
// replaced as usual, failures included. Settings whose content came back to
// what the file holds are not written again either.
TEST_F(FilesTest, UnchangedContentIsNotWrittenAgain) {
    auto inode = [](const fs::path& p) {
        struct stat info {};
        return ::lstat(p.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const fs::path file = root() / "same" / "file";
    const struct {
        const char* label;
        std::function<void()> before;  // what is at the path before the write of "bytes" (mode 0600)
        bool kept;
    } cases[] = {
        {"the same bytes", [&] { ASSERT_TRUE(files::writeFileAtomic(file, "bytes")); }, true},
        {"other bytes", [&] { ASSERT_TRUE(files::writeFileAtomic(file, "other")); }, false},
        {"the same bytes and more", [&] { ASSERT_TRUE(files::writeFileAtomic(file, "bytes and more")); }, false},
        {"a prefix of them", [&] { ASSERT_TRUE(files::writeFileAtomic(file, "byt")); }, false},
        {"the same bytes, another mode",
         [&] {
             ASSERT_TRUE(files::writeFileAtomic(file, "bytes"));
             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         },
         false},
        {"nothing", [] {}, false},
    };
    for (const auto& c : cases) {
        (void)files::removeAll(root() / "same");
        c.before();
        const auto before = inode(file);
        // What the write hands back is the file it left in place.
        std::optional<files::FileIdentity> left;
        EXPECT_TRUE(files::writeFileAtomicUnlessSame(file, "bytes", 0600, left)) << c.label;
        EXPECT_EQ(test::readFileBytes(file), "bytes") << c.label;
        EXPECT_EQ(inode(file) == before, c.kept) << c.label;
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << c.label;
        EXPECT_TRUE(left && left == files::regularFileIdentity(file)) << c.label;

        // A failure on the way: a kept file meets none; a replaced one keeps its old content.
        files::testing::failNext(FileOp::Rename);
        const bool written = files::writeFileAtomicUnlessSame(file, c.kept ? "bytes" : "changed", 0600, left);
        EXPECT_EQ(written, c.kept) << c.label;
        EXPECT_EQ(left.has_value(), c.kept) << c.label << ": a failed write vouches for nothing";
        EXPECT_EQ(files::testing::pendingFaults(), c.kept ? 1u : 0u) << c.label;
        EXPECT_EQ(test::readFileBytes(file), "bytes") << c.label;
        files::testing::clearFaults();
    }

    // Inside a sync scope the unchanged file costs nothing and the scope still answers.
    {
        files::SyncScope scope;
        EXPECT_TRUE(files::writeFileAtomicUnlessSame(file, "bytes"));
        EXPECT_TRUE(scope.commit());
    }

    // Settings: a domain changed and changed back is not written again; a real change is.
    auto defaults = *foundation::UserDefaults::suite("same");
    const fs::path plist = foundation::sandbox::preferences() / "same.plist";
    ASSERT_TRUE(defaults.setObject("one", "key"));
    ASSERT_TRUE(defaults.synchronize());
    const auto written = inode(plist);
    ASSERT_TRUE(defaults.setObject("two", "key"));
    ASSERT_TRUE(defaults.setObject("one", "key"));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(inode(plist), written);
    ASSERT_TRUE(defaults.setObject("two", "key"));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_NE(inode(plist), written);
    // A write whose folder sync failed after its rename is made again, although the file holds the bytes.
    ASSERT_TRUE(defaults.setObject("three", "key"));
    files::testing::failNext(FileOp::SyncDirectory);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(files::testing::pendingFaults(), 0u);
    const auto unsynced = inode(plist);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_NE(inode(plist), unsynced);
    foundation::UserDefaults::simulateRestartForTesting();
    EXPECT_EQ(foundation::UserDefaults::suite("same")->stringForKey("key"), "three");
}

// A file's identity is another after any change of its content, also one
// that leaves its size and modification time as they were (as "touch -r"
// sets it back), and after a change of its attributes; looking at it or
// reading it leaves it as it is.
TEST_F(FilesTest, AnyChangeGivesAFileAnotherIdentity) {
    const fs::path file = root() / "identity";
    const auto writeInPlace = [&](const char* bytes) {
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out << bytes;
    };
    const struct {
        const char* label;
        std::function<void()> change;
        bool same;
    } cases[] = {
        {"read", [&] { (void)test::readFileBytes(file); }, true},
        {"rewritten in place with the same size", [&] { writeInPlace("other"); }, false},
        {"rewritten in place, its modified time set back",
         [&] {
             const auto modified = fs::last_write_time(file);
             writeInPlace("other");
             fs::last_write_time(file, modified);
         },
         false},
        {"its mode changed and changed back",
         [&] {
             fs::permissions(file, fs::perms::owner_read);
             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
         },
         false},
        {"linked elsewhere", [&] { fs::create_hard_link(file, root() / "link"); }, false},
    };
    for (const auto& c : cases) {
        (void)files::removeAll(root() / "link");
        ASSERT_TRUE(files::writeFileAtomic(file, "bytes")) << c.label;
        const auto before = files::regularFileIdentity(file);
        ASSERT_TRUE(before) << c.label;
        c.change();
        EXPECT_EQ(files::regularFileIdentity(file) == before, c.same) << c.label;
    }
}

TEST_F(FilesTest, UserDefaultsKeepTheWrittenDomainWhenAWriteFails) {
    const fs::path file = foundation::sandbox::preferences() / "failing.plist";
    for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        auto suite = foundation::UserDefaults::suite("failing");
        ASSERT_TRUE(suite);
        auto& defaults = *suite;
        EXPECT_TRUE(defaults.setObject("old value", "key"));
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_TRUE(defaults.setObject("new value", "key"));
        files::testing::failNext(op);
        EXPECT_FALSE(defaults.synchronize()) << files::testing::opName(op);
        EXPECT_EQ(files::testing::pendingFaults(), 0u) << files::testing::opName(op);
        auto [status, xml] = test::runCommand("plistutil -i " + test::shellQuoted(file) + " -f xml -o -");
        EXPECT_EQ(status, 0) << files::testing::opName(op);
        EXPECT_NE(xml.find("<string>old value</string>"), std::string::npos) << files::testing::opName(op) << xml;
        EXPECT_EQ(xml.find("new value"), std::string::npos) << files::testing::opName(op);
        EXPECT_TRUE(defaults.synchronize()) << files::testing::opName(op) << ": the change stays pending and is written next time";
        EXPECT_NE(test::readFileBytes(file).find("new value"), std::string::npos) << files::testing::opName(op);
    }
}

TEST_F(FilesTest, WritableFileCreatesTruncatesAppendsAndReportsErrors) {
    const fs::path path = root() / "stream";
    {
        auto file = WritableFile::open(path, WritableFile::Creation::Exclusive, 0600);
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.append("first "));
        EXPECT_TRUE(file.sync());
    }  // closed by its destructor
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    auto again = WritableFile::open(path, WritableFile::Creation::Exclusive);
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(again.error(), EEXIST);
    EXPECT_FALSE(again.append("x"));

    auto appending = WritableFile::open(path, WritableFile::Creation::Append);
    EXPECT_TRUE(appending.append(std::string_view("second")));
    files::testing::failNext(FileOp::Sync);
    EXPECT_FALSE(appending.sync());
    EXPECT_EQ(appending.error(), EIO);
    EXPECT_TRUE(appending.close());
    EXPECT_FALSE(appending.close()) << "closed already";
    EXPECT_EQ(test::readFileBytes(path), "first second");

    auto truncating = WritableFile::open(path, WritableFile::Creation::Truncate);
    EXPECT_TRUE(truncating.close());
    EXPECT_EQ(test::readFileBytes(path), "");

    files::testing::failNext(FileOp::Create);
    EXPECT_FALSE(WritableFile::open(root() / "never", WritableFile::Creation::Truncate).isOpen());
    EXPECT_FALSE(fs::exists(root() / "never"));
}

TEST_F(FilesTest, ReadsGiveTheWholeFileOrAClearFailure) {
    std::string big(70000, 'z');
    big[12345] = '\0';
    test::writeFileBytes(root() / "big", big);
    EXPECT_EQ(files::readFile(root() / "big"), big);

    auto missing = files::ReadableFile::open(root() / "missing");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.error(), ENOENT);
    EXPECT_FALSE(files::readFile(root() / "missing"));

    files::testing::failNext(FileOp::Open);
    EXPECT_FALSE(files::readFile(root() / "big"));

    auto chunked = files::ReadableFile::open(root() / "big");
    char chunk[1024];
    std::size_t total = 0;
    for (auto n = chunked.read(chunk, sizeof chunk); n && *n > 0; n = chunked.read(chunk, sizeof chunk)) total += *n;
    EXPECT_EQ(total, big.size());
}

TEST_F(FilesTest, FolderWhereAFileShouldBeFailsAndStaysUntouched) {
    const fs::path folder = root() / "record";
    test::writeFileBytes(folder / "inside", "kept");
    EXPECT_FALSE(files::writeFileAtomic(folder, "bytes"));
    EXPECT_FALSE(files::appendFile(folder, "bytes"));
    EXPECT_FALSE(files::readFile(folder));
    EXPECT_EQ(files::ReadableFile::open(folder).error(), EISDIR);
    EXPECT_FALSE(WritableFile::open(folder, WritableFile::Creation::Truncate).isOpen());
    EXPECT_FALSE(files::removeFile(folder));
    EXPECT_EQ(test::readFileBytes(folder / "inside"), "kept");
    EXPECT_EQ(files::listDirectory(root()), std::vector<std::string>{"record"}) << "no temporary file left";
}

// What stands at a path, from lstat: its type bits, inode and size.
struct Standing {
    mode_t type = 0;
    ino_t inode = 0;
    off_t size = 0;
    bool operator==(const Standing&) const = default;
};
std::optional<Standing> standing(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return Standing{static_cast<mode_t>(info.st_mode & S_IFMT), info.st_ino, info.st_size};
}

// A socket bound at `path` (closed again: the file stays).
bool makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.string().size() >= sizeof address.sun_path) return false;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Only a regular file is replaced: every other thing at the path is refused
// before anything is written, says what it is, and stays as it was.
TEST_F(FilesTest, WholeWritesAndMovesReplaceOnlyRegularFiles) {
    // Socket paths are short: a folder of its own near the root.
    const fs::path folder = root() / "s";
    test::writeFileBytes(folder / "regular", "kept");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(makeSocket(folder / "socket"));
    fs::create_symlink(folder / "regular", folder / "link-to-file");
    fs::create_symlink(folder / "nowhere", folder / "link-to-nothing");
    fs::create_directory(folder / "folder");
    const bool isRoot = ::geteuid() == 0;
    // A character device, as /dev/null is (1, 3): only root may make one.
    if (isRoot) {
        ASSERT_EQ(::mknod((folder / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }

    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"pipe", "a named pipe"},  {"socket", "a socket"}, {"link-to-file", "a link"},
        {"link-to-nothing", "a link"}, {"folder", "a folder"}, {"null", "a character device"},
    };
    for (const auto& c : cases) {
        const fs::path target = folder / c.name;
        if (!isRoot && std::string(c.name) == "null") continue;
        const auto before = standing(target);
        ASSERT_TRUE(before) << c.name;
        std::string why;
        EXPECT_FALSE(files::writeFileAtomic(target, "new bytes", 0600, why)) << c.name;
        EXPECT_EQ(why, target.string() + " is " + c.says + ", not a regular file, and stays as it is");
        EXPECT_FALSE(files::writeFileAtomicUnlessSame(target, "new bytes")) << c.name;
        test::writeFileBytes(folder / "moving", "moved bytes");
        std::error_code error;
        EXPECT_FALSE(files::renameFile(folder / "moving", target, error)) << c.name;
        EXPECT_EQ(error, std::errc::file_exists) << c.name;
        EXPECT_EQ(standing(target), before) << c.name;
    }
    EXPECT_EQ(test::readFileBytes(folder / "regular"), "kept");
    EXPECT_FALSE(fs::exists(folder / "nowhere"));

    // A regular file is still replaced, and a folder still moves onto an empty one.
    std::string why;
    EXPECT_TRUE(files::writeFileAtomic(folder / "regular", "new", 0600, why)) << why;
    EXPECT_EQ(test::readFileBytes(folder / "regular"), "new");
    fs::create_directory(folder / "staged");
    EXPECT_TRUE(files::renameFile(folder / "staged", folder / "folder"));

    auto names = files::listDirectory(folder);
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const auto& n) { return n.find(".tmp.") != n.npos; }))
        << "a temporary file was left";
}

// Bounded reads take a regular file (or a link to one) up to the bound, and
// refuse at once what never ends or is too large.
TEST_F(FilesTest, BoundedReadsRefuseAtOnceWhatIsNoRegularFileOrTooLarge) {
    test::writeFileBytes(root() / "small", "twelve bytes");
    fs::create_symlink(root() / "small", root() / "link");
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0600), 0);
    // A sparse file far larger than the bound, made at once.
    { std::ofstream(root() / "huge") << ""; }
    fs::resize_file(root() / "huge", std::uintmax_t(1) << 30);

    std::string why;
    EXPECT_EQ(files::readRegularFile(root() / "small", 12, why), "twelve bytes");
    EXPECT_EQ(files::readRegularFile(root() / "link", 12, why), "twelve bytes");
    const struct {
        fs::path path;
        std::string says;
    } refused[] = {
        {root() / "small", (root() / "small").string() + " is larger than 11 bytes"},
        {root() / "pipe", (root() / "pipe").string() + " is a named pipe, not a regular file"},
        {"/dev/zero", "/dev/zero is a character device, not a regular file"},
        {root() / "huge", (root() / "huge").string() + " is larger than 11 bytes"},
        {root(), root().string() + " is a folder, not a regular file"},
        {root() / "missing", (root() / "missing").string() + " cannot be read: No such file or directory"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(files::readRegularFile(c.path, 11, why)) << c.path;
        EXPECT_EQ(why, c.says);
    }

    // Opened without following a link: the link is refused, the file opens.
    EXPECT_FALSE(files::openRegularFile(root() / "link", false, why));
    EXPECT_EQ(why, "is a link, not a regular file");
    auto opened = files::openRegularFile(root() / "small", false, why);
    ASSERT_TRUE(opened) << why;
    EXPECT_EQ(opened->identity.size, 12u);
    EXPECT_EQ(files::regularFileIdentity(root() / "small"), opened->identity);
    EXPECT_EQ(files::regularFileIdentity(root() / "link"), std::nullopt);
}

TEST_F(FilesTest, ReadOnlyFolderFailsAndLosesNothing) {
    const fs::path folder = root() / "locked";
    test::writeFileBytes(folder / "file", "old");
    if (!makeReadOnly(folder)) GTEST_SKIP() << "this machine cannot make a folder read-only for this process";
    EXPECT_FALSE(files::writeFileAtomic(folder / "file", "new"));
    EXPECT_FALSE(files::writeFileAtomic(folder / "other", "new"));
    EXPECT_FALSE(WritableFile::open(folder / "other", WritableFile::Creation::Exclusive).isOpen());
    EXPECT_FALSE(files::renameFile(folder / "file", folder / "moved"));
    EXPECT_FALSE(files::removeFile(folder / "file"));
    EXPECT_EQ(LockFile::take(folder / "file.lock", {}), LockFile::Result::Failed);
    EXPECT_EQ(test::readFileBytes(folder / "file"), "old");
    EXPECT_EQ(files::listDirectory(folder), std::vector<std::string>{"file"});
}

class LockFileRulesTest : public FilesTest {
protected:
    LockFile::Rules countingRules() {
        LockFile::Rules rules;
        rules.now = [] { return dispatch::Clock::current().wallNow(); };
        rules.wait = [this](std::chrono::seconds wait) {
            EXPECT_EQ(wait, std::chrono::seconds(1));
            ++waits_;
        };
        return rules;
    }
    fs::path lockPath() const { return root() / "target.lock"; }
    int waits_ = 0;
};

TEST_F(LockFileRulesTest, GuardHoldsTheLockUntilItGoes) {
    {
        auto guard = LockFile::acquire(lockPath(), countingRules());
        ASSERT_TRUE(guard.held());
        EXPECT_EQ(test::readFileBytes(lockPath()), std::to_string(kNow));
        EXPECT_EQ(LockFile::state(lockPath()), 1);

        auto second = LockFile::acquire(lockPath(), countingRules());
        EXPECT_EQ(second.result(), LockFile::Result::Busy);
        EXPECT_FALSE(second.held());
        EXPECT_EQ(waits_, 5);
        EXPECT_FALSE(second.release());

        LockFile moved = std::move(guard);
        EXPECT_TRUE(moved.held());
        EXPECT_FALSE(guard.held());  // NOLINT(bugprone-use-after-move): the moved-from guard owns nothing
    }
    EXPECT_FALSE(fs::exists(lockPath())) << "the guard removed its lock";
    EXPECT_EQ(LockFile::state(lockPath()), 0);

    auto guard = LockFile::acquire(lockPath(), countingRules());
    EXPECT_TRUE(guard.release());
    EXPECT_FALSE(fs::exists(lockPath()));
    EXPECT_EQ(LockFile::take(root() / "no" / "folder.lock", countingRules()), LockFile::Result::Failed);
}

TEST_F(LockFileRulesTest, LockLeftByADeadWriterIsTakenOver) {
    test::LogCapture log(root() / "log");
    // A writer process that took the lock a minute ago and died without removing it.
    auto [status, out] = test::runCommand("sh -c 'printf %s " + std::to_string(kNow - 60) + " > " +
                                          test::shellQuoted(lockPath()) + "'");
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(LockFile::take(lockPath(), countingRules()), LockFile::Result::Taken);
    EXPECT_EQ(waits_, 0);
    EXPECT_EQ(test::readFileBytes(lockPath()), std::to_string(kNow));
    EXPECT_NE(log.text().find("removed a stale lock file"), std::string::npos);

    // One that died before writing its stamp: its age comes from the file's time.
    test::writeFileBytes(lockPath(), "");
    fs::last_write_time(lockPath(), fs::file_time_type::clock::now() - std::chrono::minutes(2));
    EXPECT_EQ(LockFile::take(lockPath(), countingRules()), LockFile::Result::Taken);

    // A fresh lock of a live writer is never taken over.
    EXPECT_EQ(LockFile::take(lockPath(), countingRules()), LockFile::Result::Busy);

    // Stamps no clock reads: their age does not fit 64 bits, so they are beyond any bound.
    for (const auto* stamp : {"-9223372036854775808", "9223372036854775807"}) {
        test::writeFileBytes(lockPath(), stamp);
        EXPECT_EQ(LockFile::take(lockPath(), countingRules()), LockFile::Result::Taken) << stamp;
        ASSERT_TRUE(LockFile::remove(lockPath()));
    }
    for (const auto& entry : fs::directory_iterator(root()))
        EXPECT_EQ(entry.path().filename().string().find(".stale."), std::string::npos) << "nothing left aside";
}

TEST_F(LockFileRulesTest, LockThatCannotBeMovedAsideIsNeverRemoved) {
    test::writeFileBytes(lockPath(), std::to_string(kNow - 60));
    files::testing::failNext(FileOp::Rename);  // the move aside of the stale lock
    auto rules = countingRules();
    rules.waits = 0;
    EXPECT_EQ(LockFile::take(lockPath(), rules), LockFile::Result::Busy);
    EXPECT_EQ(test::readFileBytes(lockPath()), std::to_string(kNow - 60)) << "a lock it could not set aside stays";

    files::testing::failNext(FileOp::Create, files::testing::fileNameEndsWith(".lock"));
    EXPECT_EQ(LockFile::take(root() / "other.lock", rules), LockFile::Result::Failed);
    EXPECT_FALSE(fs::exists(root() / "other.lock"));
}

}  // namespace
