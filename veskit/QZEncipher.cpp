/*
 * Implements the one-byte XOR transform: encipherForData does the work, and the other entry points
 * feed it raw bytes, a string's bytes or a dictionary's pretty JSON, then read the result back as
 * UTF-8 text, giving nothing when it is not valid.
 */
#include "veskit/QZEncipher.h"

#include "veskit/QZUtf8.h"
#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"

namespace veskit {

namespace {

std::optional<std::string> utf8Text(const foundation::Data& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!qzIsUtf8(text)) return std::nullopt;
    return text;
}

}  // namespace

foundation::Data QZEncipher::encipherForData(const foundation::Data& data) {
    // Only the low byte of the length counts: for 300 bytes, 300 & 0xFF is 44, plus the constant,
    // wrapped to 8 bits by the cast.
    const std::uint8_t mask =
        static_cast<std::uint8_t>((data.size() & 0xFF) + QZCipherKeySettings::configScrambleConstant());
    foundation::Data out(data);
    for (std::uint8_t& byte : out) byte ^= mask;
    return out;
}

std::optional<std::string> QZEncipher::encipherData(const foundation::Data& data) {
    return utf8Text(encipherForData(data));
}

std::optional<std::string> QZEncipher::encipherString(const std::string& string) {
    return encipherData(foundation::Data(string.begin(), string.end()));
}

std::optional<foundation::Data> QZEncipher::encipherForDict(const foundation::Value& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    auto json = dictionary.toJsonPretty();
    if (!json) return std::nullopt;
    return encipherForData(foundation::Data(json->begin(), json->end()));
}

std::optional<std::string> QZEncipher::encipherDict(const foundation::Value& dictionary) {
    auto data = encipherForDict(dictionary);
    if (!data) return std::nullopt;
    return utf8Text(*data);
}

}  // namespace veskit
