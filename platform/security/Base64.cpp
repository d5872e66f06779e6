/*
 * Encodes bytes to padded standard Base64 through OpenSSL's EVP_EncodeBlock and decodes it with a
 * strict hand-written loop. The three encode overloads share the pointer version. decode accepts
 * only whole four-character groups and allows "=" only in the third or fourth place of the last
 * group.
 */
#include "platform/security/Base64.h"

#include <algorithm>

#include <openssl/evp.h>

namespace security::base64 {

std::string encode(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return {};
    // Every 3 input bytes, and a final 1 or 2, become 4 characters: 5 bytes give 4 * (7 / 3) = 8.
    std::string out(4 * ((size + 2) / 3), '\0');
    int written = 0;
    // EVP_EncodeBlock takes an int length; encode in chunks that are a multiple of 3.
    constexpr std::size_t kChunk = 3 * (1u << 24);
    std::size_t in = 0, at = 0;
    while (in < size) {
        // A chunk of 3 * 2^24 bytes fits an int, and only the last chunk can be short enough to
        // need padding, so the pieces join into one valid text.
        std::size_t n = std::min(kChunk, size - in);
        written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at), bytes + in, static_cast<int>(n));
        // Advances by what EVP_EncodeBlock reports written; the final resize trims the string to
        // that total.
        at += static_cast<std::size_t>(written);
        in += n;
    }
    out.resize(at);
    return out;
}

std::string encode(const foundation::Data& data) { return encode(data.data(), data.size()); }

std::string encode(std::string_view bytes) {
    return encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

namespace {

int value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<foundation::Data> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    foundation::Data out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            char c = text[i + j];
            // "=" counts as padding only in the last group, from its third place on: "QQ==" packs
            // 16 and 16 into 0x410000 and yields the single byte 0x41.
            if (c == '=' && last && j >= 2) {
                v[j] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;  // data after padding
            v[j] = value(c);
            if (v[j] < 0) return std::nullopt;
        }
        // The four 6-bit values form 24 bits, split high to low into bytes; each padding character
        // drops one trailing byte.
        std::uint32_t n = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace security::base64
