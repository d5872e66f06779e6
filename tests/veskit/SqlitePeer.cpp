/*
 * Runs the sqlite3 command-line tool on a database file so tests can read and write it without the
 * framework's code. The SQL goes into a script file beside the database, which is fed to the tool
 * on standard input.
 */
#include "tests/veskit/SqlitePeer.h"

#include <fstream>

#include "tests/veskit/VeskitTest.h"

namespace veskit::test::sqlite {

namespace {

// stderr is merged into the output so error text comes back with the exit status; the script is
// removed after the run.
std::pair<int, std::string> runTool(const std::filesystem::path& database, const std::string& sql, const char* mode) {
    std::filesystem::path script = database;
    script += ".peer.sql";
    std::ofstream(script, std::ios::binary) << sql << "\n";
    auto result =
        peer::run(std::string("sqlite3 ") + mode + " '" + database.string() + "' < '" + script.string() + "' 2>&1");
    std::filesystem::remove(script);
    return result;
}

}  // namespace

std::pair<int, std::string> exec(const std::filesystem::path& database, const std::string& sql) {
    return runTool(database, sql, "-bail");
}

foundation::Value query(const std::filesystem::path& database, const std::string& sql) {
    auto [status, output] = runTool(database, sql, "-bail -json");
    if (status != 0) return foundation::Value();
    // A query with no rows prints nothing in JSON mode, so blank output becomes an empty array
    // rather than a failure.
    if (output.find_first_not_of(" \n") == std::string::npos) return foundation::Value::array();
    auto rows = foundation::Value::fromJson(output);
    return rows ? *rows : foundation::Value();
}

}  // namespace veskit::test::sqlite
