/*
 * Thin wrappers that build a fresh platform formatter for the given pattern on each call.
 */
#include "utility/date/NSStringDateFormat.h"

#include "platform/foundation/DateFormatter.h"

std::string NSStringDateFormat::dateToString(foundation::Date date, std::string_view format) {
    return foundation::DateFormatter(format).string(date);
}

std::optional<foundation::Date> NSStringDateFormat::dateFromString(std::string_view text, std::string_view format) {
    return foundation::DateFormatter(format).date(text);
}

// Milliseconds become seconds, so 1500 gives a date 1.5 seconds after the epoch.
foundation::Date NSStringDateFormat::timeStampToDate(double milliseconds) { return foundation::Date{milliseconds / 1000}; }
