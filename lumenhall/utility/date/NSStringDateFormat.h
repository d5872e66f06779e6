#pragma once

// Dates to text and back with a Unicode date pattern, in the device's locale
// and time zone. Stateless; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class NSStringDateFormat {
public:
    // The date as text in `format` (for example "yyyy-MM-dd HH:mm:ss").
    static std::string dateToString(foundation::Date date, std::string_view format);
    // The date of the text, or nothing when the text does not fit the format.
    static std::optional<foundation::Date> dateFromString(std::string_view text, std::string_view format);
    // The date `milliseconds` after 1970-01-01 00:00:00 UTC.
    static foundation::Date timeStampToDate(double milliseconds);
};
