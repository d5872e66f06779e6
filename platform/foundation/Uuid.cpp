/*
 * Makes version 4 UUID text from 16 bytes of OpenSSL's random source, with the version and variant
 * bits set, written as upper-case hexadecimal.
 */
#include "platform/foundation/Uuid.h"

#include <array>
#include <cstdint>

#include <openssl/rand.h>

#include "platform/foundation/Log.h"

namespace foundation {

std::string makeUuidString() {
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        PLATFORM_LOG(foundation::LogLevel::Error, "random source failed; no UUID made");
        return {};
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace foundation
