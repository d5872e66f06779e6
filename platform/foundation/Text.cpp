/*
 * Converts and inspects UTF-8 text through ICU: conversion to and from UTF-16, validity checks,
 * trimming, splitting and boundary finding. Line and grapheme boundaries come from an ICU break
 * iterator run over the UTF-16 form, and byteOffsetsOfUnits maps each UTF-16 offset it reports
 * back to a byte offset, so callers only ever see byte positions. wholeCharacterPrefix counts
 * UTF-16 units to find a cut, then moves it back onto a grapheme end found by graphemeEnds. No
 * state is kept between calls; each boundary search makes its own iterator.
 */
#include "platform/foundation/Text.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace foundation::text {

std::u16string toUtf16(std::string_view utf8) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

std::string fromUtf16(std::u16string_view utf16) {
    icu::UnicodeString s(utf16.data(), static_cast<int32_t>(utf16.size()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves i past the sequence and sets c negative when it is ill-formed, so the
        // first bad sequence ends the check.
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

bool isWhitespaceOrNewline(char32_t c) {
    // Tab through carriage return and U+0085 are control characters, not separators, so they are
    // matched before the general category is asked.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string trimWhitespaceAndNewlines(std::string_view utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c))) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        // A text of only white space leaves begin at length, so this loop never runs and the
        // result is empty.
        U8_PREV(s, 0, prev, c);
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c))) break;
        end = prev;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

namespace {

// Byte offset in `utf8` of every UTF-16 offset 0..length of its UTF-16 form.
std::vector<std::size_t> byteOffsetsOfUnits(std::string_view utf8) {
    std::vector<std::size_t> offsets;
    offsets.reserve(utf8.size() + 1);
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        // Ill-formed bytes are read as U+FFFD, one unit, so the scan never stops early.
        U8_NEXT_OR_FFFD(s, i, length, c);
        offsets.push_back(static_cast<std::size_t>(start));
        // A code point outside the BMP takes two UTF-16 units, so both units map to its first
        // byte; "a😀" (1 and 4 bytes) gives 0, 1, 1, 5.
        if (U16_LENGTH(c) == 2) offsets.push_back(static_cast<std::size_t>(start));
    }
    offsets.push_back(utf8.size());
    return offsets;
}

template <class Visit>
void forEachBoundary(std::string_view utf8, bool line, Visit visit) {
    if (utf8.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(line ? icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status)
                                                : icu::BreakIterator::createCharacterInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !it) {
        // Without an iterator the whole text is reported as one boundary at its end, marked hard.
        visit(utf8.size(), true);
        return;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    std::vector<std::size_t> bytes = byteOffsetsOfUnits(utf8);
    it->setText(text);
    for (int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next()) {
        // Rule statuses from UBRK_LINE_HARD up to its limit mark a break that must be taken.
        bool hard = line && it->getRuleStatus() >= UBRK_LINE_HARD && it->getRuleStatus() < UBRK_LINE_HARD_LIMIT;
        // The index is clamped to the table's last entry, the text's end, so an offset past the
        // table cannot read beyond it.
        std::size_t index = std::min(static_cast<std::size_t>(at), bytes.size() - 1);
        visit(bytes[index], hard);
    }
}

}  // namespace

std::vector<LineBreak> lineBreaks(std::string_view utf8) {
    std::vector<LineBreak> out;
    forEachBoundary(utf8, true, [&](std::size_t offset, bool hard) { out.push_back({offset, hard}); });
    return out;
}

std::vector<std::size_t> graphemeEnds(std::string_view utf8) {
    std::vector<std::size_t> out;
    forEachBoundary(utf8, false, [&](std::size_t offset, bool) { out.push_back(offset); });
    return out;
}

std::size_t wholeCharacterPrefix(std::string_view utf8, std::size_t maxUnits) {
    // No text has more UTF-16 units than bytes.
    if (utf8.size() <= maxUnits) return utf8.size();
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    // The byte offset after `maxUnits` units, and the end of the code point that follows it.
    int32_t at = 0;
    std::size_t units = 0;
    while (at < length) {
        int32_t next = at;
        UChar32 c;
        U8_NEXT_OR_FFFD(s, next, length, c);
        units += static_cast<std::size_t>(U16_LENGTH(c));
        if (units > maxUnits) break;
        at = next;
    }
    // The cut reached the end: the whole text fits.
    if (at >= length) return utf8.size();
    // Even the first code point takes more units than allowed.
    if (at == 0) return 0;
    // Whether `at` is a boundary depends only on what lies before it and the
    // code point at it, so the boundaries of that much text are the real ones.
    int32_t look = at;
    UChar32 c;
    // The code point at the cut is included so the iterator can tell whether the cut is a
    // boundary.
    U8_NEXT_OR_FFFD(s, look, length, c);
    (void)c;
    std::size_t keep = 0;
    // The last grapheme end not past the cut is kept: "abe" plus U+0301 (5 bytes) with maxUnits 3
    // cuts at byte 3, the ends are 1, 2, 5, so 2 is returned.
    for (std::size_t end : graphemeEnds(utf8.substr(0, static_cast<std::size_t>(look)))) {
        if (end > static_cast<std::size_t>(at)) break;
        keep = end;
    }
    return keep;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest of the text is the last piece, empty when the text ends with the separator;
            // "a,,b" split on "," gives "a", "", "b".
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace foundation::text
