#pragma once

// Zip archives built byte by byte, so tests can hand the program archives that
// no well-behaved tool would write: names escaping their folder, absolute
// names, links.

#include <string>
#include <vector>

namespace test {

struct ZipFixtureEntry {
    std::string name;
    std::string bytes;
    bool symlink = false;  // a Unix link whose target is `bytes`
};

// A complete archive of stored (uncompressed) entries, names taken as given.
std::string makeZip(const std::vector<ZipFixtureEntry>& entries);

}  // namespace test
