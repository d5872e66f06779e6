#pragma once

// The time stamp of an erase order: the server's time of the order, compared
// as a signed 64-bit integer with the erase time stamp stored after the last
// erase, so that one order is not carried out twice.
//
// Every reader of an order's stamp (the result-code handler, login and
// re-login, the logout reply, the MQTT command document) and the store of
// the erase time stamp read it here, by one rule.
//
// Safe from any thread, as the settings store is.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

struct QZEraseTimeStamp {
    // A usable stamp: an integer, a real number without a fraction that fits
    // 64 bits, or a text of decimal digits with an optional sign (nothing
    // else in it). Nothing for anything else (missing, null, empty, other text,
    // a fraction, a bool, an array...).
    static std::optional<std::int64_t> value(const foundation::Value& stamp);
    static std::optional<std::int64_t> value(const std::optional<std::string>& stamp);

    // The stored erase time stamp; nothing when none (or no usable one) is stored.
    static std::optional<std::int64_t> stored();

    // Whether an order of the result-code handler, login or re-login is to be
    // carried out: no erase time stamp stored (none or empty text), or the
    // stored one smaller than the order's. A missing or unusable stamp, the
    // order's or the stored one, counts as 0 (logged), so an order without a
    // stamp is carried out while no erase time stamp is stored.
    static bool orderIsNew(const std::optional<std::string>& orderStamp);

    // The rule of the MQTT channel: a missing stored stamp and a missing or
    // unusable order stamp both count as 0; the order is new when the stored
    // (or `pending`, when larger) stamp is smaller than the order's.
    static bool orderIsNewer(const foundation::Value& orderStamp, std::optional<std::int64_t> pending);
};
