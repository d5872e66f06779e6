/*
 * Gets a date's week-based year and week number from an ICU calendar of the default locale.
 */
#include "platform/foundation/Calendar.h"

#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace foundation::calendar {

WeekOfYear weekOfYear(Date date) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) return {};
    // ICU counts milliseconds, hence the scaling. An error in any step leaves status failed, which
    // yields the zero pair.
    calendar->setTime(static_cast<UDate>(date.secondsSince1970 * 1000.0), status);
    WeekOfYear result;
    result.yearForWeekOfYear = calendar->get(UCAL_YEAR_WOY, status);
    result.weekOfYear = calendar->get(UCAL_WEEK_OF_YEAR, status);
    return U_SUCCESS(status) ? result : WeekOfYear{};
}

}  // namespace foundation::calendar
