// QZFileManager: hand-over of the engine's chat records, screenshots and crash
// logs, and the marker files made on demand.

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZWallClock.h"
#include "veskit/database/QZDataBaseManager.h"
#include "veskit/database/QZDatabase.h"
#include "veskit/database/QZSqlIdentifier.h"
#include "veskit/filemanager/LockFile.h"

namespace veskit {

namespace {

namespace files = foundation::files;
namespace fs = std::filesystem;
using foundation::Value;

// The application whose chat records are also copied into its own Documents folder.
constexpr const char* kChatCopyApplication = "com.tavrix.DODUVIrud";
constexpr const char* kCrashFolder = "group/dir/tavrixCrash";

// Guards each path built from an application identifier: one that is not a single path component
// is refused, and the log gives only its length, never its text.
bool accepted(const std::string& appId, const char* operation) {
    if (files::isSinglePathComponent(appId)) return true;
    VESKIT_LOG(foundation::LogLevel::Warning, std::string(operation) + ": refused bundle identifier of length " + std::to_string(appId.size()));
    return false;
}

// The error_code overload makes an unreadable path count as not a file instead of throwing.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The first of the two that exists as a file (or as a folder).
std::optional<fs::path> firstOf(const fs::path& a, const fs::path& b, bool folder) {
    // Order matters: the first argument wins when both exist, so callers get the _A name before
    // the _B one.
    for (const fs::path& candidate : {a, b})
        if (folder ? files::isDirectory(candidate) : isRegularFile(candidate)) return candidate;
    return std::nullopt;
}

// Creates an empty file unless something is there; true when the file is there.
bool makeEmptyFile(const fs::path& path) {
    if (files::exists(path)) return true;
    // Mode "wx" creates exclusively, so a file another process made after the exists check is
    // never truncated; permissions are then narrowed to owner read and write.
    if (std::FILE* file = std::fopen(path.c_str(), "wx")) {
        std::fclose(file);
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
        return true;
    }
    // When fopen failed, another creator may have won the race, so success is judged by whether
    // the file is there now.
    return files::exists(path);
}

// Writes the text as a new file without ever replacing one that is there.
void createOnce(const fs::path& path, const std::string& text) {
    // Logged only when this call did not make the file and none already exists.
    if (files::createFileOnce(path, text) || files::exists(path)) return;
    VESKIT_LOG(foundation::LogLevel::Warning, "cannot create " + path.filename().string());
}

// Whether the chat database is free to move: no other connection holds a
// lock on it or keeps a write-ahead log open, and every page of it reads.
bool databaseIsQuiet(const fs::path& path) {
    bool quiet = false;
    {
        QZDatabase db;
        if (!db.open(path, 0)) return false;
        // An exclusive transaction cannot start while another connection holds a lock, so holding
        // it means no other writer is active while the check runs.
        if (!db.executeUpdate("begin exclusive")) {
            VESKIT_LOG(foundation::LogLevel::Warning, db.lastErrorIsBusy() ? "chat database in use by another writer; not moved"
                                               : "chat database does not read whole; not moved");
            return false;
        }
        auto check = db.executeQuery("pragma quick_check");
        // Quiet only when quick_check gives exactly one row reading ok; any other value or a
        // second row counts as damage.
        quiet = check && check->next() && check->stringForColumn("quick_check") == "ok" && !check->next();
        if (!quiet) VESKIT_LOG(foundation::LogLevel::Warning, "chat database does not read whole; not moved");
        (void)db.executeUpdate("commit");
    }
    // Checked only after the block above has closed this connection; a -wal file still beside the
    // database then makes it not quiet.
    fs::path wal = path;
    wal += "-wal";
    if (quiet && files::exists(wal)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "chat database has an open write-ahead log; not moved");
        return false;
    }
    return quiet;
}

// Moves a chat database or media folder while holding its lock file.
bool moveUnderLock(const fs::path& from, const fs::path& to, bool database) {
    // A nonzero result from lock means nothing is moved and unlock is skipped.
    if (lock(from.string()) != 0) {
        VESKIT_LOG(foundation::LogLevel::Warning, "chat record " + from.filename().string() + " is locked by another writer; not moved");
        return false;
    }
    bool moved = false;
    // Media folders skip the database check; a database moves only when databaseIsQuiet holds, and
    // the lock is released either way.
    if (!database || databaseIsQuiet(from)) {
        std::error_code ec;
        (void)files::renameFile(from, to, ec);
        moved = !ec;
        if (ec) VESKIT_LOG(foundation::LogLevel::Warning, "cannot move " + from.filename().string() + ": " + ec.message());
    }
    (void)unlock(from.string());
    return moved;
}

// Writes the export as compact JSON over the file.
bool writeExport(const fs::path& file, const Value& document) {
    // toJson gives nothing when the document holds text that is not UTF-8, which the log line
    // tells apart from a failed write.
    auto json = document.toJson();
    if (json && files::writeFileAtomic(file, *json)) return true;
    VESKIT_LOG(foundation::LogLevel::Warning, json ? "cannot write the chat export" : "chat export holds text that is not UTF-8");
    return false;
}

// Exports a chat database (or the failed-file database with `table`
// "fileFailTable"); the completed failed-file rows are forgotten only once the
// export was written. True when the export was written and is whole.
bool exportChatDatabase(const fs::path& database, const std::string& table, const fs::path& exportFile) {
    auto& manager = QZDataBaseManager::shareManger();
    auto result = manager.buildChatExport(database, table);
    // Completed rows are forgotten only after the export file is written, so a failed write keeps
    // them; the result reports whether the export is whole, not merely written.
    if (!writeExport(exportFile, result.document)) return false;
    manager.forgetCompletedRows(database, result.completedKeys);
    return result.complete;
}

std::optional<fs::path> exportChat(QZFileManager& store, const std::string& appId, bool demo) {
    auto root = store.containerURL();
    if (!root || !accepted(appId, "chat export")) return std::nullopt;
    std::string table = appId;
    // The table name is the identifier without dots, for example a.b.c becomes abc, and it must
    // still pass the SQL identifier check before the database manager gets it.
    table.erase(std::remove(table.begin(), table.end(), '.'), table.end());
    if (!qzIsSafeSqlIdentifier(table)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "chat export: refused table name of length " + std::to_string(table.size()));
        return std::nullopt;
    }
    // Outside the demo path an earlier export folder is cleared through clearChatFile; the removal
    // below clears it in either case.
    if (!demo) (void)store.clearChatFile(appId);
    fs::path chat = *root / "group" / "chat" / appId / "chat";
    if (!files::exists(chat)) return std::nullopt;
    fs::path backup = chat / "chatbak";
    (void)files::removeAll(backup);
    if (!files::createDirectories(backup)) VESKIT_LOG(foundation::LogLevel::Warning, "cannot make the chat export folder");

    auto database = firstOf(chat / (table + "_A.sqlite"), chat / (table + "_B.sqlite"), false);
    auto media = firstOf(chat / "media_A", chat / "media_B", true);
    // Copies for the application are made only outside the demo and only when the running bundle's
    // identifier equals kChatCopyApplication.
    bool copyForApplication = !demo && foundation::bundle::bundleIdentifier() == kChatCopyApplication;
    fs::path exportFile = backup / (appId + "-chat.json");

    if (database) {
        // The copy is taken before the move, while the database is still at its original path.
        if (copyForApplication) store.copyItemAtFilePath(*database, table);
        fs::path moved = backup / (table + ".sqlite");
        if (moveUnderLock(*database, moved, true)) {
            if (exportChatDatabase(moved, table, exportFile))
                (void)files::removeAll(moved);
            else
                VESKIT_LOG(foundation::LogLevel::Warning, "chat export incomplete; the moved database stays in the export folder");
        }
    } else if (!demo && isRegularFile(chat / "rcd_fileFail.db")) {
        (void)exportChatDatabase(chat / "rcd_fileFail.db", kFileFailTable, exportFile);
    }

    if (media) {
        if (copyForApplication) store.copyItemAtMediaFilePath(*media);
        (void)moveUnderLock(*media, backup / "media", false);
    }
    // The export folder is returned whenever the chat folder existed, even if nothing was moved or
    // exported.
    return backup;
}

}  // namespace

std::optional<QZFileManager::Path> QZFileManager::getRecordChatFilePath(const std::string& appId) {
    return exportChat(*this, appId, false);
}

std::optional<QZFileManager::Path> QZFileManager::qzeDemoGetRecordChatFilePath(const std::string& appId) {
    return exportChat(*this, appId, true);
}

// False both when the identifier or container is missing and when there is no export folder; the
// removal's own result is not checked.
bool QZFileManager::clearChatFile(const std::string& appId) {
    auto root = containerURL();
    if (!root || !accepted(appId, "clearChatFile")) return false;
    Path backup = *root / "group" / "chat" / appId / "chat" / "chatbak";
    if (!files::exists(backup)) return false;
    (void)files::removeAll(backup);
    return true;
}

void QZFileManager::copyItemAtFilePath(const Path& dbPath, const std::string& dbName) {
    // The %f timestamp, for example 12.5 seconds giving 12.500000, makes each copy's name
    // distinct; the joined name is checked again because dbName arrives unchecked.
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%f", qzSecondsSince1970());
    std::string name = dbName + seconds + ".sqlite";
    if (!files::isSinglePathComponent(name)) return;
    std::error_code ec;
    fs::copy_file(dbPath, foundation::sandbox::documents() / name, ec);
    if (ec) VESKIT_LOG(foundation::LogLevel::Info, "cannot copy the chat database: " + ec.message());
}

void QZFileManager::copyItemAtMediaFilePath(const Path& mediaPath) {
    Path target = foundation::sandbox::documents() / "media";
    // An existing media folder in Documents is never replaced, so only the first copy lands.
    if (files::exists(target)) return;
    std::error_code ec;
    fs::copy(mediaPath, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) VESKIT_LOG(foundation::LogLevel::Info, "cannot copy the chat media: " + ec.message());
}

std::optional<std::string> QZFileManager::screenshotFilePath(const std::string& appId) {
    auto root = containerURL();
    if (!root || !accepted(appId, "screenshotFilePath")) return std::nullopt;
    return (*root / "group" / "dir" / appId / "screenfile").string();
}

bool QZFileManager::cleanScreenFile(const std::string& appId) {
    if (auto folder = screenshotFilePath(appId))
        for (const std::string& name : files::listDirectory(*folder)) (void)files::removeAll(Path(*folder) / name);
    return true;
}

std::optional<std::string> QZFileManager::getGroupPathTavrixCrashFolder() {
    auto root = containerURL();
    if (!root) return std::nullopt;
    // Nothing is returned when createURLIfNotExists gives no folder.
    auto folder = createURLIfNotExists(*root / kCrashFolder);
    if (!folder) return std::nullopt;
    return folder->string();
}

std::optional<std::string> QZFileManager::getGroupPathTavrixCrashFilePathWithBundleID(
    const std::optional<std::string>& appId) {
    if (!appId || appId->empty()) return std::nullopt;
    auto folder = getGroupPathTavrixCrashFolder();
    if (!folder || !accepted(*appId, "crash log")) return std::nullopt;
    Path log = Path(*folder) / ("qzcrash_" + *appId + ".log");
    // An existing crash log keeps its content; only a newly made one starts with the marker text.
    createOnce(log, "crashMessage:");
    return log.string();
}

std::optional<std::string> QZFileManager::getGateWayVersionFile() {
    auto root = containerURL();
    if (!root) return std::nullopt;
    auto folder = createURLIfNotExists(*root / "group" / "dir");
    // The version file is made empty when absent, and its path is returned only when it is there
    // afterwards.
    if (!folder || !makeEmptyFile(*folder / "qzGateWayVersion")) return std::nullopt;
    return (*folder / "qzGateWayVersion").string();
}

std::optional<std::string> QZFileManager::getAppControledListFilePath() {
    // Same pattern as getGateWayVersionFile, but in the common policy folder.
    auto folder = commonPolicyDirURL();
    if (!folder || !makeEmptyFile(*folder / "appControledList")) return std::nullopt;
    return (*folder / "appControledList").string();
}

}  // namespace veskit
