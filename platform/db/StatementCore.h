#pragma once

// The prepared statement shared by a connection's cache and the handle that is
// using it; finished when the last holder lets go. Internal to platform/db.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Result.h"

namespace db {

// The write counts of one database file (Connection::writeCount): one per
// table, by its lower-case name, and one that moves them all.
struct WriteCounts {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint64_t> tables;
    std::uint64_t all = 0;

    void bumpAll() {
        std::lock_guard lock(mutex);
        ++all;
    }
};

// What a statement changes when it runs: its tables, and all when it rolls back.
struct Writes {
    std::vector<std::string> tables;
    bool all = false;

    bool any() const { return all || !tables.empty(); }
};

struct StatementCore {
    sqlite3_stmt* stmt = nullptr;
    std::string sql;
    Writes writes;
    std::shared_ptr<WriteCounts> counts;  // set when the statement writes

    // Moves the counts of what the statement writes (all of them when it failed).
    void countRun(bool failed) {
        if (!counts) return;
        std::lock_guard lock(counts->mutex);
        for (const auto& table : writes.tables) ++counts->tables[table];
        if (failed || writes.all) ++counts->all;
    }

    StatementCore(sqlite3_stmt* s, std::string text) : stmt(s), sql(std::move(text)) {}
    ~StatementCore() { sqlite3_finalize(stmt); }
    StatementCore(const StatementCore&) = delete;
    StatementCore& operator=(const StatementCore&) = delete;
};

// The error that `rc` stands for, with the connection's message when it has one.
inline Error errorOf(int rc, sqlite3* db) {
    int primary = rc & 0xff;
    const char* message = db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Error(static_cast<Status>(primary), message ? message : "unknown error");
}

}  // namespace db
