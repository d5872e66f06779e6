#pragma once

// Dates as text with a Unicode date pattern (for example "yyyy-MM-dd HH:mm:ss"),
// in the device's locale and time zone, over ICU. Each thread keeps one ICU
// formatter per pattern (made again after the time zone changes), so making a
// DateFormatter per call costs a lookup; objects may be used from any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace foundation {

class DateFormatter {
public:
    explicit DateFormatter(std::string_view pattern);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // The date as text; fields the pattern does not show (fractions of a
    // second, say) are dropped. Empty when the pattern is unusable.
    std::string string(Date date) const;
    // The date the text stands for, or nothing when the whole text does not
    // fit the pattern.
    [[nodiscard]] std::optional<Date> date(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The device's time zone identifier (for example "Asia/Shanghai").
std::string deviceTimeZone();
// Changes the device's time zone, as a user would in the system settings.
// False (and no change) for an unknown identifier.
[[nodiscard]] bool setDeviceTimeZone(std::string_view identifier);

}  // namespace foundation
