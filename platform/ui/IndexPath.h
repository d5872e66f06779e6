#pragma once

// A row in a section of a table.

#include <compare>
#include <string>

namespace ui {

struct IndexPath {
    long section = 0;
    long row = 0;
    static IndexPath forRow(long row, long section) { return {section, row}; }
    // Collection views call the row an item.
    static IndexPath forItem(long item, long section) { return {section, item}; }
    long item() const { return row; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
// GCC 12 false positive at -O2 and above: a literal prepended to a temporary
// std::string warns inside its insert; the sizes are small and valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    std::string description() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
#pragma GCC diagnostic pop
};

}  // namespace ui
