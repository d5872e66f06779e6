#pragma once

// Damaged forms of a text-metrics cache file that the program saved: each one a
// file that no launch may take sizes from, or, for the false ones, may take
// sizes from only until they are measured again.

#include <map>
#include <string>
#include <vector>

namespace test {

struct DamagedTextMetrics {
    const char* what;
    std::string bytes;
    bool atLaunch = false;  // shown to the program's launch too (a launch takes half a second)
};

// `good` is a file the program saved, with at least one entry of a measured
// text; each form changes its first entry's line "<key length> <width>
// <height>\n", or that of its first measured text, or the whole file.
inline std::vector<DamagedTextMetrics> damagedTextMetrics(const std::string& good) {
    const auto entry = good.find('\n', good.find('\n') + 1) + 1;  // after the header and the stamp
    const auto width = good.find(' ', entry) + 1;
    const auto height = good.find(' ', width) + 1;
    const auto lineEnd = good.find('\n', height);
    auto length = [&](const std::string& v) { return good.substr(0, entry) + v + good.substr(width - 1); };
    auto widthOf = [&](const std::string& v) { return good.substr(0, width) + v + good.substr(height - 1); };
    auto heightOf = [&](const std::string& v) { return good.substr(0, height) + v + good.substr(lineEnd); };
    // The first entry that measures a text (its key "M...", the text after a NUL), as a
    // size that no text of its own has.
    auto text = entry;
    while (text < good.size() && good.compare(good.find('\n', text) + 1, 1, "M") != 0)
        text = good.find('\n', text) + 1 + std::stoul(good.substr(text)) + 1;
    const auto textWidth = good.find(' ', text) + 1;
    const auto textHeight = good.find(' ', textWidth) + 1;
    auto textSize = [&](const std::string& width, const std::string& height) {
        return good.substr(0, textWidth) + width + " " + height + good.substr(good.find('\n', textHeight));
    };
    const auto widthNow = good.substr(textWidth, textHeight - 1 - textWidth);
    const auto heightNow = good.substr(textHeight, good.find('\n', textHeight) - textHeight);
    return {
        {"empty", ""},
        {"another file", "not a cache at all\n"},
        {"cut short", good.substr(0, good.size() - 4)},
        {"a width that is no number", widthOf("x")},
        {"a key longer than the file", length("999"), true},
        {"a key length of nan", length("nan"), true},
        {"a key length of inf", length("inf"), true},
        {"a key length of -1", length("-1"), true},
        {"a key length of 0", length("0")},
        {"a key length that is no whole number", length("2.5")},
        {"a key length of 2^63", length("9223372036854775808"), true},
        {"a key length of 2^64", length("18446744073709551616")},
        {"a width of 1e300", widthOf("1e300"), true},
        {"a width of -400", widthOf("-400"), true},
        {"a width of nan", widthOf("nan"), true},
        {"a height of inf", heightOf("inf")},
        {"a height of -1", heightOf("-1")},
        {"a height beyond the bound", heightOf("100001")},
        {"a text's width of -0", textSize("-0", heightNow), true},
        {"a text's width of 0", textSize("0", heightNow), true},
        {"a text's height of 0", textSize(widthNow, "0"), true},
        {"a text's width that is a denormal", textSize("4e-320", heightNow), true},
        {"a text's width that is no whole number of points", textSize(widthNow + ".5", heightNow)},
        {"a text's width at the bound", textSize("100000", heightNow), true},
    };
}

// The entries of a saved file: each key with its "<width> <height>".
inline std::map<std::string, std::string> textMetricsEntries(const std::string& bytes) {
    std::map<std::string, std::string> out;
    auto at = bytes.find('\n', bytes.find('\n') + 1) + 1;  // after the header and the stamp
    while (at < bytes.size()) {
        const auto sizeAt = bytes.find(' ', at) + 1;
        const auto keyAt = bytes.find('\n', sizeAt) + 1;
        const auto length = std::stoul(bytes.substr(at, sizeAt - 1 - at));
        out[bytes.substr(keyAt, length)] = bytes.substr(sizeAt, keyAt - 1 - sizeAt);
        at = keyAt + length + 1;
    }
    return out;
}

// `good` with every size made false though whole and in range, as no saved file
// has them: every text 1 x 1 (and every line 1 high), or every text 99,999 wide.
inline std::vector<DamagedTextMetrics> falseTextMetrics(const std::string& good) {
    auto rewritten = [&](auto size) {
        auto at = good.find('\n', good.find('\n') + 1) + 1;  // after the header and the stamp
        std::string out = good.substr(0, at);
        while (at < good.size()) {
            const auto width = good.find(' ', at) + 1;
            const auto height = good.find(' ', width) + 1;
            const auto lineEnd = good.find('\n', height);
            const auto keyEnd = lineEnd + 1 + std::stoul(good.substr(at));
            const bool line = good.compare(lineEnd + 1, 1, "L") == 0;  // a line's height, no width
            out += good.substr(at, width - at) +
                   size(line, good.substr(width, height - 1 - width), good.substr(height, lineEnd - height)) +
                   good.substr(lineEnd, keyEnd + 1 - lineEnd);
            at = keyEnd + 1;
        }
        return out;
    };
    return {
        {"every size 1 x 1", rewritten([](bool line, const std::string&, const std::string&) {
             return std::string(line ? "0 1" : "1 1");
         })},
        {"every text 99,999 wide", rewritten([](bool line, const std::string& width, const std::string& height) {
             return (line ? width : std::string("99999")) + " " + height;
         })},
    };
}

}  // namespace test
