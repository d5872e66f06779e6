/*
 * Stores rows in one SQLite file reached through a db::Queue: each public operation checks the
 * table name, builds the statement text, and runs its work through perform on the queue's
 * connection. The shared instance is made lazily and kept in SharedInstances, while initWithDBName
 * makes a separate one on each call. Inserts and updates first read the table's column names and
 * keep only the dictionary entries or model properties that name a column, leaving "pkid" out
 * unless a key is given. Model inserts bind cells through a prepared statement that is reused
 * while the written columns stay the same. Lookups map result columns to dictionary keys or model
 * properties once the first row is stepped. Transactions begin exclusive and become savepoints
 * when one is already open on the connection.
 */
#include "library/Rowbase/Rowbase.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "model/reflection/ModelRegistry.h"
#include "platform/db/Connection.h"
#include "platform/db/Identifier.h"
#include "platform/db/Queue.h"
#include "platform/db/Transaction.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"

namespace {

namespace fs = std::filesystem;

// Used when makeInstance gets no name; the file goes into the sandbox documents folder unless a
// folder is given.
constexpr const char* kDefaultDatabaseName = "zid.sqlite";
// Every created table starts with this column as INTEGER PRIMARY KEY. Dictionaries and model
// properties never write it, except insertModel when the caller passes a key.
constexpr std::string_view kPrimaryKey = "pkid";

// Read-write, created (mode 0600) when missing. The header is not checked at
// open: a file that is no database opens, and every statement on it fails.
constexpr db::OpenOptions kOpenOptions{.create = true, .checkFormat = false, .busyTimeout = {}};

// The shared instance and the lock that guards its first creation.
struct SharedRowbase {
    // Held only to read or store `instance`, and never while a database is being opened (see
    // shareDatabase).
    std::mutex mutex;
    std::shared_ptr<Rowbase> instance;  // guarded by mutex
};

// A name as it may appear in a log line: printable ASCII, at most 64 characters.
std::string printable(std::string_view name) {
    // Bytes outside 0x20–0x7e become '?'. For example "a\nb" logs as "a?b", and a 70-character
    // name logs as its first 64 characters followed by "...".
    std::string out;
    for (char c : name.substr(0, 64)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (name.size() > 64) out += "...";
    return out;
}

// Table names are spliced into the statement text rather than bound, so every public entry point
// calls this before building SQL and returns its empty or false result on refusal.
bool checkTable(std::string_view table) {
    if (Rowbase::isSafeIdentifier(table)) return true;
    QZLOGF("Rowbase: refused table name \"%s\"", printable(table).c_str());
    return false;
}

// Column names also go into CREATE and ALTER text as they stand, so each one passes through here
// first.
bool checkColumn(std::string_view column) {
    if (Rowbase::isSafeIdentifier(column)) return true;
    QZLOGF("Rowbase: refused column name \"%s\"", printable(column).c_str());
    return false;
}

// A column type of a dictionary: "TEXT", "INTEGER DEFAULT 0", "VARCHAR(20)", ...
bool checkColumnType(std::string_view type) {
    // Only letters, digits, space and the characters _ ( ) , . + - are allowed, and an empty type
    // is refused. "VARCHAR(20)" and "INTEGER DEFAULT 0" pass; "TEXT;" fails on the ';'.
    bool ok = !type.empty() && std::all_of(type.begin(), type.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view(" _(),.+-").find(c) != std::string_view::npos;
    });
    if (!ok) QZLOGF("Rowbase: refused column type \"%s\"", printable(type).c_str());
    return ok;
}

// An exact, case-sensitive linear search of the list.
bool excluded(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The entries of a dictionary of column types as a checked list; nullopt
// when a name or type is unusable.
std::optional<Rowbase::ColumnTypes> columnTypesOf(const Rowbase::Dictionary& dictionary,
                                                  const std::vector<std::string>& excludeName, bool skipPrimaryKey) {
    // Excluded names, and "pkid" when skipPrimaryKey is set, are skipped before any check, so an
    // unusable excluded entry does no harm. One bad name or one non-text type discards the whole
    // list. An empty dictionary gives an empty list, not nullopt.
    Rowbase::ColumnTypes out;
    for (const auto& [name, type] : dictionary) {
        if (excluded(excludeName, name) || (skipPrimaryKey && name == kPrimaryKey)) continue;
        const auto* text = type.asString();
        if (!checkColumn(name)) return std::nullopt;
        if (!text) {
            QZLOGF("Rowbase: the type of column \"%s\" is no text", name.c_str());
            return std::nullopt;
        }
        if (!checkColumnType(*text)) return std::nullopt;
        out.emplace_back(name, *text);
    }
    return out;
}

// "CREATE TABLE <t> (pkid<gap>INTEGER PRIMARY KEY, <a> <A>, <b> <B>)"; empty without columns.
std::string createStatement(std::string_view table, const Rowbase::ColumnTypes& columns, std::string_view gap) {
    // Callers treat the empty string as failure, so a table with no columns besides pkid is never
    // created.
    if (columns.empty()) return {};
    std::string sql = "CREATE TABLE ";
    // `gap` only changes the spacing. With table "t", columns {("name","TEXT")} and a gap of " ",
    // the result is "CREATE TABLE t (pkid INTEGER PRIMARY KEY, name TEXT)".
    sql.append(table).append(" (pkid").append(gap).append("INTEGER PRIMARY KEY,");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql.append(" ").append(columns[i].first).append(" ").append(columns[i].second);
        // Each column but the last is followed by a comma; the last one closes the parenthesis.
        sql.append(i + 1 < columns.size() ? "," : ")");
    }
    return sql;
}

// Null for a class the registry does not know; callers then return their empty or false result.
const ModelClass* resolve(const ModelClassRef& model) {
    if (!model.get()) QZLOG("Rowbase: the model class is unknown");
    return model.get();
}

// Lookup type names of the dictionary form and of model properties.
enum class ColumnKind { Text, Integer, Real, Blob, None };

// Only these exact upper-case words match. "text" or "INTEGER DEFAULT 0" give None, and the lookup
// then skips that column.
ColumnKind columnKind(std::string_view type) {
    if (type == "TEXT") return ColumnKind::Text;
    if (type == "INTEGER") return ColumnKind::Integer;
    if (type == "REAL") return ColumnKind::Real;
    if (type == "BLOB") return ColumnKind::Blob;
    return ColumnKind::None;
}

// The value of a column of the current row as the lookup reads it; nothing
// for a NULL (or missing) text or blob column.
foundation::Value readColumn(const db::Statement& rs, int index, ColumnKind kind) {
    // For a NULL text or blob column this gives nothing, so the key is left out of the row
    // dictionary instead of being stored as null.
    switch (kind) {
    case ColumnKind::Text:
        if (auto text = rs.columnText(index)) return foundation::Value(std::move(*text));
        return {};
    case ColumnKind::Integer: return foundation::Value(static_cast<long long>(rs.columnInt64(index)));
    case ColumnKind::Real: return foundation::Value(rs.columnDouble(index));
    case ColumnKind::Blob:
        if (auto bytes = rs.columnBlob(index)) return foundation::Value(std::move(*bytes));
        return {};
    case ColumnKind::None: break;
    }
    return {};
}

// As readColumn, as a cell borrowing the row's bytes; nothing where readColumn gives nothing.
std::optional<ModelCell> readCell(const db::Statement& rs, int index, ColumnKind kind) {
    // The text and blob cells point at the current row's bytes, so they are used at once, before
    // the statement steps to the next row.
    switch (kind) {
    case ColumnKind::Text:
        if (auto text = rs.columnTextView(index)) return ModelCell{ModelCell::Kind::Text, 0, 0, *text};
        return std::nullopt;
    case ColumnKind::Integer: return ModelCell{ModelCell::Kind::Integer, rs.columnInt64(index), 0, {}};
    case ColumnKind::Real: return ModelCell{ModelCell::Kind::Real, 0, rs.columnDouble(index), {}};
    case ColumnKind::Blob:
        if (auto bytes = rs.columnBlobView(index)) return ModelCell{ModelCell::Kind::Blob, 0, 0, *bytes};
        return std::nullopt;
    case ColumnKind::None: break;
    }
    return std::nullopt;
}

// The caller writes the whole clause, e.g. "where pkid = ?", and it is appended after a space. An
// empty clause leaves the statement unchanged.
std::string withWhere(std::string sql, std::string_view whereFormat) {
    if (!whereFormat.empty()) sql.append(" ").append(whereFormat);
    return sql;
}

// ---- statements: the log lines and the binding rules of this layer

void logError(const db::Error& error, std::string_view what, std::string_view sql) {
    // `what` names the step that failed (execute, query, step, begin, commit, rollback), and the
    // statement text follows it.
    QZLOGF("DB Error: %d \"%s\" (%.*s) DB Query: %.*s", error.code(), error.message().c_str(),
           static_cast<int>(what.size()), what.data(), static_cast<int>(sql.size()), sql.data());
}

// Opens the connection; a failure is logged. True when open.
//
// The file is written ahead (WAL) and synced at checkpoints rather than at
// every commit: the lists save after every reply and tick, and each commit of
// a rollback journal costs a file made, two syncs and a file removed. A crash
// or power loss keeps the database whole and may lose the last commits, which
// the next reply and tick write again. The file is this application's own
// (its documents folder), so no other process needs to read it. A file that
// is no database refuses both settings, and every statement on it fails as before.
bool openConnection(db::Connection& db) {
    // Opens with kOpenOptions, creating the file if it is missing.
    auto opened = db.open(kOpenOptions);
    if (!opened) {
        QZLOGF("DB open error %d \"%s\" (%s)", opened.error().code(), opened.error().message().c_str(),
               db.path().filename().c_str());
        return false;
    }
    if (auto mode = db.query("PRAGMA journal_mode = WAL"); mode && mode->next() && mode->columnText(0) == "wal")
        (void)db.execute("PRAGMA synchronous = NORMAL");
    return true;
}

// A value as a statement argument: nothing and null as NULL, bool as 0/1,
// integer, real, text, data as a blob, a date as seconds since 1970, an array
// or dictionary as its JSON text. Nothing when it cannot be encoded.
std::optional<db::SqlValue> argumentOf(const foundation::Value& v) {
    using T = foundation::Value::Type;
    // The SQL type follows the value's type. For example, true binds 1, and a date binds its
    // secondsSince1970 value.
    switch (v.type()) {
    case T::Nothing:
    case T::Null: return db::SqlValue();
    case T::Bool: return db::SqlValue(v.boolValue() ? 1 : 0);
    case T::Integer: return db::SqlValue(static_cast<long long>(v.intValue()));
    case T::Real: return db::SqlValue(v.doubleValue());
    case T::String: return db::SqlValue(*v.asString());
    case T::Data: return db::SqlValue(*v.asData());
    case T::Date: return db::SqlValue(v.asDate()->secondsSince1970);
    case T::Array:
    case T::Dictionary: {
        // An array or dictionary that cannot be turned into JSON makes the whole argument
        // unusable.
        auto json = v.toJson();
        if (!json) return std::nullopt;
        return db::SqlValue(std::move(*json));
    }
    }
    // Reached only for a type not listed in the switch.
    return std::nullopt;
}

// The arguments are positional: arguments[i] binds the (i+1)th '?'. The first one that cannot be
// encoded is logged with its 1-based number, and the statement is not run at all.
std::optional<db::SqlValues> argumentsOf(const Rowbase::Arguments& arguments, std::string_view sql) {
    db::SqlValues values;
    values.reserve(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        auto value = argumentOf(arguments[i]);
        if (!value) {
            QZLOGF("DB Error: argument %zu cannot be bound: %.*s", i + 1, static_cast<int>(sql.size()), sql.data());
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return values;
}

// Runs one statement with its arguments; false (logged) on failure.
bool executeUpdate(db::Connection& db, std::string_view sql, const Rowbase::Arguments& arguments = {}) {
    // Nothing reaches the database when any argument fails to encode.
    auto values = argumentsOf(arguments, sql);
    if (!values) return false;
    auto done = db.execute(sql, *values);
    if (!done) logError(done.error(), "execute", sql);
    return done.ok();
}

// A query before its first row; nothing (logged) on failure.
std::optional<db::Statement> executeQuery(db::Connection& db, std::string_view sql,
                                          const Rowbase::Arguments& arguments = {}) {
    // On success the statement has not stepped yet; callers step it with nextRow.
    auto values = argumentsOf(arguments, sql);
    if (!values) return std::nullopt;
    auto rows = db.query(sql, *values);
    if (!rows) {
        logError(rows.error(), "query", sql);
        return std::nullopt;
    }
    return std::move(*rows);
}

// The next row; false at the end and on failure (logged).
bool nextRow(db::Statement& rows) {
    // next() returns false both at the end and on an error, so error() tells the two apart. An
    // error is only logged, and the caller sees it as the end.
    if (rows.next()) return true;
    if (rows.error()) logError(*rows.error(), "step", rows.sql());
    return false;
}

}  // namespace

namespace {

// Names and values of one row to write, in order; names point into the
// caller's dictionary or model class. A batch reuses one list, and with it the
// insert statement text while the names stay the same from row to row.
struct RowValues {
    // These are views into the caller's dictionary or model class, which must outlive the list.
    std::vector<std::string_view> names;
    foundation::Value::Array values;
    // These are owned copies, because `names` may point into a previous row's dictionary that is
    // gone by the next row.
    std::vector<std::string> statementNames;  // the names `statement` was built for
    std::string statement;

    // The statement text and its names are kept, so the next row with the same columns reuses
    // them.
    void clear() {
        names.clear();
        values.clear();
    }
    void add(std::string_view name, foundation::Value value) {
        names.push_back(name);
        values.push_back(std::move(value));
    }
};

}  // namespace

// ---- ModelClassRef ------------------------------------------------------

const ModelClass* ModelClassRef::lookup(std::string_view className) { return ModelRegistry::classNamed(className); }

// ---- creation and connection ----------------------------------------------

Rowbase::Rowbase(fs::path path, std::shared_ptr<db::Queue> queue) : dbPath_(std::move(path)), queue_(std::move(queue)) {}

Rowbase::~Rowbase() = default;

// The name must be a single path component, so "a/b.sqlite" is refused. The connection is opened
// once on the new queue, and a failure gives nullptr, so every Rowbase made here started with an
// open connection.
std::shared_ptr<Rowbase> Rowbase::makeInstance(const std::optional<std::string>& name,
                                               const std::optional<fs::path>& folder) {
    std::string file = name.value_or(kDefaultDatabaseName);
    if (!foundation::files::isSinglePathComponent(file)) {
        QZLOGF("Rowbase: unusable database file name \"%s\"", printable(file).c_str());
        return nullptr;
    }
    // A given folder is used as it is; otherwise the file goes into the sandbox documents folder.
    fs::path path = (folder ? *folder : foundation::sandbox::documents()) / file;
    auto queue = std::make_shared<db::Queue>(path);
    bool opened = false;
    queue->inDatabase([&](db::Connection& db) { opened = openConnection(db); });
    if (!opened) return nullptr;
    return std::shared_ptr<Rowbase>(new Rowbase(std::move(path), std::move(queue)));
}

std::shared_ptr<Rowbase> Rowbase::shareDatabase() { return shareDatabase(std::nullopt, std::nullopt); }

std::shared_ptr<Rowbase> Rowbase::shareDatabase(const std::string& name) { return shareDatabase(name, std::nullopt); }

std::shared_ptr<Rowbase> Rowbase::shareDatabase(const std::optional<std::string>& name,
                                                const std::optional<fs::path>& folder) {
    // One SharedRowbase for the whole process, so every shareDatabase overload sees the same
    // instance.
    auto& shared = foundation::SharedInstances::get<SharedRowbase>();
    std::shared_ptr<Rowbase> instance;
    {
        std::lock_guard lock(shared.mutex);
        // The pointer is copied under the lock, and the open check below runs without holding it.
        instance = shared.instance;
    }
    if (!instance) {
        // Opened outside the lock: a transaction holds its queue while it asks
        // for the shared instance, so this lock is never held while a queue is
        // waited for. Of two threads that open at once, the first to store wins.
        auto made = makeInstance(name, folder);
        std::lock_guard lock(shared.mutex);
        // When two threads race, the instance made by the later one is dropped. Once an instance
        // is stored, later calls get it whatever name or folder they pass.
        if (!shared.instance) shared.instance = std::move(made);
        instance = shared.instance;
    }
    // open() reconnects an instance that was closed. If the stored instance is null because its
    // creation failed, every call fails here and creation is not tried again.
    if (instance && instance->open()) return instance;
    QZLOG("database can not open !");
    return nullptr;
}

std::shared_ptr<Rowbase> Rowbase::initWithDBName(const std::string& name) { return initWithDBName(name, std::nullopt); }

std::shared_ptr<Rowbase> Rowbase::initWithDBName(const std::optional<std::string>& name,
                                                 const std::optional<fs::path>& folder) {
    // Not stored in the shared slot: every call makes its own queue and connection, even for the
    // same path.
    return makeInstance(name, folder);
}

bool Rowbase::open() {
    bool ok = false;
    // An already open connection counts as success and is not reopened.
    perform([&](db::Connection& db) { ok = db.isOpen() || openConnection(db); });
    return ok;
}

bool Rowbase::close() {
    bool ok = false;
    perform([&](db::Connection& db) { ok = db.close(); });
    return ok;
}

// Hands out the queue's connection without going through the queue, so it may only be used from
// work already running on it, as alterColumns does inside vt_inTransaction.
db::Connection& Rowbase::db() { return queue_->connection(); }

// Callers read the flags set by `work` right after this returns, so they rely on inDatabase having
// finished `work` by then.
void Rowbase::perform(const std::function<void(db::Connection&)>& work) { queue_->inDatabase(work); }

// ---- shared steps ---------------------------------------------------------

bool Rowbase::isSafeIdentifier(std::string_view name) { return db::isSafeIdentifier(name); }

// Date, array, dictionary, model and any-typed properties get no column type. They are therefore
// never created, altered, written or read back by the model paths.
std::optional<std::string_view> Rowbase::propertTypeConvert(PropertyType type) {
    switch (type) {
    case PropertyType::Text: return "TEXT";
    case PropertyType::Data: return "BLOB";
    case PropertyType::Int:
    case PropertyType::UnsignedInt:
    case PropertyType::Short:
    case PropertyType::UnsignedShort:
    case PropertyType::Number:
    case PropertyType::Bool:
    case PropertyType::Int64:
    case PropertyType::UnsignedInt64: return "INTEGER";
    case PropertyType::Float:
    case PropertyType::Double: return "REAL";
    case PropertyType::Date:
    case PropertyType::Array:
    case PropertyType::Dictionary:
    case PropertyType::Model:
    case PropertyType::ModelArray:
    case PropertyType::Any: break;
    }
    return std::nullopt;
}

// Uses only the class's own properties; those without a column type or listed in
// excludePropertyName are skipped. An unknown class gives an empty list.
Rowbase::ColumnTypes Rowbase::modelToDictionary(ModelClassRef model, const std::vector<std::string>& excludePropertyName) {
    ColumnTypes out;
    const ModelClass* cls = model.get();
    if (!cls) return out;
    for (const auto& p : cls->ownProperties()) {
        auto type = propertTypeConvert(p.type);
        if (!type || excluded(excludePropertyName, p.name)) continue;
        out.emplace_back(p.name, std::string(*type));
    }
    return out;
}

// Despite its parameter name, this keeps only the properties whose names are in `columns`.
// Properties whose value is nothing are left out.
Rowbase::Dictionary Rowbase::getModelPropertyKeyValue(const ReflectiveObject& model, const std::vector<std::string>& columns) {
    Dictionary out;
    for (const auto& p : model.modelClass().ownProperties()) {
        if (!excluded(columns, p.name)) continue;
        auto v = p.get(model);
        if (!v.isNothing()) out.emplace(p.name, std::move(v));
    }
    return out;
}

std::vector<std::string> Rowbase::getColumnArr(std::string_view table, db::Connection& db) {
    if (!checkTable(table)) return {};
    auto names = db.columnNames(table);
    if (!names) {
        logError(names.error(), "query", "pragma table_info");
        return {};
    }
    return std::move(*names);
}

// ---- create ---------------------------------------------------------------

std::string Rowbase::createTable(std::string_view table, const Dictionary& dictionary,
                                 const std::vector<std::string>& excludeName) {
    // Builds the statement text only and runs nothing. "pkid" in the dictionary is skipped,
    // because createStatement always adds that column itself.
    if (!checkTable(table)) return {};
    auto columns = columnTypesOf(dictionary, excludeName, true);
    return columns ? createStatement(table, *columns, "  ") : std::string();
}

std::string Rowbase::createTable(std::string_view table, ModelClassRef model, const std::vector<std::string>& excludeName) {
    // A model property named "pkid" is removed so that the column is not declared twice.
    if (!checkTable(table) || !resolve(model)) return {};
    auto columns = modelToDictionary(model, excludeName);
    std::erase_if(columns, [](const auto& c) { return c.first == kPrimaryKey; });
    return createStatement(table, columns, " ");
}

bool Rowbase::vt_createTable(std::string_view table, const Dictionary& columnTypes,
                             const std::vector<std::string>& excludeName) {
    // An empty statement means a refused name or no columns, and it returns false without touching
    // the database.
    std::string sql = createTable(table, columnTypes, excludeName);
    if (sql.empty()) return false;
    bool ok = false;
    perform([&](db::Connection& db) { ok = executeUpdate(db, sql); });
    return ok;
}

bool Rowbase::vt_createTable(std::string_view table, ModelClassRef model, const std::vector<std::string>& excludeName) {
    // Repeats the model createTable steps, differing only in the two-space gap.
    if (!checkTable(table) || !resolve(model)) return false;
    auto columns = modelToDictionary(model, excludeName);
    std::erase_if(columns, [](const auto& c) { return c.first == kPrimaryKey; });
    std::string sql = createStatement(table, columns, "  ");
    if (sql.empty()) return false;
    bool ok = false;
    perform([&](db::Connection& db) { ok = executeUpdate(db, sql); });
    return ok;
}

// ---- insert and update ----------------------------------------------------

namespace {

using ColumnSet = std::unordered_set<std::string_view>;

// The set holds views into `columns`, so callers keep that vector alive for as long as they use
// the set.
ColumnSet columnSet(const std::vector<std::string>& columns) { return ColumnSet(columns.begin(), columns.end()); }

// "INSERT INTO <t> (<a>,<b>) values (?,?)"
std::string insertStatement(std::string_view table, const std::vector<std::string_view>& names) {
    // Callers ensure `names` is not empty, since each pop_back removes a trailing comma. With
    // table "t" and names {a,b}, the result is "INSERT INTO t (a,b) values (?,?)".
    std::string sql = "INSERT INTO ";
    sql.append(table).append(" (");
    for (auto name : names) sql.append(name).append(",");
    sql.pop_back();
    sql.append(") values (");
    for (std::size_t i = 0; i < names.size(); ++i) sql.append("?,");
    sql.pop_back();
    sql.append(")");
    return sql;
}

// Both ranges are compared, so lists of different lengths never match.
bool sameNames(const std::vector<std::string_view>& names, const std::vector<std::string>& kept) {
    return std::equal(names.begin(), names.end(), kept.begin(), kept.end());
}

bool insertValues(db::Connection& db, std::string_view table, RowValues& list) {
    // This happens when no entry named a column, e.g. when the dictionary's keys are all misspelt
    // or the table is missing.
    if (list.names.empty()) {
        QZLOGF("Rowbase: nothing to insert into %s", printable(table).c_str());
        return false;
    }
    // The text is rebuilt only when this row's columns differ from the previous row's.
    if (!sameNames(list.names, list.statementNames)) {
        list.statement = insertStatement(table, list.names);
        list.statementNames.assign(list.names.begin(), list.names.end());
    }
    return executeUpdate(db, list.statement, list.values);
}

// The cells of one model row, written through a prepared insert that is kept
// from row to row while the written columns stay the same.
struct CellRow {
    std::vector<std::string_view> names;
    std::vector<ModelCell> cells;
    std::vector<std::string> statementNames;  // the names `statement` was prepared for
    std::string sql;
    // Prepared once and kept across a batch's rows for as long as the column list stays the same.
    std::optional<db::Statement> statement;

    void clear() {
        names.clear();
        cells.clear();
    }
};

bool insertCells(db::Connection& db, std::string_view table, CellRow& row) {
    if (row.names.empty()) {
        QZLOGF("Rowbase: nothing to insert into %s", printable(table).c_str());
        return false;
    }
    // The old statement is dropped first, so a failed prepare does not leave a statement paired
    // with the wrong names.
    if (!row.statement || !sameNames(row.names, row.statementNames)) {
        row.statement.reset();
        row.statementNames.clear();
        row.sql = insertStatement(table, row.names);
        auto prepared = db.prepare(row.sql);
        if (!prepared) {
            logError(prepared.error(), "execute", row.sql);
            return false;
        }
        row.statement.emplace(std::move(*prepared));
        row.statementNames.assign(row.names.begin(), row.names.end());
    }
    db::Statement& statement = *row.statement;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const ModelCell& cell = row.cells[i];
        // Cell i binds the (i+1)th '?', in the same order as `names`.
        const int index = static_cast<int>(i) + 1;
        db::Result<void> bound;
        switch (cell.kind) {
        case ModelCell::Kind::Integer: bound = statement.bindInt64(index, cell.integer); break;
        case ModelCell::Kind::Real: bound = statement.bindDouble(index, cell.real); break;
        // The model outlives the run below, and reset() then drops the bindings.
        case ModelCell::Kind::Text: bound = statement.bindTextInPlace(index, cell.bytes); break;
        case ModelCell::Kind::Blob: bound = statement.bindBlobInPlace(index, cell.bytes); break;
        case ModelCell::Kind::None: bound = statement.bindNull(index); break;
        }
        if (!bound) {
            // Resetting clears the bindings already made, so a failed row does not carry them into
            // the next one.
            statement.reset();
            logError(bound.error(), "execute", row.sql);
            return false;
        }
    }
    auto done = statement.run();
    statement.reset();  // no binding outlives the model's bytes
    if (!done) logError(done.error(), "execute", row.sql);
    return done.ok();
}

// The SET values bind first and the where arguments follow. For names {a,b}, where "where pkid =
// ?" and arguments {7}, the statement is "update t set a = ?,b = ? where pkid = ?" with values a,
// b, 7. An empty where clause updates every row.
bool updateValues(db::Connection& db, std::string_view table, RowValues& list, std::string_view whereFormat,
                  const Rowbase::Arguments& arguments) {
    if (list.names.empty()) {
        QZLOGF("Rowbase: nothing to update in %s", printable(table).c_str());
        return false;
    }
    std::string sql = "update ";
    sql.append(table).append(" set ");
    for (auto name : list.names) sql.append(name).append(" = ?,");
    sql.pop_back();
    sql = withWhere(std::move(sql), whereFormat);
    // The list's values are extended in place; each list is used for only one update.
    list.values.insert(list.values.end(), arguments.begin(), arguments.end());
    return executeUpdate(db, sql, list.values);
}

// The entries of a dictionary that name columns of the table, "pkid" excepted.
void collect(const Rowbase::Dictionary& values, const ColumnSet& columns, RowValues& out) {
    // Keys that are not columns of the table are dropped without a log, and "pkid" is never
    // written from a dictionary.
    for (const auto& [name, value] : values) {
        if (name != kPrimaryKey && columns.count(name)) out.add(name, value);
    }
}

// The own properties of a class that name columns of the table, "pkid"
// excepted; worked out once per class for a batch of models.
class WritableProperties {
public:
    // Keeps a reference: the column set must outlive this object.
    explicit WritableProperties(const ColumnSet& columns) : columns_(columns) {}
    const std::vector<const ModelProperty*>& of(const ModelClass& cls) {
        // Cached by class address, so a batch of one class works its properties out once, and a
        // batch of mixed classes recomputes them on every change of class.
        if (&cls != cls_) {
            cls_ = &cls;
            properties_.clear();
            allCells_ = true;
            for (const auto& p : cls.ownProperties()) {
                if (p.name != kPrimaryKey && columns_.count(p.name)) {
                    properties_.push_back(&p);
                    // The flag stays true only when every kept property has a getCell. A class
                    // with no writable property also counts as true, and its insert then fails as
                    // empty.
                    allCells_ = allCells_ && p.getCell;
                }
            }
        }
        return properties_;
    }
    // True when every property of the class last asked for reads as cells.
    bool allCells() const { return allCells_; }

private:
    const ColumnSet& columns_;
    const ModelClass* cls_ = nullptr;
    std::vector<const ModelProperty*> properties_;
    bool allCells_ = true;
};

// The writable properties of a model whose value is not none.
void collect(const ReflectiveObject& model, WritableProperties& writable, RowValues& out) {
    // Properties whose value is nothing are skipped, so the column keeps its default on insert and
    // is left unchanged on update.
    for (const auto* p : writable.of(model.modelClass())) {
        auto v = p->get(model);
        if (!v.isNothing()) out.add(p->name, std::move(v));
    }
}

// Inserts a model (with `key` as its pkid when given): as cells when every
// writable property reads as one (no foundation::Value per column), else
// through its values.
bool insertModel(db::Connection& db, std::string_view table, const ReflectiveObject& model,
                 WritableProperties& writable, CellRow& cells, RowValues& values,
                 const std::int64_t* key = nullptr) {
    // Called before allCells() so that the flag describes this model's class.
    const auto& properties = writable.of(model.modelClass());
    if (!writable.allCells()) {
        values.clear();
        // The key goes first, ahead of the model's own columns.
        if (key) values.add(kPrimaryKey, foundation::Value(*key));
        collect(model, writable, values);
        return insertValues(db, table, values);
    }
    cells.clear();
    if (key) {
        // The key is bound as the first cell, matching the first name.
        cells.names.push_back(kPrimaryKey);
        ModelCell cell;
        cell.kind = ModelCell::Kind::Integer;
        cell.integer = *key;
        cells.cells.push_back(cell);
    }
    for (const auto* p : properties) {
        ModelCell cell = p->getCell(model);
        // A None cell is not written at all, so the column gets its default rather than NULL.
        if (cell.kind == ModelCell::Kind::None) continue;
        cells.names.push_back(p->name);
        cells.cells.push_back(cell);
    }
    return insertCells(db, table, cells);
}

}  // namespace

bool Rowbase::vt_insertTable(std::string_view table, const Dictionary& values) {
    if (!checkTable(table)) return false;
    bool ok = false;
    perform([&](db::Connection& db) {
        // The columns are read again on every call, on the queue, so a column added since the last
        // call is written.
        auto columnNames = getColumnArr(table, db);
        RowValues list;
        collect(values, columnSet(columnNames), list);
        ok = insertValues(db, table, list);
    });
    return ok;
}

bool Rowbase::vt_insertTable(std::string_view table, const ReflectiveObject& model) {
    if (!checkTable(table)) return false;
    bool ok = false;
    perform([&](db::Connection& db) {
        auto columnNames = getColumnArr(table, db);
        auto columns = columnSet(columnNames);
        WritableProperties writable(columns);
        CellRow cells;
        RowValues values;
        ok = insertModel(db, table, model, writable, cells, values);
    });
    return ok;
}

std::vector<int> Rowbase::vt_insertTable(std::string_view table, const std::vector<foundation::Value>& items) {
    std::vector<int> failed;
    if (!checkTable(table)) {
        // A refused table name marks every index as failed.
        for (std::size_t i = 0; i < items.size(); ++i) failed.push_back(static_cast<int>(i));
        return failed;
    }
    perform([&](db::Connection& db) {
        auto columnNames = getColumnArr(table, db);
        auto columns = columnSet(columnNames);
        RowValues list;
        for (std::size_t i = 0; i < items.size(); ++i) {
            list.clear();
            const auto* values = items[i].asDict();
            // An item that is not a dictionary is logged and counted as failed; the other items
            // still run.
            if (values) collect(*values, columns, list);
            else QZLOGF("Rowbase: item %zu is no dictionary", i);
            // Each item is its own statement with no transaction around the batch, so rows written
            // before a failure stay.
            if (!values || !insertValues(db, table, list)) failed.push_back(static_cast<int>(i));
        }
    });
    return failed;
}

std::vector<int> Rowbase::vt_insertTable(std::string_view table, const Models& models) {
    return insertModels(table, models, nullptr);
}

std::vector<int> Rowbase::vt_insertTable(std::string_view table, const Models& models,
                                         const std::vector<std::int64_t>& keys) {
    return insertModels(table, models, &keys);
}

std::vector<int> Rowbase::insertModels(std::string_view table, const Models& models,
                                       const std::vector<std::int64_t>* keys) {
    std::vector<int> failed;
    // Keys that do not pair one-to-one with the models fail every index, and nothing is written.
    if (!checkTable(table) || (keys && keys->size() != models.size())) {
        for (std::size_t i = 0; i < models.size(); ++i) failed.push_back(static_cast<int>(i));
        return failed;
    }
    perform([&](db::Connection& db) {
        auto columnNames = getColumnArr(table, db);
        auto columns = columnSet(columnNames);
        WritableProperties writable(columns);
        CellRow cells;
        RowValues values;
        for (std::size_t i = 0; i < models.size(); ++i) {
            // Key i becomes the pkid of model i.
            const std::int64_t* key = keys ? &(*keys)[i] : nullptr;
            // A null model is counted as failed without stopping the batch.
            if (!models[i] || !insertModel(db, table, *models[i], writable, cells, values, key))
                failed.push_back(static_cast<int>(i));
        }
    });
    return failed;
}

bool Rowbase::vt_updateTable(std::string_view table, const Dictionary& values, std::string_view whereFormat,
                             const Arguments& arguments) {
    if (!checkTable(table)) return false;
    bool ok = false;
    perform([&](db::Connection& db) {
        auto columnNames = getColumnArr(table, db);
        RowValues list;
        collect(values, columnSet(columnNames), list);
        // See updateValues for the order of the values and how an empty where clause behaves.
        ok = updateValues(db, table, list, whereFormat, arguments);
    });
    return ok;
}

bool Rowbase::vt_updateTable(std::string_view table, const ReflectiveObject& model, std::string_view whereFormat,
                             const Arguments& arguments) {
    if (!checkTable(table)) return false;
    bool ok = false;
    perform([&](db::Connection& db) {
        auto columnNames = getColumnArr(table, db);
        auto columns = columnSet(columnNames);
        WritableProperties writable(columns);
        RowValues list;
        // Only non-nothing properties that name columns are set; "pkid" is never changed.
        collect(model, writable, list);
        ok = updateValues(db, table, list, whereFormat, arguments);
    });
    return ok;
}

// ---- delete, lookup and the plain statements ------------------------------

bool Rowbase::vt_deleteTable(std::string_view table, std::string_view whereFormat, const Arguments& arguments) {
    if (!checkTable(table)) return false;
    // An empty clause would delete every row; vt_deleteAllDataFromTable does that on purpose.
    if (whereFormat.empty()) {
        QZLOGF("Rowbase: delete from %s without a where clause refused", printable(table).c_str());
        return false;
    }
    std::string sql = "delete from ";
    // The clause is appended as it stands, so it must include "where".
    sql.append(table).append("  ").append(whereFormat);
    bool ok = false;
    perform([&](db::Connection& db) { ok = executeUpdate(db, sql, arguments); });
    return ok;
}

foundation::Value::Array Rowbase::vt_lookupTable(std::string_view table, const Dictionary& columnTypes,
                                                 std::string_view whereFormat, const Arguments& arguments) {
    foundation::Value::Array rows;
    if (!checkTable(table)) return rows;
    // With an empty where clause, every row of the table is selected.
    std::string sql = "select * from ";
    sql.append(table).append(" ").append(whereFormat);
    perform([&](db::Connection& db) {
        auto rs = executeQuery(db, sql, arguments);
        if (!rs) return;
        struct Wanted {
            std::string_view name;
            int index;
            ColumnKind kind;
        };
        std::vector<Wanted> wanted;
        bool mapped = false;
        while (nextRow(*rs)) {
            if (!mapped) {  // the columns are known for sure once the statement stepped
                mapped = true;
                // Only entries whose type is exactly TEXT, INTEGER, REAL or BLOB are read, in the
                // order of columnTypes; every other entry is skipped.
                for (const auto& [name, type] : columnTypes) {
                    const auto* text = type.asString();
                    ColumnKind kind = text ? columnKind(*text) : ColumnKind::None;
                    if (kind != ColumnKind::None) wanted.push_back({name, rs->columnIndex(name), kind});
                }
            }
            // Every result row adds a dictionary, even when none of its wanted columns had a
            // value.
            foundation::Value::Dictionary row;
            for (const auto& w : wanted) {
                auto v = readColumn(*rs, w.index, w.kind);
                if (!v.isNothing()) row.emplace(w.name, std::move(v));
            }
            rows.emplace_back(std::move(row));
        }
    });
    return rows;
}

Rowbase::Models Rowbase::vt_lookupTable(std::string_view table, ModelClassRef model, std::string_view whereFormat,
                                        const Arguments& arguments) {
    Models rows;
    if (!checkTable(table)) return rows;
    // An unknown class gives an empty result before any query runs.
    const ModelClass* cls = resolve(model);
    if (!cls) return rows;
    std::string sql = "select * from ";
    sql.append(table).append(" ").append(whereFormat);
    perform([&](db::Connection& db) {
        auto rs = executeQuery(db, sql, arguments);
        if (!rs) return;
        // Result columns (schema order) that set one of the class's own properties with a column type.
        struct Target {
            int index;
            const ModelProperty* property;
            ColumnKind kind;
        };
        std::vector<Target> targets;
        bool mapped = false;
        while (nextRow(*rs)) {
            if (!mapped) {  // the columns are known for sure once the statement stepped
                mapped = true;
                // Result columns are matched to the class's own properties by name. Columns with
                // no matching property, or whose property has no column type, are ignored.
                for (int i = 0, n = rs->columnCount(); i < n; ++i) {
                    const auto* p = cls->ownProperty(rs->columnName(i));
                    if (!p) continue;
                    if (auto type = propertTypeConvert(p->type)) targets.push_back({i, p, columnKind(*type)});
                }
            }
            // If one object cannot be made, all rows gathered so far are dropped and the lookup
            // returns empty.
            auto object = cls->create();
            if (!object) {
                QZLOGF("Rowbase: the class %s cannot be made", cls->name().c_str());
                rows.clear();
                return;
            }
            for (const auto& t : targets) {
                // setCell is used when the property has one, which avoids building a
                // foundation::Value. A NULL text or blob column leaves the property as the new
                // object has it.
                if (t.property->setCell) {
                    if (auto cell = readCell(*rs, t.index, t.kind)) t.property->setCell(*object, *cell);
                } else if (auto v = readColumn(*rs, t.index, t.kind); !v.isNothing()) {
                    t.property->set(*object, std::move(v));
                }
            }
            rows.push_back(std::move(object));
        }
    });
    return rows;
}

// `statement` ends with a space, and the checked table name is appended: "DROP TABLE " with "t"
// gives "DROP TABLE t".
bool Rowbase::runOnTable(std::string_view statement, std::string_view table) {
    if (!checkTable(table)) return false;
    std::string sql(statement);
    sql.append(table);
    bool ok = false;
    perform([&](db::Connection& db) { ok = executeUpdate(db, sql); });
    return ok;
}

// Removes the table itself, along with its schema.
bool Rowbase::vt_deleteTable(std::string_view table) { return runOnTable("DROP TABLE ", table); }

// Keeps the table and removes every row.
bool Rowbase::vt_deleteAllDataFromTable(std::string_view table) { return runOnTable("DELETE FROM ", table); }

bool Rowbase::vt_isExistTable(std::string_view table) {
    if (!checkTable(table)) return false;
    bool exists = false;
    perform([&](db::Connection& db) {
        // The name is bound as an argument here, not spliced in. The query counts sqlite_master
        // entries of type 'table' with that name.
        auto rs = executeQuery(db, "SELECT count(*) as 'count' FROM sqlite_master WHERE type ='table' and name = ?",
                               {foundation::Value(table)});
        if (rs && nextRow(*rs)) exists = rs->columnInt64(rs->columnIndex("count")) != 0;
    });
    return exists;
}

std::vector<std::string> Rowbase::vt_columnNameArray(std::string_view table) {
    std::vector<std::string> columns;
    if (!checkTable(table)) return columns;
    perform([&](db::Connection& db) { columns = getColumnArr(table, db); });
    return columns;
}

int Rowbase::vt_tableItemCount(std::string_view table) {
    if (!checkTable(table)) return 0;
    std::string sql = "SELECT count(*) as 'count' FROM ";
    sql.append(table);
    int count = 0;
    perform([&](db::Connection& db) {
        auto rs = executeQuery(db, sql);
        // Stays 0 when the table is missing or the query fails, so 0 does not always mean an empty
        // table.
        if (rs && nextRow(*rs)) count = rs->columnInt(rs->columnIndex("count"));
    });
    return count;
}

// Reads the largest pkid in the table rather than the connection's last insert. With rows keyed 3
// and 9, it gives 9 even if 3 was inserted last with an explicit key. An empty table or a failure
// gives 0.
std::int64_t Rowbase::lastInsertPrimaryKeyId(std::string_view table) {
    if (!checkTable(table)) return 0;
    std::string sql = "SELECT * FROM ";
    sql.append(table).append(" where pkid = (SELECT max(pkid) FROM ").append(table).append(")");
    std::int64_t key = 0;
    perform([&](db::Connection& db) {
        auto rs = executeQuery(db, sql);
        if (rs && nextRow(*rs)) key = rs->columnInt64(rs->columnIndex("pkid"));
    });
    return key;
}

// ---- alter ----------------------------------------------------------------

bool Rowbase::alterColumns(std::string_view table, const std::function<ColumnTypes(db::Connection&)>& columnsToAdd) {
    // With nothing to add, ok stays true and the result follows the commit alone.
    bool ok = true;  // nothing to add counts as success
    bool committed = vt_inTransaction([&](bool& rollback) {
        // columnsToAdd runs inside the transaction on the queue's connection, which is why db()
        // may be used here.
        for (const auto& [name, type] : columnsToAdd(db())) {
            std::string sql = "ALTER TABLE ";
            sql.append(table).append(" ADD COLUMN ").append(name).append(" ").append(type);
            ok = executeUpdate(db(), sql);
            if (!ok) {
                // Rolling back also undoes the columns this call already added, so the table is
                // left with all of them or none.
                rollback = true;
                return;
            }
        }
    });
    // False when a column failed or the transaction did not commit.
    return ok && committed;
}

bool Rowbase::vt_alterTable(std::string_view table, const Dictionary& columnTypes,
                            const std::vector<std::string>& excludeName) {
    if (!checkTable(table)) return false;
    // Existing columns are not filtered out here, so a column the table already has makes its
    // ALTER fail, and the whole call rolls back.
    auto columns = columnTypesOf(columnTypes, excludeName, false);
    return columns && alterColumns(table, [&](db::Connection&) { return *columns; });
}

bool Rowbase::vt_alterTable(std::string_view table, ModelClassRef model, const std::vector<std::string>& excludeName) {
    if (!checkTable(table) || !resolve(model)) return false;
    // The table's columns are read inside the transaction, so nothing changes them meanwhile.
    return alterColumns(table, [&](db::Connection& db) {
        ColumnTypes missing;
        auto existing = getColumnArr(table, db);
        for (auto& column : modelToDictionary(model, excludeName)) {
            // Only columns the table lacks are added. For a model with name and age on a table
            // with pkid and name, only age is added.
            if (!excluded(existing, column.first)) missing.push_back(std::move(column));
        }
        return missing;
    });
}

// ---- queue ----------------------------------------------------------------

void Rowbase::vt_inDatabase(const std::function<void()>& block) {
    // The block gets no connection; while it runs on the queue, db() may be used inside it.
    perform([&](db::Connection&) { block(); });
}

bool Rowbase::vt_inTransaction(const std::function<void(bool& rollback)>& block) {
    bool committed = false;
    perform([&](db::Connection& db) {
        // Inside a transaction of this queue: a savepoint of the outer one.
        bool nested = db.inTransaction();
        // The outermost call begins an exclusive transaction; a call while one is open on the
        // connection takes a savepoint of it.
        auto transaction = nested ? db::Transaction::savepoint(db)
                                  : db::Transaction::begin(db, db::Transaction::Mode::Exclusive);
        // When begin fails, the failure is logged and the block still runs below, with no
        // transaction around it, and the result is false.
        if (!transaction) {
            logError(transaction.error(), "begin", nested ? "savepoint" : "begin exclusive transaction");
            if (!nested) QZLOG("database queue: the transaction could not begin");
        }
        bool rollback = false;
        block(rollback);
        if (!transaction) return;
        // After a requested rollback, the result stays false.
        if (rollback) {
            if (auto undone = transaction->rollback(); !undone) logError(undone.error(), "rollback", "rollback transaction");
            return;
        }
        auto done = transaction->commit();
        // True only when the commit succeeded.
        committed = done.ok();
        if (!done) {
            logError(done.error(), "commit", "commit transaction");
            if (!nested) QZLOG("database queue: the transaction could not be committed; rolled back");
        }
        // A transaction that did not commit is rolled back as it goes.
    });
    return committed;
}
