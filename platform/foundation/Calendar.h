#pragma once

// Calendar fields of a date in the device's current calendar and time zone.

#include "platform/foundation/Value.h"

namespace foundation::calendar {

struct WeekOfYear {
    int yearForWeekOfYear = 0;  // the week-based year the week belongs to
    int weekOfYear = 0;         // 1-based, by the locale's first weekday and minimal days
    friend bool operator==(const WeekOfYear&, const WeekOfYear&) = default;
};

// The week of the year of `date`; a zero pair when the calendar cannot be made.
WeekOfYear weekOfYear(Date date);

}  // namespace foundation::calendar
