/*
 * Looks up built-in values in the bundle's "Keys" property list, reading it again on every call.
 * Text comes back by key, and hexBytes turns that text into bytes, two digits per byte. A missing
 * or non-dictionary resource, odd-length text or any non-hex digit gives an empty result.
 */
#include "utility/settings/QZKeySettings.h"

#include "platform/foundation/Bundle.h"

namespace {

foundation::Value keys() {
    auto plist = foundation::bundle::plistResource("Keys");
    return plist && plist->isDictionary() ? *plist : foundation::Value();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string QZKeySettings::text(std::string_view key) { return keys()[key].stringValue(); }

foundation::Data QZKeySettings::hexBytes(std::string_view key) {
    std::string hex = text(key);
    if (hex.size() % 2 != 0) return {};
    foundation::Data out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        // The first digit is the high nibble: "7f" gives 7 * 16 + 15 = 127.
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}
