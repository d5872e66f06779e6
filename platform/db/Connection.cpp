/*
 * Opens one SQLite database file and runs single statements on it, keeping prepared statements in
 * a small cache for reuse. While a statement is prepared, the authorizer records which tables it
 * may write, and the statement core gets those writes with the write counts that every Connection
 * of this process shares for the same file. Opening, closing and any rollback bump every count, so
 * a reader comparing writeCount values sees that something may have changed. The authorizer is
 * given this object's address, which must stay valid while the handle is open.
 */
#include "platform/db/Connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/db/StatementCore.h"

namespace db {

// Status numbers must equal SQLite's primary codes so that a result code can be read as a Status;
// a mismatch stops the build.
static_assert(static_cast<int>(Status::Busy) == SQLITE_BUSY);
static_assert(static_cast<int>(Status::Locked) == SQLITE_LOCKED);
static_assert(static_cast<int>(Status::Corrupt) == SQLITE_CORRUPT);
static_assert(static_cast<int>(Status::CantOpen) == SQLITE_CANTOPEN);
static_assert(static_cast<int>(Status::Mismatch) == SQLITE_MISMATCH);
static_assert(static_cast<int>(Status::Misuse) == SQLITE_MISUSE);
static_assert(static_cast<int>(Status::Range) == SQLITE_RANGE);
static_assert(static_cast<int>(Status::NotADatabase) == SQLITE_NOTADB);

namespace {

namespace fs = std::filesystem;

// Past this many kept statements the cache starts over, so statement texts
// that differ by caller-built clauses cannot grow it without bound.
constexpr std::size_t kMaxCachedStatements = 64;

// Only blanks and semicolons may follow the one statement.
bool onlyBlanksLeft(std::string_view rest) {
    // A trailing comment counts as more text, so "SELECT 1; -- x" is refused.
    for (char c : rest)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') return false;
    return true;
}

Error openError(const fs::path& path, const std::string& why) {
    return Error(Status::CantOpen, "unable to open database file " + path.filename().string() + ": " + why);
}

// Creates the missing file with mode 0600, so that SQLite does not make it
// with its own default mode. An existing file is left alone.
Result<bool> createFile(const fs::path& path) {
    // O_EXCL makes the existence check and the creation one step: true when this call made the
    // file, false when it was already there.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return false;
    return openError(path, std::strerror(errno));
}

// The write counts of each database file of this process, by its full path.
std::shared_ptr<WriteCounts> countsOf(const fs::path& path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<WriteCounts>> files;
    std::error_code ec;
    // Resolves links and dots, so two spellings of one path share one set of counts; entries are
    // never removed from the map.
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) full = fs::absolute(path, ec);
    std::lock_guard lock(mutex);
    auto& counts = files[full.string()];
    if (!counts) counts = std::make_shared<WriteCounts>();
    return counts;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Connection::Connection(fs::path path) : path_(std::move(path)), counts_(countsOf(path_)) {}

int Connection::authorize(void* self, int action, const char* first, const char* second, const char*, const char*) {
    // Only prepare sets preparing_; an authorizer call at any other time records nothing.
    Writes* writes = static_cast<Connection*>(self)->preparing_;
    if (!writes) return SQLITE_OK;
    auto addTable = [writes](const char* name) {
        // No table name means the target is unknown, so every table counts as written.
        if (!name) {
            writes->all = true;
            return;
        }
        // Names are lowercased and kept once each, matching how writeCount looks them up.
        std::string table = lowered(name);
        if (std::find(writes->tables.begin(), writes->tables.end(), table) == writes->tables.end())
            writes->tables.push_back(std::move(table));
    };
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_TABLE:
            addTable(first);
            break;
        case SQLITE_ALTER_TABLE:
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            writes->all = true;
            break;
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            // The first argument names the operation; only a rollback, of a transaction or of a
            // savepoint, marks all tables.
            if (first && lowered(first) == "rollback") writes->all = true;
            break;
        default:
            break;
    }
    (void)second;
    // Always allows: the callback only records and never denies.
    return SQLITE_OK;
}

std::uint64_t Connection::writeCount(std::string_view table) const {
    std::lock_guard lock(counts_->mutex);
    const auto at = counts_->tables.find(lowered(table));
    // A table's count includes the all-tables count: all 3 and "users" 2 give 5 for "Users".
    return counts_->all + (at == counts_->tables.end() ? 0 : at->second);
}

Connection::~Connection() { (void)close(); }

Result<void> Connection::open(const OpenOptions& options) {
    // Opening an open connection does nothing and succeeds.
    if (db_) return {};
    if (path_.empty()) return openError(path_, "no path");
    std::error_code ec;
    auto status = fs::status(path_, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return openError(path_, ec.message());
    if (fs::is_directory(status)) return openError(path_, "it is a directory");
    bool created = false;
    if (!fs::exists(status)) {
        if (!options.create) return openError(path_, "no such file");
        auto made = createFile(path_);
        if (!made) return made.error();
        // created is true only when this call made the file, so the cleanup below removes nothing
        // it did not create.
        created = *made;
    }

    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, SQLite never makes the file itself; createFile above has made it
    // with mode 0600.
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Error failure = errorOf(rc, db);
        sqlite3_close_v2(db);
        if (created) fs::remove(path_, ec);  // the empty file made just now
        return failure;
    }
    // Primary result codes only, which the Status values above are checked against.
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, static_cast<int>(options.busyTimeout.count()));
    if (options.checkFormat) {
        // Reading the schema checks the header and parses the first page.
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        // Busy and locked are tolerated, since they say nothing about the file's format.
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            Error failure = errorOf(rc, db);
            sqlite3_close_v2(db);
            return Error(failure.status(), failure.message() + ": " + path_.filename().string());
        }
    }
    // The authorizer and the hook are added only after every failure path, so a failed open leaves
    // nothing pointing at this object.
    sqlite3_set_authorizer(db, &Connection::authorize, this);
    // Rollbacks SQLite makes on its own (after a failed statement, at close) move every count.
    sqlite3_rollback_hook(
        db, [](void* counts) { static_cast<WriteCounts*>(counts)->bumpAll(); }, counts_.get());
    // Opening counts as a change to every table, for readers of the same file.
    counts_->bumpAll();
    db_ = db;
    return {};
}

bool Connection::close() {
    if (!db_) return false;
    cache_.clear();  // statements held by a handle are finished with it
    columns_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    counts_->bumpAll();
    return true;
}

Result<std::vector<std::string>> Connection::columnNames(std::string_view table) {
    std::int64_t schema = 0;
    {
        // The schema version is read on every call and decides whether the kept names still hold.
        auto version = query("PRAGMA schema_version");
        if (!version) return version.error();
        auto row = version->step();
        if (!row) return row.error();
        if (!*row) return Error(Status::Error, "no schema_version row");
        schema = version->columnInt64(0);
    }
    std::string key(table);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Keys are lowercased, so "Users" and "users" share one entry.
    if (auto kept = columns_.find(key); kept != columns_.end() && kept->second.schema == schema) return kept->second.names;
    // An unknown table gives no rows, and that empty list is kept like any other.
    auto rows = query("SELECT name FROM pragma_table_info(?)", {SqlValue(std::string(table))});
    if (!rows) return rows.error();
    std::vector<std::string> names;
    for (;;) {
        auto next = rows->step();
        if (!next) return next.error();
        if (!*next) break;
        names.push_back(rows->columnText(0).value_or(std::string()));
    }
    columns_[key] = {schema, names};
    return names;
}

Result<Statement> Connection::prepare(std::string_view sql) {
    if (!db_) return Error(Status::Misuse, "database not open");
    // The lookup uses the exact text, so "select 1" and "SELECT 1" are two entries.
    auto kept = cache_.find(sql);
    // Reused only when the cache holds the sole reference; a core held by a live Statement gets a
    // fresh prepare, which is not cached because the text already has an entry.
    if (kept != cache_.end() && kept->second.use_count() == 1) return Statement(kept->second);

    std::string text(sql);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    Writes writes;
    // preparing_ points at this local only for the length of the prepare call, while SQLite runs
    // the authorizer.
    preparing_ = &writes;
    int rc = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &raw, &tail);
    preparing_ = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        return errorOf(rc, db_);
    }
    // OK with no statement means the text held only blanks or comments.
    if (!raw) return Error(Status::Misuse, "no statement");
    auto core = std::make_shared<StatementCore>(raw, text);
    // Only a statement that writes carries its tables and the shared counts.
    if (writes.any()) {
        core->writes = std::move(writes);
        core->counts = counts_;
    }
    // Checked after preparing, so a refused statement is never cached.
    if (!onlyBlanksLeft(tail ? std::string_view(tail) : std::string_view()))
        return Error(Status::Misuse, "more than one statement refused");
    if (kept == cache_.end()) {
        // When the cache is full, everything kept is dropped, not just the oldest entry.
        if (cache_.size() >= kMaxCachedStatements) cache_.clear();
        cache_.emplace(std::move(text), core);
    }
    return Statement(std::move(core));
}

Result<void> Connection::execute(std::string_view sql, const SqlValues& values) {
    auto statement = prepare(sql);
    if (!statement) return statement.error();
    if (auto bound = statement->bindAll(values); !bound) return bound;
    return statement->run();
}

// The statement is bound but not stepped; the caller steps the rows.
Result<Statement> Connection::query(std::string_view sql, const SqlValues& values) {
    auto statement = prepare(sql);
    if (!statement) return statement;
    if (auto bound = statement->bindAll(values); !bound) return bound.error();
    return statement;
}

Result<std::int32_t> Connection::userVersion() {
    auto statement = query("PRAGMA user_version");
    if (!statement) return statement.error();
    auto row = statement->step();
    if (!row) return row.error();
    if (!*row) return Error(Status::Error, "no user_version row");
    return statement->columnInt(0);
}

Result<void> Connection::setUserVersion(std::int32_t version) {
    // A pragma takes no parameters; the number is formatted, never text from data.
    return execute("PRAGMA user_version = " + std::to_string(version));
}

void Connection::setBusyTimeout(std::chrono::milliseconds timeout) {
    // Ignored while closed; a later open takes its timeout from its options instead.
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(timeout.count()));
}

bool Connection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

std::int64_t Connection::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int Connection::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

// Numbered per connection from 1: "db_savepoint_1", "db_savepoint_2".
std::string Connection::nextSavepointName() { return "db_savepoint_" + std::to_string(++savepoints_); }

}  // namespace db
