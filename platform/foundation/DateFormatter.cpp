/*
 * Formats and parses dates through ICU SimpleDateFormat objects cached per thread and per pattern.
 * A DateFormatter holds only its pattern and fetches this thread's formatter from formatterFor()
 * on each call. setDeviceTimeZone() bumps zoneChanges after installing the new default zone, so
 * every thread's next lookup builds a formatter in that zone.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace foundation {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Counts changes of the device's time zone: a formatter made before one is made again.
std::atomic<std::uint64_t> zoneChanges{0};

// This thread's ICU formatter of `pattern` in the device's locale and time
// zone, made on first use and kept; nullptr when the pattern is unusable.
icu::SimpleDateFormat* formatterFor(const std::string& pattern) {
    struct Kept {
        std::uint64_t zoneChanges = 0;
        std::unique_ptr<icu::SimpleDateFormat> format;
    };
    // The map is emptied all at once, not trimmed: with 64 patterns kept, a 65th clears every
    // entry before it is stored.
    constexpr std::size_t kMostPatterns = 64;  // past this many, this thread starts again
    thread_local std::unordered_map<std::string, Kept> kept;
    const auto changes = zoneChanges.load(std::memory_order_acquire);
    if (auto it = kept.find(pattern); it != kept.end() && it->second.zoneChanges == changes)
        return it->second.format.get();
    if (kept.size() >= kMostPatterns) kept.clear();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(fromUtf8(pattern), icu::Locale::getDefault(), status);
    // A failed pattern is cached as nullptr, so later calls get nullptr without rebuilding until
    // the zone changes or the map clears.
    if (U_FAILURE(status)) format.reset();
    else format->setLenient(false);
    auto& entry = kept[pattern];
    entry = Kept{changes, std::move(format)};
    return entry.format.get();
}

}  // namespace

struct DateFormatter::Impl {
    std::string pattern;
};

DateFormatter::DateFormatter(std::string_view pattern) : impl_(std::make_unique<Impl>(Impl{std::string(pattern)})) {}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::string(Date date) const {
    auto* format = formatterFor(impl_->pattern);
    if (!format) return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.secondsSince1970 * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    auto* format = formatterFor(impl_->pattern);
    if (!format || text.empty()) return std::nullopt;
    icu::UnicodeString input = fromUtf8(text);
    icu::ParsePosition position(0);
    UDate parsed = format->parse(input, position);
    // Fails unless the whole text was consumed without error; trailing characters after a valid
    // match leave the index short of the length.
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
    // ICU returns the unknown zone rather than null for an unrecognised id, hence this comparison.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return false;
    icu::TimeZone::adoptDefault(zone.release());
    // Bumped only after the new default is adopted; the release pairs with the acquire load in
    // formatterFor.
    zoneChanges.fetch_add(1, std::memory_order_release);
    return true;
}

}  // namespace foundation
