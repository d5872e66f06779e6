#pragma once

// The keyword store: moves the keyword policy between its JSON document and
// the database "keyword.sqlite" in the "keyword" folder of the common policy
// folder, which the sandbox engine reads, and hands over the keyword hits that
// the engine leaves in the table "KeywordContent".
//
// The keyword document: {"info": {"schema": column list, "column": [[ver, bw,
// count, desc], ...]}, "content": {"schema": column list, "column": [keyword,
// ...]}}; any other member {"schema": ...} makes an empty table of its name.
// Its version is the first element of the first "info" row.
//
// A document is checked whole before anything is written: every member name
// must be a plain SQL name ([A-Za-z0-9_]+), every "schema" a list of "name
// type" with types from an allow-list, "info" rows arrays of at least four
// plain values, "content" keywords plain values. An import runs in one
// transaction: it adds all of its rows or, when refused or failed, none (log
// line, false). Safe from any thread; statements run on the JsonDBer's queue.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"
#include "veskit/database/JsonDBer.h"

namespace veskit {

class JsonDBHelper {
public:
    // A store on the database file (see JsonDBer for a file that cannot be opened).
    explicit JsonDBHelper(const std::filesystem::path& databaseName);
    [[nodiscard]] static std::shared_ptr<JsonDBHelper> initWithDatabaseName(const std::filesystem::path& databaseName);

    // The store on "group/dir/common/policy/keyword/keyword.sqlite" below the
    // container root, made on first use (with the "keyword" folder). Without
    // a root it has no database and every operation fails.
    static JsonDBHelper& sharedInstance();
    // A second shared store, made on the first call with that call's path;
    // later calls give it whatever path they pass.
    static JsonDBHelper& sharedWithDbName(const std::filesystem::path& databaseName);

    // Imports the document file only when its version is greater than the
    // stored one (the "ver" of the last "info" row, 0 when none). False when
    // not newer (no log), or unreadable, not UTF-8, or refused.
    [[nodiscard]] bool jsonFile2DB(const std::filesystem::path& path);
    // Imports a document: tables made when missing, rows added after the
    // stored ones. False for text that is not a JSON object with members, or
    // a document that is refused or fails (nothing of it then stays).
    [[nodiscard]] bool jsonString2DB(const std::string& text);
    // The stored keywords as a pretty-printed document with the fixed schemas
    // "ver integer, bw integer, count integer, desc text" and "key text".
    std::string db2JsonString();
    // Writes db2JsonString() over the file (atomically, UTF-8).
    [[nodiscard]] bool db2JsonFile(const std::filesystem::path& path);

    // The keyword hits, {"content": {"column": [[p_i, k_h, t, t_s], ...],
    // "schema": "p_i TEXT,k_h TEXT,t TEXT,t_s INTEGER"}}; a NULL text ends its
    // row there. The table is then dropped, in the same transaction as the
    // read, so no hit the engine adds meanwhile is lost; when the drop fails
    // ("clean phraes failed!!") the table stays and the hits read are handed
    // over all the same.
    foundation::Value keywordPhraes();
    // Drops "KeywordContent"; true when the statement succeeded.
    [[nodiscard]] bool cleanKeywordPhraes();
    // Drops "info" and, only when that succeeded, "content".
    [[nodiscard]] bool removeAllFilterKeywords();
    // Deletes all rows of "info" and, only when that succeeded, of "content".
    [[nodiscard]] bool deleteAllDatasFromTable();
    // Replaces the stored keywords with the document in one transaction:
    // removeAllFilterKeywords() then jsonString2DB(text). When the document is
    // refused or fails, the earlier keywords stay unchanged and it gives false.
    [[nodiscard]] bool replaceFilterKeywords(const std::string& text);

    std::shared_ptr<JsonDBer> dbManager() const;
    void setDbManager(std::shared_ptr<JsonDBer> dbManager);

private:
    std::int64_t storedVersion();

    mutable std::mutex mutex_;
    std::shared_ptr<JsonDBer> dbManager_;  // guarded by mutex_
};

}  // namespace veskit
