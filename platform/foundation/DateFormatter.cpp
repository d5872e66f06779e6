#include "platform/foundation/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace foundation {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(fromUtf8(pattern), icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) return;
    format->setLenient(false);
    impl_->format = std::move(format);
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(Date date) const {
    if (!impl_->format) return {};
    icu::UnicodeString text;
    impl_->format->format(static_cast<UDate>(date.secondsSince1970 * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    if (!impl_->format || text.empty()) return std::nullopt;
    icu::UnicodeString input = fromUtf8(text);
    icu::ParsePosition position(0);
    UDate parsed = impl_->format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date{parsed / 1000.0};
}

std::string deviceTimeZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

bool setDeviceTimeZone(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(fromUtf8(identifier)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return false;
    icu::TimeZone::adoptDefault(zone.release());
    return true;
}

}  // namespace foundation
