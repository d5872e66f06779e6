#include "utility/time/QZTimeCalculate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/dispatch/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/SharedInstances.h"

namespace {

// Seconds from 1970-01-01 to 2001-01-01 00:00:00 UTC, the platform's reference date.
constexpr double kReferenceDateSince1970 = 978307200;

foundation::Date now() {
    auto wall = dispatch::Clock::current().wallNow().time_since_epoch();
    return foundation::Date{std::chrono::duration<double>(wall).count()};
}

std::optional<foundation::Date> parse(std::string_view text) {
    return foundation::DateFormatter(QZTimeCalculate::kTimeFormat).date(text);
}

// End minus start in seconds, with the platform's answers for a missing date.
double difference(std::string_view startTime, std::string_view endTime) {
    auto start = parse(startTime);
    auto end = parse(endTime);
    if (!end) return 0;
    if (!start) return end->secondsSince1970 - kReferenceDateSince1970;
    return end->secondsSince1970 - start->secondsSince1970;
}

}  // namespace

QZTimeCalculate& QZTimeCalculate::sharedInstance() { return foundation::SharedInstances::get<QZTimeCalculate>(); }

std::string QZTimeCalculate::getCurrentTime() const { return foundation::DateFormatter(kTimeFormat).string(now()); }

bool QZTimeCalculate::isShowGestureLock(std::string_view startTime, std::string_view endTime, double timeInterval) const {
    return difference(startTime, endTime) > timeInterval;
}

std::int32_t QZTimeCalculate::getDifferenceValueBeginTime(std::string_view beginTime, std::string_view endTime) const {
    double rounded = std::round(difference(beginTime, endTime));
    constexpr double kMin = std::numeric_limits<std::int32_t>::min(), kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(rounded)) return 0;
    return static_cast<std::int32_t>(std::clamp(rounded, kMin, kMax));
}

std::string QZTimeCalculate::getTimeSecondStr() const {
    char text[64];
    std::snprintf(text, sizeof text, "%f", now().secondsSince1970);
    return text;
}

std::string QZTimeCalculate::getTheTimeBeforeCurrentTime(double seconds) const {
    return foundation::DateFormatter(kTimeFormat).string(foundation::Date{now().secondsSince1970 - seconds});
}
