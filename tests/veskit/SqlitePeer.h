#pragma once

// The sqlite3 command-line tool as an independent reader and writer of the
// framework's databases.

#include <filesystem>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"

namespace veskit::test::sqlite {

// Runs the statements on the database file; exit status and output.
std::pair<int, std::string> exec(const std::filesystem::path& database, const std::string& sql);
// The rows of a query as an array of objects (the tool's JSON mode); nothing
// when the tool fails.
foundation::Value query(const std::filesystem::path& database, const std::string& sql);

}  // namespace veskit::test::sqlite
