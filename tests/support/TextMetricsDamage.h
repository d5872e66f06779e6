#pragma once

// Damaged forms of a text-metrics cache file that the program saved: each one a
// file that no launch may take sizes from.

#include <string>
#include <vector>

namespace test {

struct DamagedTextMetrics {
    const char* what;
    std::string bytes;
    bool atLaunch = false;  // shown to the program's launch too (a launch takes half a second)
};

// `good` is a file the program saved, with at least one entry; each form
// changes its first entry's line "<key length> <width> <height>\n" (or the whole file).
inline std::vector<DamagedTextMetrics> damagedTextMetrics(const std::string& good) {
    const auto entry = good.find('\n', good.find('\n') + 1) + 1;  // after the header and the stamp
    const auto width = good.find(' ', entry) + 1;
    const auto height = good.find(' ', width) + 1;
    const auto lineEnd = good.find('\n', height);
    auto length = [&](const std::string& v) { return good.substr(0, entry) + v + good.substr(width - 1); };
    auto widthOf = [&](const std::string& v) { return good.substr(0, width) + v + good.substr(height - 1); };
    auto heightOf = [&](const std::string& v) { return good.substr(0, height) + v + good.substr(lineEnd); };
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
    };
}

}  // namespace test
