// The model-to-table layer against hand-written SQLite code: 10,000
// application records inserted in one transaction, then read back as model
// objects, with the same statements on the same kind of file. The lookup's
// goal (within 1.2x) is taken from the interleaved benchmark, where both read
// in turn in one process and share its load and heap.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/Interleaved.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/foundation/Sandbox.h"

namespace {

namespace fs = std::filesystem;

// Number of records per run. It sets how many rows makeRecords builds, the row counts the lookups
// must return, and the per-record rate passed to SetItemsProcessed.
constexpr int kRecords = 10000;

// The application record's columns.
class BenchAppRecord : public ReflectiveObject {
public:
    // Field order matches the reflection list, the column list in kInsert and the column positions
    // 1 to 22 that rawLookup reads. Reordering a field means changing all four together.
    std::optional<std::string> versionName, abstract, appCategoryName, appDesc;
    int appGuard = 0;
    std::optional<std::string> iconFid;
    int appId = 0;
    std::optional<std::string> appName, appRebUrl;
    std::int64_t appSize = 0;
    std::optional<std::string> appSort, appFid, minVersion;
    std::int64_t modifiedTime = 0;
    std::optional<std::string> pkgName, publisher;
    std::int64_t timestamp = 0;
    std::optional<std::string> urlScheme, versionCode, appPolicyConfig;
    int count = 0;
    int appStatus = 0;

    // A function-local static, so it is built once on first call. The modelClass override,
    // createTable and every lookup all share this one instance.
    static const ModelClass& reflection() {
        using R = BenchAppRecord;
        // The property names are spelled exactly as the column names in kInsert. There are 22
        // properties, one for each placeholder.
        static const ModelClass cls = ModelClass::make<R>("BenchAppRecord", nullptr, {
            modelProperty("versionName", &R::versionName),       modelProperty("abstract", &R::abstract),
            modelProperty("appCategoryName", &R::appCategoryName), modelProperty("appDesc", &R::appDesc),
            modelProperty("appGuard", &R::appGuard),             modelProperty("iconFid", &R::iconFid),
            modelProperty("appId", &R::appId),                   modelProperty("appName", &R::appName),
            modelProperty("appRebUrl", &R::appRebUrl),           modelProperty("appSize", &R::appSize),
            modelProperty("appSort", &R::appSort),               modelProperty("appFid", &R::appFid),
            modelProperty("minVersion", &R::minVersion),         modelProperty("modifiedTime", &R::modifiedTime),
            modelProperty("pkgName", &R::pkgName),               modelProperty("publisher", &R::publisher),
            modelProperty("timestamp", &R::timestamp),           modelProperty("urlScheme", &R::urlScheme),
            modelProperty("versionCode", &R::versionCode),       modelProperty("appPolicyConfig", &R::appPolicyConfig),
            modelProperty("count", &R::count),                   modelProperty("appStatus", &R::appStatus),
        });
        return cls;
    }
    const ModelClass& modelClass() const override { return reflection(); }
};

// The hand-written SQL spells this table name literally: in kInsert, in the DROP in
// BM_RawSqliteInsert and in rawLookup's select. A rename must change all of them.
const char* const kTable = "appList1001";
// The placeholders are numbered 1 to 22 in the order the bind calls in BM_RawSqliteInsert use.
const char* const kInsert =
    "INSERT INTO appList1001 (versionName,abstract,appCategoryName,appDesc,appGuard,iconFid,appId,appName,appRebUrl,"
    "appSize,appSort,appFid,minVersion,modifiedTime,pkgName,publisher,timestamp,urlScheme,versionCode,appPolicyConfig,"
    "count,appStatus) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Every value comes from the index alone. For i = 5: versionName is "2.4.5", appSize is 6144,
// appSort is "YES" (5 % 3 is 2), appGuard is 1, count is 5 and appStatus is 1. Every optional
// string is set, so bindText never binds NULL for these records.
std::vector<std::shared_ptr<BenchAppRecord>> makeRecords() {
    std::vector<std::shared_ptr<BenchAppRecord>> out;
    out.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        auto r = std::make_shared<BenchAppRecord>();
        std::string n = std::to_string(i);
        r->versionName = "2.4." + n;
        r->abstract = "A short abstract of application " + n;
        r->appCategoryName = "Office";
        r->appDesc = "The longer description of application number " + n + ", as the server sends it.";
        r->appGuard = i % 2;
        r->iconFid = "icon-" + n;
        r->appId = i;
        r->appName = "Application " + n;
        r->appRebUrl = "https://apps.example.test/reb/" + n;
        // 1024LL makes the product 64-bit. The largest value, for i = 9999, is 10,240,000.
        r->appSize = 1024LL * (i + 1);
        // Any nonzero remainder gives "YES", so only i = 0, 3, 6, … get "NO".
        r->appSort = i % 3 ? "YES" : "NO";
        r->appFid = "file-" + n;
        r->minVersion = "1.0.0";
        r->modifiedTime = 1700000000000LL + i;
        r->pkgName = "com.example.app" + n;
        r->publisher = "Example";
        r->timestamp = 1700000000LL + i;
        r->urlScheme = "app" + n;
        r->versionCode = n;
        r->appPolicyConfig = "{\"ctl\":2}";
        r->count = i % 7;
        r->appStatus = i % 4;
        out.push_back(std::move(r));
    }
    return out;
}

// One instance serves every benchmark through fixture(). The records are built once, by the member
// initializer, before the constructor body runs.
struct Fixture {
    fs::path root;
    std::shared_ptr<Rowbase> db;
    std::vector<std::shared_ptr<BenchAppRecord>> records = makeRecords();

    Fixture() {
        std::string tmpl = (fs::temp_directory_path() / "rowbase-bench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in tmpl's own buffer, so on success tmpl names the new
        // directory. On failure the fixed "rowbase-bench" folder under the temp directory is used
        // instead.
        root = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::temp_directory_path() / "rowbase-bench";
        foundation::sandbox::setRoot(root);
        db = Rowbase::shareDatabase();
    }
    ~Fixture() {
        // The database handle is released before its folder is removed. The error_code overload
        // keeps a failed removal from throwing out of the destructor.
        db.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Drops the table and recreates it from the reflection list, leaving an empty table with the
    // current column set.
    void freshTable() {
        db->vt_deleteTable(kTable);
        db->vt_createTable(kTable, BenchAppRecord::reflection());
    }
    void filledTable() {
        freshTable();
        // All records go in through one vt_inTransaction call. The bool& argument is not used
        // here.
        db->vt_inTransaction([&](bool&) { db->vt_insertTable(kTable, records); });
    }
};

Fixture& fixture() {
    // Constructed on the first benchmark's call and destroyed at exit. Each benchmark resets the
    // table itself, because they all share it.
    static Fixture f;
    return f;
}

void bindText(sqlite3_stmt* s, int i, const std::optional<std::string>& v) {
    // SQLITE_STATIC tells SQLite not to copy the text, so the string must outlive the binding. The
    // records live in the fixture for the whole run, and bindings are cleared after each step.
    // nullopt binds NULL.
    if (v) sqlite3_bind_text(s, i, v->data(), static_cast<int>(v->size()), SQLITE_STATIC);
    else sqlite3_bind_null(s, i);
}

std::optional<std::string> columnText(sqlite3_stmt* s, int i) {
    const auto* t = sqlite3_column_text(s, i);
    // A NULL column yields a null pointer and so nullopt.
    if (!t) return std::nullopt;
    // The length comes from sqlite3_column_bytes, called after sqlite3_column_text as SQLite
    // requires. Text containing a NUL byte is kept whole.
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

void BM_RowbaseInsert(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // Recreating the table is left out of the timing. Only the single 10,000-row transaction
        // is measured.
        state.PauseTiming();
        f.freshTable();
        state.ResumeTiming();
        std::vector<int> failed;
        f.db->vt_inTransaction([&](bool&) { failed = f.db->vt_insertTable(kTable, f.records); });
        // A non-empty result from vt_insertTable is treated as a failed run.
        if (!failed.empty()) state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The hand-written side: its own connection, opened once, as the layer keeps its own.
struct RawConnection {
    sqlite3* db = nullptr;
    // Closes the layer's connection before opening this one on the same file, so only one
    // connection is open while the raw benchmarks run. The destructor reverses this, closing its
    // own handle and reopening the layer's.
    explicit RawConnection(Fixture& f) : fixture(f) {
        fixture.db->close();
        sqlite3_open_v2(fixture.db->dbPath().c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    }
    ~RawConnection() {
        sqlite3_close(db);
        fixture.db->open();
    }
    // Results and error messages are ignored.
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    Fixture& fixture;
};

void BM_RawSqliteInsert(benchmark::State& state) {
    auto& f = fixture();
    // The table is first created through the layer. createTable's statement text is then reused
    // after each DROP, so both sides use the same schema.
    f.freshTable();
    const std::string create = Rowbase::createTable(kTable, BenchAppRecord::reflection());
    RawConnection raw(f);
    for (auto _ : state) {
        state.PauseTiming();
        raw.exec("DROP TABLE appList1001");
        raw.exec(create.c_str());
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        // Preparing the statement is inside the timed part, on every iteration.
        sqlite3_prepare_v2(raw.db, kInsert, -1, &stmt, nullptr);
        raw.exec("begin exclusive transaction");
        bool ok = true;
        for (const auto& r : f.records) {
            bindText(stmt, 1, r->versionName);
            bindText(stmt, 2, r->abstract);
            bindText(stmt, 3, r->appCategoryName);
            bindText(stmt, 4, r->appDesc);
            sqlite3_bind_int(stmt, 5, r->appGuard);
            bindText(stmt, 6, r->iconFid);
            sqlite3_bind_int(stmt, 7, r->appId);
            bindText(stmt, 8, r->appName);
            bindText(stmt, 9, r->appRebUrl);
            sqlite3_bind_int64(stmt, 10, r->appSize);
            bindText(stmt, 11, r->appSort);
            bindText(stmt, 12, r->appFid);
            bindText(stmt, 13, r->minVersion);
            sqlite3_bind_int64(stmt, 14, r->modifiedTime);
            bindText(stmt, 15, r->pkgName);
            bindText(stmt, 16, r->publisher);
            sqlite3_bind_int64(stmt, 17, r->timestamp);
            bindText(stmt, 18, r->urlScheme);
            bindText(stmt, 19, r->versionCode);
            bindText(stmt, 20, r->appPolicyConfig);
            sqlite3_bind_int(stmt, 21, r->count);
            sqlite3_bind_int(stmt, 22, r->appStatus);
            // The step comes before "&& ok", so each row is still stepped after an earlier
            // failure.
            ok = sqlite3_step(stmt) == SQLITE_DONE && ok;
            sqlite3_reset(stmt);
            // The statement is reset and its bindings cleared, so the next row starts from a clean
            // statement.
            sqlite3_clear_bindings(stmt);
        }
        raw.exec("commit transaction");
        sqlite3_finalize(stmt);
        if (!ok) state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RowbaseLookup(benchmark::State& state) {
    auto& f = fixture();
    // The table is filled once, outside the loop. Each iteration only reads.
    f.filledTable();
    for (auto _ : state) {
        auto rows = f.db->vt_lookupTable(kTable, BenchAppRecord::reflection());
        if (rows.size() != kRecords) state.SkipWithError("lookup failed");
        // Keeps the result alive so the lookup is not optimized away.
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The table read back by hand: every row a new record, its columns by position.
std::vector<std::shared_ptr<BenchAppRecord>> rawLookup(sqlite3* db) {
    // Reads columns by position, assuming the table's columns follow the reflection order after
    // column 0. The loop stops on any result other than SQLITE_ROW, errors included, so callers
    // detect a short read through the row-count check.
    std::vector<std::shared_ptr<BenchAppRecord>> rows;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from appList1001 ", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto r = std::make_shared<BenchAppRecord>();  // column 0 is pkid
        r->versionName = columnText(stmt, 1);
        r->abstract = columnText(stmt, 2);
        r->appCategoryName = columnText(stmt, 3);
        r->appDesc = columnText(stmt, 4);
        r->appGuard = sqlite3_column_int(stmt, 5);
        r->iconFid = columnText(stmt, 6);
        r->appId = sqlite3_column_int(stmt, 7);
        r->appName = columnText(stmt, 8);
        r->appRebUrl = columnText(stmt, 9);
        r->appSize = sqlite3_column_int64(stmt, 10);
        r->appSort = columnText(stmt, 11);
        r->appFid = columnText(stmt, 12);
        r->minVersion = columnText(stmt, 13);
        r->modifiedTime = sqlite3_column_int64(stmt, 14);
        r->pkgName = columnText(stmt, 15);
        r->publisher = columnText(stmt, 16);
        r->timestamp = sqlite3_column_int64(stmt, 17);
        r->urlScheme = columnText(stmt, 18);
        r->versionCode = columnText(stmt, 19);
        r->appPolicyConfig = columnText(stmt, 20);
        r->count = sqlite3_column_int(stmt, 21);
        r->appStatus = sqlite3_column_int(stmt, 22);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    return rows;
}

void BM_RawSqliteLookup(benchmark::State& state) {
    auto& f = fixture();
    // The table is filled through the layer before RawConnection closes the layer's connection.
    f.filledTable();
    RawConnection raw(f);
    for (auto _ : state) {
        auto rows = rawLookup(raw.db);
        if (rows.size() != kRecords) state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The layer and the hand-written code in turn, one lookup a block, the latter
// on a connection of its own beside the layer's. "ratio" is the layer's over raw's.
void BM_RowbaseVsRawLookupInterleaved(benchmark::State& state) {
    constexpr int kBlocks = 20;
    auto& f = fixture();
    f.filledTable();
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the file must already exist; filledTable ensures this.
    // The layer's connection stays open beside this one. SQLite may hand back a handle even when
    // the open fails, which is why it is closed there.
    if (sqlite3_open_v2(f.db->dbPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the database cannot be opened");
        return;
    }
    bool failed = false;
    bench::interleave(
        state, kBlocks, 1,
        [&] {
            auto rows = f.db->vt_lookupTable(kTable, BenchAppRecord::reflection());
            // Once set, failed stays true.
            failed = failed || rows.size() != kRecords;
            benchmark::DoNotOptimize(rows.data());
        },
        [&] {
            auto rows = rawLookup(db);
            failed = failed || rows.size() != kRecords;
            benchmark::DoNotOptimize(rows.data());
        },
        "rowbase_per_lookup_ms", "raw_per_lookup_ms");
    sqlite3_close(db);
    if (failed) state.SkipWithError("lookup failed");
    // Counts two lookups per block over 20 blocks. One iteration is 2 × 20 × 10,000 = 400,000
    // records.
    state.SetItemsProcessed(state.iterations() * 2 * kBlocks * kRecords);
}

BENCHMARK(BM_RowbaseInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowbaseLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteLookup)->Unit(benchmark::kMillisecond);
// Wall time is measured, over at least 2 seconds.
BENCHMARK(BM_RowbaseVsRawLookupInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
