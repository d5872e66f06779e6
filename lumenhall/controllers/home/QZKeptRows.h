#pragma once

// A table's rows as last read through qzhome::readTableKept, with the
// database file and the table's write count they were read at.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QZModelAppCommonInfo;

namespace qzhome {

struct KeptRows {
    std::string file;
    std::string table;
    std::uint64_t writes = 0;
    bool read = false;
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> rows;
};

}  // namespace qzhome
