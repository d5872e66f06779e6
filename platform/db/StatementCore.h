#pragma once

// The prepared statement shared by a connection's cache and the handle that is
// using it; finished when the last holder lets go. Internal to platform/db.

#include <sqlite3.h>

#include <string>

#include "platform/db/Result.h"

namespace db {

struct StatementCore {
    sqlite3_stmt* stmt = nullptr;
    std::string sql;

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
