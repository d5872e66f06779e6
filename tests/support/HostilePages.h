#pragma once

// Web pages whose engine work is out of all proportion to their size: no
// bound on bytes, depth, files or pixels holds them, only the page process's
// budget. Small generators for the tests and benchmarks, so no such page is
// kept in the tree. Header only: the benchmarks use it without the test
// support library.

#include <filesystem>
#include <string>
#include <vector>

namespace hostile {

struct CostlyPage {
    const char* name;
    std::string html;
    // A file the page names, beside it: its name and bytes (none: empty name).
    std::string sideFile;
    std::string sideBytes;
};

// Tables nested `levels` deep: the table layout lays each level out twice.
inline std::string nestedTables(int levels) {
    std::string page;
    for (int i = 0; i < levels; ++i) page += "<table><tr><td>";
    page += "x";
    for (int i = 0; i < levels; ++i) page += "</td></tr></table>";
    return page;
}

// 100 nested divisions and one rule whose leftmost part matches no ancestor:
// the selector matcher tries every choice of six ancestors before it gives up.
inline std::string backtrackingSelector() {
    std::string page = "<style>a div div div div div div p{color:red}</style>";
    for (int i = 0; i < 100; ++i) page += "<div>";
    return page + "<p>x</p>";
}

// A stylesheet of 1 MiB of universal rules over 1,000 elements.
inline std::string universalRules() {
    std::string sheet;
    while (sheet.size() + 32 < (1u << 20)) sheet += "* { color: red; margin: 1px }\n";
    return sheet;
}
inline std::string manyElements() {
    std::string page = "<link rel=stylesheet href=\"rules.css\">";
    for (int i = 0; i < 1000; ++i) page += "<div><p>x</p></div>";
    return page;
}

// 100 distinct formatting elements left open in a division, then 5,000
// paragraphs: the parser rebuilds the open formatting elements in each.
inline std::string reopenedFormatting() {
    std::string page = "<div>";
    for (int i = 0; i < 100; ++i) page += "<b id=b" + std::to_string(i) + ">";
    page += "</div>";
    for (int i = 0; i < 5000; ++i) page += "<p>x</p>";
    return page;
}

// 7,000 paragraphs each in a size (1 to 1,000 px), weight and style of its
// own: a font opened and measured for each.
inline std::string manyFonts() {
    std::string page;
    for (int i = 0; i < 7000; ++i)
        page += std::string("<p style=\"font:") + (i % 2 ? "italic " : "") + std::to_string(100 * (1 + i / 1000)) + " " +
                std::to_string(1 + i % 1000) + "px a\">x";
    return page;
}

inline std::vector<CostlyPage> costlyPages() {
    return {
        {"nested tables", nestedTables(40), "", ""},
        {"a backtracking selector", backtrackingSelector(), "", ""},
        {"rules times elements", manyElements(), "rules.css", universalRules()},
        {"rebuilt formatting elements", reopenedFormatting(), "", ""},
        {"many fonts", manyFonts(), "", ""},
    };
}

}  // namespace hostile
