// Time texts and the lock-interval test, on the manual clock.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/DateFormatter.h"
#include "tests/support/LumenhallTest.h"
#include "utility/time/QZTimeCalculate.h"

namespace {

// The device is in UTC+8 (no daylight saving); the clock starts at
// 2020-01-01 02:00:00 UTC, which is 2020-01-01 10:00:00 on the device.
class TimeCalculateTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        savedZone_ = foundation::deviceTimeZone();
        ASSERT_TRUE(foundation::setDeviceTimeZone("Asia/Shanghai"));
        clock().setWallNow(std::chrono::system_clock::time_point(std::chrono::seconds(1577844000)));
    }
    void TearDown() override {
        EXPECT_TRUE(foundation::setDeviceTimeZone(savedZone_));
        LumenhallTest::TearDown();
    }
    QZTimeCalculate& time() { return QZTimeCalculate::sharedInstance(); }
    std::string savedZone_;
};

TEST_F(TimeCalculateTest, CurrentTimeTexts) {
    EXPECT_EQ(time().getCurrentTime(), "2020-01-01 10:00:00");
    EXPECT_EQ(time().getTimeSecondStr(), "1577844000.000000");
    EXPECT_EQ(time().getTheTimeBeforeCurrentTime(61), "2020-01-01 09:58:59");
    advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(time().getCurrentTime(), "2020-01-01 10:00:01");
    EXPECT_EQ(time().getTimeSecondStr(), "1577844001.500000");

    // The calendar year: 2019-12-30 lies in week 1 of 2020.
    clock().setWallNow(std::chrono::system_clock::time_point(std::chrono::seconds(1577678400)));
    EXPECT_EQ(time().getCurrentTime(), "2019-12-30 12:00:00");
}

TEST_F(TimeCalculateTest, LockIsDueOnlyAfterMoreThanTheInterval) {
    const struct {
        const char* start;
        const char* end;
        double interval;
        bool locks;
    } cases[] = {
        {"2020-01-01 10:00:00", "2020-01-01 10:05:00", 300, false},  // exactly the interval
        {"2020-01-01 10:00:00", "2020-01-01 10:05:01", 300, true},
        {"2020-01-01 23:59:59", "2020-01-02 00:05:00", 300, true},
        {"2020-01-01 10:05:00", "2020-01-01 10:00:00", 0, false},    // end before start
        {"2020-01-01 10:00:00", "2020-01-01 10:00:00", 0, false},
        {"2020-01-01 10:00:00", "", 0, false},                       // no end: difference 0
        {"2020-01-01 10:00:00", "10:05:01", 0, false},
        // No recorded start: the difference counts from 2001-01-01, so the lock is due.
        {"", "2020-01-01 10:05:01", 300, true},
        {"garbage", "2020-01-01 10:05:01", 300, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time().isShowGestureLock(c.start, c.end, c.interval), c.locks) << c.start << " -> " << c.end;
    }
}

TEST_F(TimeCalculateTest, LockFollowsTheClock) {
    std::string left = time().getCurrentTime();
    advance(std::chrono::seconds(300));
    EXPECT_FALSE(time().isShowGestureLock(left, time().getCurrentTime(), 300));
    advance(std::chrono::seconds(1));
    EXPECT_TRUE(time().isShowGestureLock(left, time().getCurrentTime(), 300));
}

TEST_F(TimeCalculateTest, DifferenceInWholeSeconds) {
    EXPECT_EQ(time().getDifferenceValueBeginTime("2020-01-01 23:59:59", "2020-01-02 00:00:01"), 2);
    EXPECT_EQ(time().getDifferenceValueBeginTime("2020-01-02 00:00:01", "2020-01-01 23:59:59"), -2);
    EXPECT_EQ(time().getDifferenceValueBeginTime("2020-01-01 10:00:00", "x"), 0);
    // 2001-01-01 08:00:00 on the device is the reference date itself.
    EXPECT_EQ(time().getDifferenceValueBeginTime("", "2001-01-01 08:00:10"), 10);
    EXPECT_EQ(time().getDifferenceValueBeginTime("", "2020-01-01 10:00:00"), 1577844000 - 978307200);
}

}  // namespace
