// The lock state mirrored into the framework: the lock time in whole minutes
// and the gesture passcode, read back as the managed applications' engine
// reads them (the framework's container, found by name).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

// Set on the SDK in SetUp and used again to find the framework's container.
constexpr const char* kGroup = "group.com.tavrix.lockstate";

class LockStateTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        // Must be set before any write so the framework resolves the group container.
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
        store().setClientUserId(std::string("u1"));
    }
    QZDatabaseOperation& op() { return QZDatabaseOperation::sharedInstance(); }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
    // The common policy directory inside the group container, where "timeOut" and "passcode" are
    // written.
    fs::path policy() const {
        return foundation::sandbox::appGroupContainer(kGroup) / "group" / "dir" / "common" / "policy";
    }
    // A file of the common policy directory through the framework's container reader.
    Value readPolicyFile(const std::string& name) const {
        // Looks up the reader operation by class and selector names. If the runtime has none, an
        // empty Value is returned, so the comparisons fail instead of crashing.
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) return {};
        return read(Value((policy() / name).string()));
    }
    static Value::Array pattern(std::initializer_list<int> points) {
        Value::Array out;
        for (int p : points) out.emplace_back(p);
        return out;
    }
    // Writes the text to a scratch file and hashes it with the system md5sum, keeping the first 32
    // hex characters. On failure it returns a marker that cannot equal any hash.
    std::string md5sum(const std::string& text) {
        const auto scratch = root() / "md5-input";
        std::ofstream(scratch, std::ios::binary) << text;
        auto [status, out] = test::runCommand("md5sum '" + scratch.string() + "'");
        return status == 0 ? out.substr(0, 32) : "md5sum failed";
    }
    // Waits for queued background work. Gesture writes land only after this, while lock-time
    // writes are checked without it.
    void settle() { ASSERT_TRUE(dispatch::waitForBackgroundWork()); }
};

TEST_F(LockStateTest, LockTimeGoesToTheFrameworkInWholeMinutesAndStaysInSecondsHere) {
    const struct {
        double seconds;
        const char* minutes;  // what the engine reads from "timeOut"
        const char* copy;     // the application's own copy
    } cases[] = {
        {0, "0", "0.000000"},      {30, "0", "30.000000"},       {59, "0", "59.000000"},
        {60, "1", "60.000000"},    {90, "1", "90.000000"},       {300, "5", "300.000000"},
        {1800, "30", "1800.000000"}, {299.9, "4", "299.900000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        op().setSandBoxAPPAndRYNLockTime(c.seconds);
        EXPECT_EQ(readPolicyFile("timeOut"), Value(c.minutes));
        EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>(c.copy));
    }
}

TEST_F(LockStateTest, ANegativeOrUnreadableLockTimeChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Negative, NaN, infinite and overly large values are all rejected. No policy file is created
    // and no copy is stored.
    for (double seconds : {-1.0, nan, inf, 1e300, 5.6e20}) {
        SCOPED_TRACE(seconds);
        op().setSandBoxAPPAndRYNLockTime(seconds);
        EXPECT_FALSE(fs::exists(policy() / "timeOut"));
        EXPECT_FALSE(store().rynAndSandBoxAppLockTime());
    }

    op().setSandBoxAPPAndRYNLockTime(300);
    // Rejected values after a valid 300 leave both "5" and "300.000000" in place.
    for (double seconds : {-1.0, nan, 1e300}) op().setSandBoxAPPAndRYNLockTime(seconds);
    EXPECT_EQ(readPolicyFile("timeOut"), Value("5"));
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>("300.000000"));
}

TEST_F(LockStateTest, AFailedFrameworkWriteIsLoggedAndTheCopyIsStillKept) {
    test::LogCapture log(root() / "log");
    // The policy directory cannot be made: a plain file stands where it goes.
    fs::create_directories(policy().parent_path());
    // A plain file stands at the policy path, so the directory cannot be created there.
    std::ofstream(policy()) << "not a folder";
    op().setSandBoxAPPAndRYNLockTime(600);
    // The local copy is stored even though the framework write failed.
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), std::optional<std::string>("600.000000"));
    EXPECT_NE(log.text().find("沙箱统一应用锁超时时间设置失败 -fail"), std::string::npos);
}

TEST_F(LockStateTest, APatternBecomesTheMd5OfItsJoinedPointsAndRestartsTheIdleInterval) {
    // A fixed old time, so the check can see that setting a pattern rewrites it.
    store().setGestureLockTimeRecord(std::string("2000-01-01 00:00:00"));
    op().setSandBoxGestureLockWith(pattern({1, 2, 3, 6, 9}));
    settle();
    // The points are joined with no separator, so 1,2,3,6,9 hashes the text "12369".
    EXPECT_EQ(readPolicyFile("passcode"), Value(md5sum("12369")));
    const auto record = store().gestureLockTimeRecord();
    ASSERT_TRUE(record);
    EXPECT_NE(*record, "2000-01-01 00:00:00");

    // Nothing removes the passcode and keeps the time record.
    op().setSandBoxGestureLockWith(std::nullopt);
    settle();
    EXPECT_FALSE(fs::exists(policy() / "passcode"));
    EXPECT_EQ(store().gestureLockTimeRecord(), record);

    // An empty pattern clears like nothing.
    op().setSandBoxGestureLockWith(pattern({4, 5, 6, 7}));
    op().setSandBoxGestureLockWith(Value::Array{});
    settle();
    EXPECT_FALSE(fs::exists(policy() / "passcode"));
}

TEST_F(LockStateTest, WritesLandInCallOrderSoOffThenAPatternEndsWithThePattern) {
    // Twenty rounds of pattern, off, pattern. If the queued writes ran out of order, the file
    // could end empty or hold "1598".
    for (int round = 0; round < 20; ++round) {
        op().setSandBoxGestureLockWith(pattern({1, 5, 9, 8}));
        op().setSandBoxGestureLockWith(std::nullopt);
        op().setSandBoxGestureLockWith(pattern({7, 4, 1, 2}));
    }
    settle();
    // The last call's pattern, 7412, is on file.
    EXPECT_EQ(readPolicyFile("passcode"), Value(md5sum("7412")));
}

}  // namespace
