#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/ThisProgram.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/filemanager/LockFile.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1767225600;  // the manual clock's start
constexpr int kWorkerRounds = 200;
constexpr const char* kWorkerVariable = "VESKIT_LOCK_WORKER";

// One process of TwoProcessesNeverInterleave: increments the counter file in
// `folder` under the lock, by reading it and writing it back in two steps, and
// marks the begin and end of each round in the journal. Exit status 0 when
// every unlock worked.
int lockWorker(char mark, const fs::path& folder) {
    const std::string counter = (folder / "counter").string();
    setLockWaiter([](std::chrono::seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    for (int i = 0; i < kWorkerRounds; ++i) {
        while (lock(counter) != 0) {
        }
        { std::ofstream(folder / "journal", std::ios::app) << mark << '<'; }
        int value = 0;
        { std::ifstream(counter) >> value; }
        { std::ofstream(counter, std::ios::trunc) << value + 1; }
        { std::ofstream(folder / "journal", std::ios::app) << mark << '>'; }
        if (unlock(counter) != 0) return 1;
    }
    return 0;
}

class LockFileTest : public VeskitTest {
protected:
    std::string target(const std::string& name = "file") { return (root() / name).string(); }
    void writeLock(const std::string& path, const std::string& content) {
        std::ofstream(path + ".lock", std::ios::binary) << content;
    }
};

TEST_F(LockFileTest, LockFileHoldsItsCreationTimeUntilUnlocked) {
    EXPECT_EQ(lock_file(target()), target() + ".lock");
    EXPECT_EQ(islocked(target() + ".lock"), 0);
    ASSERT_EQ(lock(target()), 0);
    EXPECT_EQ(peer::readFile(target() + ".lock"), std::to_string(kNow));
    EXPECT_EQ(islocked(target() + ".lock"), 1);
    EXPECT_EQ(heldLockList(), std::vector<std::string>{target() + ".lock"});
    EXPECT_EQ(unlock(target()), 0);
    EXPECT_FALSE(fs::exists(target() + ".lock"));
    EXPECT_TRUE(heldLockList().empty());
    EXPECT_EQ(unlock(target()), -1) << "nothing left to remove";
    EXPECT_EQ(lockWaits_, 0);
}

TEST_F(LockFileTest, BusyLockGivesUpAfterFiveWaits) {
    writeLock(target(), std::to_string(kNow));
    EXPECT_EQ(lock(target()), kLockBusy);
    EXPECT_EQ(lockWaits_, 5);
    EXPECT_EQ(peer::readFile(target() + ".lock"), std::to_string(kNow)) << "the other writer's lock stays";
    EXPECT_TRUE(heldLockList().empty());
}

TEST_F(LockFileTest, LockFreedDuringTheWaitsIsTaken) {
    writeLock(target(), std::to_string(kNow));
    setLockWaiter([this](std::chrono::seconds wait) {
        EXPECT_EQ(wait, std::chrono::seconds(1));
        if (++lockWaits_ == 3) fs::remove(target() + ".lock");
    });
    EXPECT_EQ(lock(target()), 0);
    EXPECT_EQ(lockWaits_, 3);
}

TEST_F(LockFileTest, StaleLocksAreRemoved) {
    const struct {
        std::string content;
        bool stale;
    } cases[] = {
        {std::to_string(kNow - 60), true},   // left by a writer that died
        {std::to_string(kNow + 60), true},   // the clock was set back since
        {std::to_string(kNow - 10), false},  // at the bound: still held
        {std::to_string(kNow - 5), false},
    };
    for (const auto& c : cases) {
        writeLock(target(), c.content);
        lockWaits_ = 0;
        EXPECT_EQ(lock(target()), c.stale ? 0 : kLockBusy) << c.content;
        EXPECT_EQ(lockWaits_, c.stale ? 0 : 5);
        fs::remove(target() + ".lock");
    }
    EXPECT_NE(logText().find("removed a stale lock file"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(root()))
        EXPECT_EQ(entry.path().filename().string().find(".stale."), std::string::npos) << "nothing left aside";
}

TEST_F(LockFileTest, LockThatAgesPastTheBoundWhileWaitingIsRemoved) {
    writeLock(target(), std::to_string(kNow - 8));
    setLockWaiter([this](std::chrono::seconds wait) {
        ++lockWaits_;
        advance(wait);
    });
    EXPECT_EQ(lock(target()), 0);
    EXPECT_EQ(lockWaits_, 3);
    EXPECT_EQ(peer::readFile(target() + ".lock"), std::to_string(kNow + 3));
}

TEST_F(LockFileTest, LockThatCannotBeMadeGivesMinusOne) {
    EXPECT_EQ(lock((root() / "no" / "folder" / "file").string()), -1);
    EXPECT_EQ(lock(""), -1);
    EXPECT_EQ(unlock(""), -1);
    EXPECT_FALSE(lock_file(""));
    EXPECT_EQ(lockWaits_, 0);
}

TEST_F(LockFileTest, HeldListKeepsTheOthersOnUnlock) {
    const struct {
        std::string unlocked;
        std::vector<std::string> left;
    } cases[] = {{"c", {"b", "a"}}, {"b", {"c", "a"}}, {"a", {"c", "b"}}};
    for (const auto& c : cases) {
        for (const char* name : {"a", "b", "c"}) ASSERT_EQ(lock(target(name)), 0);
        EXPECT_EQ(unlock(target(c.unlocked)), 0);
        std::vector<std::string> expected;
        for (const auto& name : c.left) expected.push_back(target(name) + ".lock");
        EXPECT_EQ(heldLockList(), expected) << c.unlocked;
        EXPECT_EQ(clear_locked(), 0);
        EXPECT_TRUE(heldLockList().empty());
        EXPECT_EQ(clear_locked_files({target("a"), target("b"), target("c")}), 0);
        for (const char* name : {"a", "b", "c"}) EXPECT_FALSE(fs::exists(target(name) + ".lock"));
    }
    EXPECT_EQ(clear_locked(), 0) << "an empty list";
}

// One process of TwoProcessesNeverInterleave, started by it as this program
// afresh (not a fork: the test process already runs threads) with the
// variable set to its mark and the folder; skipped when run on its own.
TEST_F(LockFileTest, AProcessOfTwoProcessesNeverInterleave) {
    const char* job = std::getenv(kWorkerVariable);
    if (!job || !*job) GTEST_SKIP() << "a process that TwoProcessesNeverInterleave starts";
    EXPECT_EQ(lockWorker(job[0], job + 1), 0);
}

// Two processes increment one counter file under the lock, by reading it and
// writing it back in two steps; any overlap would lose increments or
// interleave the begin/end marks of the journal.
TEST_F(LockFileTest, TwoProcessesNeverInterleave) {
    constexpr int kRounds = kWorkerRounds;
    std::ofstream(target("counter")) << 0;
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::test::startThisProgram(kWorkerVariable, (k == 0 ? "A" : "B") + root().string(),
                                               {"--gtest_filter=LockFileTest.AProcessOfTwoProcessesNeverInterleave",
                                                "--gtest_brief=1"});
        ASSERT_GT(children[k], 0);
    }
    for (pid_t child : children) EXPECT_EQ(::test::exitStatusOf(child), 0);
    int value = 0;
    std::ifstream(target("counter")) >> value;
    EXPECT_EQ(value, 2 * kRounds);
    std::string journal = peer::readFile(target("journal"));
    ASSERT_EQ(journal.size(), 4u * 2 * kRounds);
    for (std::size_t i = 0; i < journal.size(); i += 4) {
        EXPECT_EQ(journal[i], journal[i + 2]) << "at " << i;
        ASSERT_EQ(journal.substr(i + 1, 1) + journal.substr(i + 3, 1), "<>") << "at " << i;
    }
    EXPECT_FALSE(fs::exists(target("counter") + ".lock"));
}

}  // namespace
}  // namespace veskit::test
