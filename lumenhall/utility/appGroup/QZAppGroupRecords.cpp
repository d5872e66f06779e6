/*
 * Reads and writes the small files that the app-group records use: dictionaries stored as XML
 * property lists, and text stored as UTF-32 with a byte-order mark. Writes go through
 * writeFileAtomic. Readers return nullopt for a missing file, and log before returning nullopt for
 * a file that does not parse. A strict UTF-8 decoder and an encoder sit behind the UTF-32 pair.
 * isSafeRelativePath checks paths given by callers before they are joined to a container.
 */
#include "utility/appGroup/QZAppGroupRecords.h"

#include <cstdint>

#include "platform/foundation/Files.h"
#include "utility/log/LogHelper.h"

namespace appgroup {

namespace fs = std::filesystem;

// The checks run in order: the value must be a dictionary, it must have a plist form, and then the
// write must succeed. Each refusal logs only the file name.
bool writeDictionary(const fs::path& path, const foundation::Value& dictionary) {
    if (!dictionary.isDictionary()) {
        QZLOGF("record %s not written: no dictionary given", path.filename().c_str());
        return false;
    }
    auto bytes = dictionary.toXmlPlist();
    if (!bytes) {
        QZLOGF("record %s not written: the dictionary has no property-list form", path.filename().c_str());
        return false;
    }
    if (!foundation::files::writeFileAtomic(path, *bytes)) {
        QZLOGF("record %s could not be written", path.filename().c_str());
        return false;
    }
    return true;
}

std::optional<foundation::Value> readDictionary(const fs::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return std::nullopt;
    auto value = foundation::Value::fromPlist(*bytes);
    if (!value) {
        QZLOGF("record %s is no property list; read as empty", path.filename().c_str());
        return std::nullopt;
    }
    if (!value->isDictionary()) {
        QZLOGF("record %s holds no dictionary; read as empty", path.filename().c_str());
        return std::nullopt;
    }
    return value;
}

namespace {

// A Unicode scalar value is at most U+10FFFF and lies outside the surrogate range D800 to DFFF.
bool isScalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Strict UTF-8 decoding: no overlong forms, surrogates or values past U+10FFFF.
bool nextCodePoint(std::string_view text, std::size_t& i, std::uint32_t& out) {
    // Reads one code point at i. On success i moves past the whole sequence; on failure i is left
    // unchanged.
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    std::uint8_t b0 = byte(i);
    int extra = 0;
    std::uint32_t c = 0, min = 0;
    if (b0 < 0x80) { out = b0; ++i; return true; }
    // The lead byte gives the count of continuation bytes and the smallest value that length may
    // encode. A stray continuation byte or a lead of 0xF8 or above is refused.
    if ((b0 & 0xE0) == 0xC0) { extra = 1; c = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; c = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; c = b0 & 0x07; min = 0x10000; }
    else return false;
    // The whole sequence must fit in the text. For a two-byte form at i = size-2, i+1 = size-1,
    // which passes.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        std::uint8_t b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    // Example: C3 A9 gives 0x03, then (0x03<<6)|0x29 = 0xE9, which is accepted. C0 80 decodes to
    // 0, which is below min 0x80, so it is refused as overlong.
    if (c < min || !isScalar(c)) return false;
    out = c;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::optional<std::string> encodeUtf32(std::string_view utf8) {
    // Empty input gives only the four mark bytes; "A" gives FF FE 00 00 41 00 00 00.
    std::string out = {'\xFF', '\xFE', '\0', '\0'};  // byte-order mark, little-endian
    out.reserve(4 + utf8.size() * 4);
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint32_t c = 0;
        if (!nextCodePoint(utf8, i, c)) return std::nullopt;
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((c >> shift) & 0xFF));
    }
    return out;
}

std::optional<std::string> decodeUtf32(std::string_view bytes) {
    // An empty input passes and decodes to an empty string, and so does a mark alone.
    if (bytes.size() % 4 != 0) return std::nullopt;
    auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k])); };
    auto little = [&](std::size_t k) { return at(k) | at(k + 1) << 8 | at(k + 2) << 16 | at(k + 3) << 24; };
    auto big = [&](std::size_t k) { return at(k) << 24 | at(k + 1) << 16 | at(k + 2) << 8 | at(k + 3); };
    bool isLittle = false;
    std::size_t start = 0;
    // The little-endian mark is tried first. With no mark, the bytes are read big-endian from
    // offset 0 and the first unit counts as text.
    if (bytes.size() >= 4 && little(0) == 0xFEFF) {
        isLittle = true;
        start = 4;
    } else if (bytes.size() >= 4 && big(0) == 0xFEFF) {
        start = 4;
    }
    std::string out;
    for (std::size_t k = start; k < bytes.size(); k += 4) {
        std::uint32_t c = isLittle ? little(k) : big(k);
        // One surrogate, or one value past U+10FFFF, fails the decoding of the whole input.
        if (!isScalar(c)) return std::nullopt;
        appendUtf8(out, c);
    }
    return out;
}

bool writeUtf32Text(const fs::path& path, std::string_view utf8) {
    auto bytes = encodeUtf32(utf8);
    if (!bytes) {
        QZLOGF("text file %s not written: the text is not UTF-8", path.filename().c_str());
        return false;
    }
    return foundation::files::writeFileAtomic(path, *bytes);
}

std::optional<std::string> readUtf32Text(const fs::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return std::nullopt;
    auto text = decodeUtf32(*bytes);
    // A missing file returns nullopt without a log; only a failed decode is logged.
    if (!text) QZLOGF("text file %s is not UTF-32; read as empty", path.filename().c_str());
    return text;
}

bool isSafeRelativePath(std::string_view relative) {
    // Empty paths, absolute paths and paths holding a NUL are refused outright.
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Using `<=` lets the part after the final slash be checked. A trailing or doubled slash
    // yields an empty part, which passes. For example, "a/../b" fails on "..", and "a\\b" fails on
    // the backslash.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view part = relative.substr(start, end - start);
        if (part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace appgroup
