/*
 * Imports a JSON keyword document into the SQLite tables "info" and "content" through a JsonDBer,
 * exports those tables back as a document of the same shape, and reads and then drops the
 * "KeywordContent" hit table. A document is checked by refusal() before any table is touched. Each
 * import runs inside a JsonDBer transaction. jsonFile2DB imports only when the file's version is
 * higher than the last stored "ver". Two process-wide instances exist: one on the container's
 * keyword database and one named by its first caller. Every operation takes the current JsonDBer
 * through dbManager(), so it can be swapped while other calls are running.
 */
#include "veskit/database/JsonDBHelper.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZUtf8.h"
#include "veskit/database/QZSqlIdentifier.h"

namespace veskit {

namespace {

using foundation::Value;

constexpr const char* kInfo = "info";
constexpr const char* kContent = "content";
constexpr const char* kHits = "KeywordContent";

// The shared store on the container's keyword database.
struct SharedKeywordStore {
    std::shared_ptr<JsonDBHelper> helper;
    SharedKeywordStore() {
        std::filesystem::path database;
        QZFileManager& files = QZFileManager::shared();
        // The database is "<policy>/keyword/keyword.sqlite". When the policy directory or the
        // keyword folder is unavailable, the path stays empty and the helper is still made with
        // it.
        if (auto policy = files.commonPolicyDirURL())
            if (auto folder = files.createURLIfNotExists(*policy / "keyword")) database = *folder / "keyword.sqlite";
        helper = std::make_shared<JsonDBHelper>(database);
    }
};

// The second shared store, made with the path of its first caller.
struct NamedKeywordStore {
    std::mutex mutex;
    // This starts null and is set once, by the first call to sharedWithDbName.
    std::shared_ptr<JsonDBHelper> helper;  // guarded by mutex
};

// These are the only kinds of value that textForm can turn into statement text.
bool isPlain(const Value& value) { return value.isNil() || value.isNumber() || value.isString(); }

// The value as the statement's quoted text held it; null stays null.
Value textForm(const Value& value) { return value.isNil() ? Value::null() : Value(value.stringValue()); }

// Why a keyword document is refused, or nothing when it may be imported.
std::optional<std::string> refusal(const Value& document) {
    // Table names go into SQL text, so each name must pass qzIsSafeSqlIdentifier and each schema
    // must parse as a column list. Rows are checked only for "info" (at least four plain values)
    // and "content" (one plain value each). Rows of other tables only need to form an array. A
    // missing "column" is allowed.
    const auto* members = document.asDict();
    if (!members || members->empty()) return "not a JSON object with members";
    for (const auto& [name, member] : *members) {
        // Only the length is reported, because a name that fails the check is not written into the
        // log.
        if (!qzIsSafeSqlIdentifier(name)) return "a table name of length " + std::to_string(name.size());
        const std::string* schema = member["schema"].asString();
        if (!schema || !qzParseColumnList(*schema)) return "the schema of table " + name;
        const Value& column = member["column"];
        if (column.isNothing()) continue;
        const auto* rows = column.asArray();
        if (!rows) return "the rows of table " + name;
        for (const Value& row : *rows) {
            if (name == kInfo) {
                const auto* values = row.asArray();
                if (!values || values->size() < 4) return "an info row without four values";
                for (std::size_t i = 0; i < 4; ++i)
                    if (!isPlain((*values)[i])) return "an info row value";
            } else if (name == kContent && !isPlain(row)) {
                return "a keyword that is no text";
            }
        }
    }
    return std::nullopt;
}

}  // namespace

JsonDBHelper::JsonDBHelper(const std::filesystem::path& databaseName)
    : dbManager_(JsonDBer::initWithDatabase(databaseName)) {}

std::shared_ptr<JsonDBHelper> JsonDBHelper::initWithDatabaseName(const std::filesystem::path& databaseName) {
    return std::make_shared<JsonDBHelper>(databaseName);
}

JsonDBHelper& JsonDBHelper::sharedInstance() { return *foundation::SharedInstances::get<SharedKeywordStore>().helper; }

JsonDBHelper& JsonDBHelper::sharedWithDbName(const std::filesystem::path& databaseName) {
    auto& named = foundation::SharedInstances::get<NamedKeywordStore>();
    std::lock_guard lock(named.mutex);
    // Later calls get the same helper whatever path they pass; the mutex makes sure only one
    // helper is created.
    if (!named.helper) named.helper = std::make_shared<JsonDBHelper>(databaseName);
    return *named.helper;
}

// A copy of the pointer is returned under the lock, so the caller keeps that JsonDBer alive even
// if setDbManager replaces it meanwhile.
std::shared_ptr<JsonDBer> JsonDBHelper::dbManager() const {
    std::lock_guard lock(mutex_);
    return dbManager_;
}

void JsonDBHelper::setDbManager(std::shared_ptr<JsonDBer> dbManager) {
    std::lock_guard lock(mutex_);
    dbManager_ = std::move(dbManager);
}

// Takes "ver" from the last row returned, so rows with versions 3 then 5 give 5. A missing table
// or no rows gives 0.
std::int64_t JsonDBHelper::storedVersion() {
    auto rows = dbManager()->selectAllFromTableName(kInfo);
    std::int64_t version = 0;
    while (rows && rows->next()) version = rows->longLongIntForColumn("ver");
    return version;
}

bool JsonDBHelper::jsonFile2DB(const std::filesystem::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword file missing or unreadable: " + path.filename().string());
        return false;
    }
    auto document = Value::fromJson(*bytes);
    if (!document || !document->isDictionary()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword file is not a JSON object, " + std::to_string(bytes->size()) + " bytes");
        return false;
    }
    // The version is the first value of the first "info" row; a document with no such row yields
    // intValue() of a missing value.
    std::int64_t newVersion = (*document)[kInfo]["column"][0][0].intValue();
    if (!qzIsUtf8(*bytes)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword file is not UTF-8");
        return false;
    }
    auto db = dbManager();
    bool imported = false;
    // The version test and the import in one transaction: two imports of
    // the same version cannot both pass the test.
    (void)db->inTransaction([&] {
        // An equal or lower version is skipped: with 5 stored, a file of version 5 imports nothing
        // and the result is false.
        if (newVersion <= storedVersion()) return false;
        imported = jsonString2DB(*bytes);
        return imported;
    });
    return imported;
}

bool JsonDBHelper::jsonString2DB(const std::string& text) {
    auto document = Value::fromJson(text);
    if (!document) {
        VESKIT_LOG(foundation::LogLevel::Warning, "keyword document is not JSON, " + std::to_string(text.size()) + " bytes");
        return false;
    }
    if (auto why = refusal(*document)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "refused keyword document: " + *why);
        return false;
    }
    auto db = dbManager();
    return db->inTransaction([&] {
        // Every table in the document is created from its schema, but rows are inserted only for
        // "info" and "content".
        for (const auto& [name, member] : *document->asDict()) {
            if (!db->createTable(name, *member["schema"].asString())) {
                VESKIT_LOG(foundation::LogLevel::Warning, "create table:" + name + " failed!!");
                return false;
            }
        }
        if (const auto* rows = (*document)[kInfo]["column"].asArray()) {
            for (const Value& row : *rows) {
                // Exactly the first four values of each info row are bound as text, with nulls
                // kept as null; refusal() has already made sure they exist and are plain.
                if (!db->updateWithSql("insert into info (ver,bw,count,desc) values (?,?,?,?)",
                                       {textForm(row[0]), textForm(row[1]), textForm(row[2]), textForm(row[3])})) {
                    VESKIT_LOG(foundation::LogLevel::Warning, std::string("insert into table:") + kInfo + " failed!!");
                    return false;
                }
            }
        }
        if (const auto* keywords = (*document)[kContent]["column"].asArray()) {
            for (const Value& keyword : *keywords) {
                // Returning false on any failed create or insert ends the transaction as failed.
                if (!db->insertIntoTableName(kContent, Value::dict({{"key", textForm(keyword)}}))) {
                    VESKIT_LOG(foundation::LogLevel::Warning, std::string("insert into table:") + kContent + " failed!!");
                    return false;
                }
            }
        }
        return true;
    });
}

std::string JsonDBHelper::db2JsonString() {
    auto db = dbManager();
    Value keywords = Value::array();
    auto content = db->selectAllFromTableName(kContent);
    // Rows whose "key" is NULL are left out of the keyword list.
    while (content && content->next())
        if (auto key = content->stringForColumn("key")) keywords.append(*key);
    Value rows = Value::array();
    auto info = db->selectAllFromTableName(kInfo);
    while (info && info->next()) {
        // Integer columns are read as integers, and a NULL "desc" becomes "". The schemas written
        // below repeat the column types, so the result can be imported again with jsonString2DB.
        rows.append(Value::array({Value(static_cast<long long>(info->longLongIntForColumn("ver"))),
                                  Value(static_cast<long long>(info->longLongIntForColumn("bw"))),
                                  Value(static_cast<long long>(info->longLongIntForColumn("count"))),
                                  Value(info->stringForColumn("desc").value_or(""))}));
    }
    Value document = Value::dict(
        {{kInfo, Value::dict({{"schema", "ver integer, bw integer, count integer, desc text"}, {"column", rows}})},
         {kContent, Value::dict({{"schema", "key text"}, {"column", keywords}})}});
    // If serializing fails, the result is "{}".
    std::string text = document.toJsonPretty().value_or("{}");
    VESKIT_LOG(foundation::LogLevel::Debug, "keyword document: " + text);
    return text;
}

bool JsonDBHelper::db2JsonFile(const std::filesystem::path& path) {
    // The whole document is built first and then written with writeFileAtomic.
    return foundation::files::writeFileAtomic(path, db2JsonString());
}

Value JsonDBHelper::keywordPhraes() {
    auto db = dbManager();
    Value rows = Value::array();
    bool cleaned = db->inTransaction([&] {
        auto hits = db->selectAllFromTableName(kHits);
        while (hits && hits->next()) {
            Value row = Value::array();
            bool ended = false;
            // A row is read in column order and stops at the first NULL text, so p_i "a" with a
            // NULL k_h gives ["a"]. The integer "t_s" is added only when all three texts were
            // present.
            for (const char* column : {"p_i", "k_h", "t"}) {
                auto text = hits->stringForColumn(column);
                if (!text) {
                    ended = true;  // a NULL text ends the row
                    break;
                }
                row.append(*text);
            }
            if (!ended) row.append(Value(static_cast<long long>(hits->longLongIntForColumn("t_s"))));
            rows.append(std::move(row));
        }
        // The hit table is dropped in the same transaction that read it.
        return cleanKeywordPhraes();
    });
    // A failed drop is only logged; the rows already read are still returned.
    if (!cleaned) VESKIT_LOG(foundation::LogLevel::Warning, "clean phraes failed!!");
    return Value::dict(
        {{kContent, Value::dict({{"column", rows}, {"schema", "p_i TEXT,k_h TEXT,t TEXT,t_s INTEGER"}})}});
}

bool JsonDBHelper::cleanKeywordPhraes() { return dbManager()->dropTable(kHits); }

bool JsonDBHelper::removeAllFilterKeywords() {
    auto db = dbManager();
    // && stops early: if dropping "info" fails, "content" is left in place.
    return db->dropTable(kInfo) && db->dropTable(kContent);
}

bool JsonDBHelper::deleteAllDatasFromTable() {
    auto db = dbManager();
    // Only the rows are deleted and the tables are kept; if emptying "info" fails, "content" is
    // left untouched.
    return db->deleAllDatasFromTable(kInfo) && db->deleAllDatasFromTable(kContent);
}

bool JsonDBHelper::replaceFilterKeywords(const std::string& text) {
    // The old tables are dropped and the new document imported inside one transaction. The import
    // creates the tables again from the new document's schemas.
    return dbManager()->inTransaction([&] { return removeAllFilterKeywords() && jsonString2DB(text); });
}

}  // namespace veskit
