#pragma once

// Helpers that the home screen's parts share (through its header) and the
// application lists use too: package names, the fixed and
// recommended marks, and whole-table reads and replacements of the
// application database. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/home/QZKeptRows.h"

class QZModelAppCommonInfo;

namespace qzhome {

using Record = std::shared_ptr<QZModelAppCommonInfo>;
using Records = std::vector<Record>;

// The record's package name; empty for none.
std::string pkgOf(const Record& record);
// The app-center or settings record.
bool isFixed(const QZModelAppCommonInfo& record);
// isRecommend is "YES".
bool isRecommended(const QZModelAppCommonInfo& record);
// The scheme is not empty and "<scheme>://" can be opened.
bool schemeOpens(const std::optional<std::string>& scheme);
// All rows of a table as records, in row order; empty for a missing table.
Records readTable(const std::string& table);
// readTable(table), answered with fresh copies of the kept rows while nothing
// has written the table since they were read.
Records readTableKept(const std::string& table, KeptRows& kept);
// The table's write count now (0 without a database): what a caller notes
// before a write of its own, for readTableKeptAfterWrite.
std::uint64_t tableWrites(const std::string& table);
// readTableKept(table, kept) after one write of the caller's own, begun at
// write count `writesBefore`, that only updated the rows of `packages` in
// place and added rows after every other one: when `kept` was read at
// `writesBefore`, only the rows of those packages are read again.
Records readTableKeptAfterWrite(const std::string& table, KeptRows& kept, std::uint64_t writesBefore,
                                const std::vector<std::string>& packages);
// The table's rows become `rows` (created when missing), whole or not at
// all: one transaction deletes and inserts, and any step that fails (an
// insert included) rolls it back, so the old rows stay, with a log line.
// A record with no field set (or none at all) is no application: it is left
// out of the rows, with a log line, and the others are saved. True when the
// rows were saved.
bool replaceTable(const std::string& table, const Records& rows);
// replaceTable(table, rows), with the same rows in the same order in the
// table at the end; their keys ("pkid") leave gaps between rows instead of
// counting from 1. When nothing else wrote the table since `kept` saved it,
// the records still as saved at the start and at the end of `rows` keep
// their rows, and only the rows between are written again, with keys
// between their neighbours' (in one transaction; any failure saves whole).
bool replaceTableKept(const std::string& table, const Records& rows, KeptWrite& kept);
// The record's row of the signed-in user's policy table ("appPolicyList%@")
// replaces the rows of its package (the table made when missing), in one
// transaction. Nothing without a package name or a table name.
void replacePolicyRow(const QZModelAppCommonInfo& record);
// Deletes every row of an existing table.
void emptyTable(const std::string& table);
// The index of the last record of the package; -1 when none (or no package).
long lastIndexOf(const Records& list, const std::string& pkg);

}  // namespace qzhome
