#pragma once

// Moments as "yyyy-MM-dd HH:mm:ss" texts (calendar year, 24-hour clock, whole
// seconds, the device's locale and time zone) and arithmetic on them. The
// current time comes from dispatch::Clock (wall time). No state; safe from
// any thread.
//
// A text that does not parse stands for no date: a missing end makes a
// difference of 0; a missing start makes it the end's seconds since
// 2001-01-01 00:00:00 UTC.

#include <cstdint>
#include <string>
#include <string_view>

class QZTimeCalculate {
public:
    static QZTimeCalculate& sharedInstance();

    // The current time as a time text.
    std::string getCurrentTime() const;
    // True when the end is strictly more than `timeInterval` seconds after the
    // start; exactly the interval is false.
    bool isShowGestureLock(std::string_view startTime, std::string_view endTime, double timeInterval) const;
    // End minus start in seconds, rounded half away from zero (clamped to 32 bits).
    std::int32_t getDifferenceValueBeginTime(std::string_view beginTime, std::string_view endTime) const;
    // The current time in seconds since 1970-01-01 00:00:00 UTC, six decimals.
    std::string getTimeSecondStr() const;
    // The time text of the current time less `seconds`.
    std::string getTheTimeBeforeCurrentTime(double seconds) const;

    static constexpr std::string_view kTimeFormat = "yyyy-MM-dd HH:mm:ss";
};
