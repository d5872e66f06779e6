#pragma once

// What a caller keeps of a table it reads or saves again and again.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QZModelAppCommonInfo;

namespace qzhome {

// A table of a database file at one of its write counts.
struct TableMark {
    std::string file;
    std::string table;
    std::uint64_t writes = 0;
    friend bool operator==(const TableMark&, const TableMark&) = default;
};

// A table's rows as last read through qzhome::readTableKept, with the
// table's mark they were read at.
struct KeptRows {
    TableMark at;
    bool read = false;
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> rows;
    // Where each package's rows stand among `rows` (made when first needed).
    std::unordered_map<std::string, std::vector<std::size_t>> positions;
    bool positioned = false;
    // The copies of `rows` handed out last, by position.
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> handed;
};

// What qzhome::replaceTableKept last saved into a table: copies of the
// records it was given, each one's row key ("pkid"; 0 for a record without
// any field, which makes no row), how many made no row, and the table's mark
// right after the save. The keys leave gaps: records put in between later
// take keys between their neighbours', and the rows around them stay.
struct KeptWrite {
    TableMark at;
    bool saved = false;
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> records;
    std::vector<std::int64_t> keys;
    std::size_t leftOut = 0;
};

}  // namespace qzhome
