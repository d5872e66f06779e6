/*
 * Converts erase time stamps held as values or texts into 64-bit integers. It also decides whether
 * an erase order is newer than the last one carried out, reading the stored stamp from the local
 * persistence store.
 */
#include "utility/logOut/QZEraseTimeStamp.h"

#include <charconv>
#include <cmath>

#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

std::optional<std::int64_t> QZEraseTimeStamp::value(const foundation::Value& stamp) {
    if (stamp.isInteger()) return stamp.intValue();
    if (stamp.isReal()) {
        const double number = stamp.doubleValue();
        // A whole real goes through foundation::integerFromReal: 12.0 gives 12, 1.5 gives nothing.
        return number == std::trunc(number) ? foundation::integerFromReal(number) : std::nullopt;
    }
    const auto* text = stamp.asString();
    if (!text || text->empty()) return std::nullopt;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // Only a leading '+' is skipped here; std::from_chars accepts a '-' itself.
    if (*begin == '+') ++begin;
    std::int64_t number = 0;
    auto [last, ec] = std::from_chars(begin, end, number);
    // The whole text must be used and must fit 64 bits: "+" alone, "12a" and an out-of-range
    // number all give nothing.
    if (begin == end || ec != std::errc() || last != end) return std::nullopt;
    return number;
}

std::optional<std::int64_t> QZEraseTimeStamp::value(const std::optional<std::string>& stamp) {
    return stamp ? value(foundation::Value(*stamp)) : std::nullopt;
}

std::optional<std::int64_t> QZEraseTimeStamp::stored() {
    return value(QZLocalPersistenceUtil::sharedInstance().eraseTimestamp());
}

bool QZEraseTimeStamp::orderIsNew(const std::optional<std::string>& orderStamp) {
    const auto storedText = QZLocalPersistenceUtil::sharedInstance().eraseTimestamp();
    // With nothing stored, the order is new at once and its own stamp is never read.
    if (!storedText || storedText->empty()) return true;
    const auto order = value(orderStamp);
    if (!order) QZLOG("eraseDevice: the erase order has no usable time stamp; it counts as 0");
    const auto last = value(foundation::Value(*storedText));
    if (!last) QZLOG("eraseDevice: the stored erase time stamp is not a number; it counts as 0");
    // Example: stored "100" and order "100" give 100 < 100, which is false, so the order counts as
    // already carried out.
    if (last.value_or(0) < order.value_or(0)) return true;
    QZLOGF("eraseDevice: an erase of time stamp %lld was already carried out",
           static_cast<long long>(last.value_or(0)));
    return false;
}

bool QZEraseTimeStamp::orderIsNewer(const foundation::Value& orderStamp, std::optional<std::int64_t> pending) {
    const auto order = value(orderStamp);
    // An absent order stamp is not logged; only a present but unusable one is.
    if (!order && !orderStamp.isNothing())
        QZLOG("eraseDevice: the erase order's time stamp is not a number; it counts as 0");
    std::int64_t done = stored().value_or(0);
    // Example: stored 100, pending 150, order 120: done becomes 150 and 150 < 120 fails, so the
    // order is refused.
    if (pending && *pending > done) done = *pending;
    if (done < order.value_or(0)) return true;
    QZLOG("eraseDevice: an erase with this time stamp was already carried out");
    return false;
}
