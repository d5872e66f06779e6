#pragma once

// A prepared statement shared by the connection's cache and the result set
// that is stepping through it. Finalised when the last holder lets go.
// Internal to the SQLite wrapper.

#include <sqlite3.h>

struct SqliteStatement {
    sqlite3_stmt* stmt = nullptr;

    explicit SqliteStatement(sqlite3_stmt* s) : stmt(s) {}
    ~SqliteStatement() { sqlite3_finalize(stmt); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
};
