// QZFileManager: what the sandbox engine leaves for an application (logs,
// analyses), the foreground-monitor times and the action audit.

#include <algorithm>
#include <system_error>

#include "platform/foundation/Files.h"
#include "platform/foundation/ZipArchive.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZUtf8.h"
#include "veskit/database/QZDataBaseManager.h"
#include "veskit/database/QZSqlIdentifier.h"

namespace veskit {

namespace {

namespace files = foundation::files;
namespace fs = std::filesystem;
using foundation::Value;

// The archive is written into the same folder it packs. A later listing of that folder takes it in
// only if its bytes read as a property-list dictionary.
constexpr const char* kArchiveName = "analyes.zip";
// This is relative to the container root. The single database holds one table per application,
// named by monitorTable.
constexpr const char* kMonitorDatabase = "group/dir/common/policy/foregroundmonitor.db";
constexpr const char* kAuditFolder = "group/dir/Trendex";
// It is handed back beside the audit rows so that a caller can name the five values of each row,
// which are appended in this order.
constexpr const char* kAuditSchema = "pkgName TEXT, gType INT, cType INT, ts LONG, desc TEXT";
// This is the key, in the read-mark plist, that holds the highest audit row id already handed out.
constexpr const char* kReadMarkKey = "appActionRecord";

// symlink_status does not follow links, so a link, even one to a regular file, counts as not
// plain; when the status cannot be read, the type is not regular and the answer is false.
bool isPlainFile(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// Unlike isPlainFile this follows links, so a database reached through a link still counts; an
// error reads as false.
bool isDatabaseFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The files of a folder that read as property-list dictionaries, by name,
// with their bytes. Links, sub-folders and names that are no single path
// component are left out.
std::vector<std::pair<std::string, std::string>> analysisFiles(const fs::path& folder) {
    // Sorting by name fixes the order of the returned list and of the archive members, whatever
    // order the folder listing comes in.
    std::vector<std::string> names = files::listDirectory(folder);
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& name : names) {
        // A name with a separator or a relative step could lead out of the folder, so only a
        // single component is joined onto it.
        if (!files::isSinglePathComponent(name) || !isPlainFile(folder / name)) continue;
        auto bytes = files::readFile(folder / name);
        // A file that cannot be read is skipped, and the rest of the folder is still listed.
        if (!bytes) continue;
        auto plist = Value::fromPlist(*bytes);
        // The raw bytes are kept, not the parsed value. appAnalysesUrl parses them again, and the
        // archive stores them unchanged.
        if (plist && plist->isDictionary()) found.emplace_back(name, std::move(*bytes));
    }
    return found;
}

// The table of an application in the monitor database: "." becomes "_".
std::optional<std::string> monitorTable(const std::string& appId) {
    std::string table = appId;
    // Only dots change, so "com.example.app" becomes "com_example_app"; every other character is
    // left for the identifier check.
    std::replace(table.begin(), table.end(), '.', '_');
    // A name that fails the check gives nullopt, so no statement is ever built from it.
    if (qzIsSafeSqlIdentifier(table)) return table;
    // Only the length is logged, not the identifier itself.
    VESKIT_LOG(foundation::LogLevel::Warning, "refused monitor table for an identifier of length " + std::to_string(appId.size()));
    return std::nullopt;
}

}  // namespace

Value QZFileManager::keywordLog(const std::string& appId) {
    auto dir = logDirURLAppId(appId);
    // A missing log folder gives an empty Value; otherwise the result is whatever readStrFrom
    // makes of keyword.log.
    return dir ? readStrFrom(*dir / "keyword.log") : Value();
}

Value QZFileManager::urlHistory(const std::string& appId) {
    auto dir = logDirURLAppId(appId);
    return dir ? readStrFrom(*dir / "url.log") : Value();
}

Value QZFileManager::chatHistory(const std::string& appId) {
    auto dir = logDirURLAppId(appId);
    return dir ? readStrFrom(*dir / "chat.log") : Value();
}

std::optional<std::string> QZFileManager::qzeLog(const std::string& appId) {
    auto dir = logDirURLAppId(appId);
    if (!dir) return std::nullopt;
    auto text = files::readFile(*dir / "qzelog.txt");
    // Text that is not valid UTF-8 reads as nothing, the same as a missing file.
    if (!text || !qzIsUtf8(*text)) return std::nullopt;
    return text;
}

void QZFileManager::qzeLogClean(const std::string& appId) {
    // Whether the removal worked is not reported; with no log folder nothing is touched.
    if (auto dir = logDirURLAppId(appId)) (void)files::removeAll(*dir / "qzelog.txt");
}

Value QZFileManager::appAnalysesUrl(const std::optional<Path>& folder) {
    Value list = Value::array();
    // With no folder the result is still an empty array, not nothing.
    if (!folder) return list;
    // Dereferencing is sound here, because analysisFiles kept only bytes that parsed as a
    // dictionary.
    for (const auto& [name, bytes] : analysisFiles(*folder)) list.append(*Value::fromPlist(bytes));
    return list;
}

std::optional<QZFileManager::Path> QZFileManager::appAnalysesCompressedFileUrl(const std::optional<Path>& folder) {
    if (!folder) return std::nullopt;
    auto entries = analysisFiles(*folder);
    Path archive = *folder / kArchiveName;
    std::vector<foundation::zip::Entry> members;
    // The bytes are moved out of entries, which is not used afterwards.
    for (auto& [name, bytes] : entries) members.push_back({name, std::move(bytes)});
    // A failed write gives nullopt, and the caller gets no path to a partial archive.
    if (!foundation::zip::writeArchive(archive, members)) return std::nullopt;
    return archive;
}

// These three readers and the three archivers below differ only in which folder resolver they pass
// on.
Value QZFileManager::appAliveAnalyes(const std::string& appId) { return appAnalysesUrl(analyesDirURLAppId(appId)); }

Value QZFileManager::appNetworkFlow(const std::string& appId) { return appAnalysesUrl(netAnalyesDirURLAppId(appId)); }

Value QZFileManager::appNetworkFlow1(const std::string& appId) { return appAnalysesUrl(netAnalyesDirURLAppId1(appId)); }

std::optional<QZFileManager::Path> QZFileManager::appAliveAnalyesCompressedFile(const std::string& appId) {
    return appAnalysesCompressedFileUrl(analyesDirURLAppId(appId));
}

std::optional<QZFileManager::Path> QZFileManager::appNetworkFlowCompressedFile(const std::string& appId) {
    return appAnalysesCompressedFileUrl(netAnalyesDirURLAppId(appId));
}

std::optional<QZFileManager::Path> QZFileManager::appNetworkFlowCompressedFile1(const std::string& appId) {
    return appAnalysesCompressedFileUrl(netAnalyesDirURLAppId1(appId));
}

void QZFileManager::clearAppAliveAnalyses(const std::string& appId) {
    // The whole analysis folder goes, not just its files. The result is ignored.
    if (auto dir = analyesDirURLAppId(appId)) (void)files::removeAll(*dir);
}

void QZFileManager::clearNetworkFlowAnalyses(const std::string& appId) {
    if (auto dir = netAnalyesDirURLAppId(appId)) (void)files::removeAll(*dir);
}

void QZFileManager::clearNetworkFlowAnalyses1(const std::string& appId) {
    if (auto dir = netAnalyesDirURLAppId1(appId)) (void)files::removeAll(*dir);
}

Value QZFileManager::appMonitorTimeAnalyses(const std::string& appId) {
    return appGetMonitorTimeDatsUrl(appMonitorTimeDirURLAppId(appId), appId);
}

// The path argument is ignored: the database is always the shared one under the container root,
// with a table per application.
Value QZFileManager::appGetMonitorTimeDatsUrl(const std::optional<Path>&, const std::string& appId) {
    auto root = containerURL();
    // A missing root or database gives nothing, so the database manager is never called for a file
    // that is not there.
    if (!root || !isDatabaseFile(*root / kMonitorDatabase)) return Value();
    auto table = monitorTable(appId);
    if (!table) return Value();
    return QZDataBaseManager::createMonitorTimeJsonWithDbPath(*root / kMonitorDatabase, *table);
}

void QZFileManager::appMonitorTimeDropTableAnalyses(const std::string& appId) {
    appGetMonitorTimeDelTableUrl(appMonitorTimeDirURLAppId(appId), appId);
}

void QZFileManager::appGetMonitorTimeDelTableUrl(const std::optional<Path>&, const std::string& appId) {
    auto root = containerURL();
    if (!root || !isDatabaseFile(*root / kMonitorDatabase)) return;
    // Only a table name that passed qzIsSafeSqlIdentifier is joined into the statement. The
    // statement's result is ignored.
    if (auto table = monitorTable(appId))
        (void)QZDataBaseManager::shareManger().updateFromDatabase(*root / kMonitorDatabase, "drop table " + *table);
}

Value QZFileManager::getAppActionAuditContent() {
    auto root = containerURL();
    if (!root) return Value();
    Path folder = *root / kAuditFolder;
    Path database = folder / "tavrix_Trendex.db";
    Path mark = folder / "tavrix_TrendexRead.plist";
    if (!isDatabaseFile(database)) return Value();

    // With 0, every row whose id is above 0 is returned.
    std::int64_t readUpTo = 0;
    if (files::exists(mark)) {
        auto bytes = files::readFile(mark);
        auto stored = bytes ? Value::fromPlist(*bytes) : std::nullopt;
        // A mark that cannot be parsed is logged and reading starts from 0, so rows are handed out
        // again rather than skipped.
        if (stored)
            readUpTo = (*stored)[kReadMarkKey].intValue();
        else
            VESKIT_LOG(foundation::LogLevel::Warning, "audit read mark unreadable; reading from the start");
    } else if (!files::writeFileAtomic(mark, Value::dict({{kReadMarkKey, 0}}).toXmlPlist().value_or(""))) {
        VESKIT_LOG(foundation::LogLevel::Warning, "cannot write the audit read mark");
    }

    // The mark is bound as a parameter, not written into the statement text.
    auto rows = QZDataBaseManager::shareManger().queryFromDatabaseSqlStr(
        database, "select * from ruletable where id > ?", {Value(static_cast<long long>(readUpTo))});
    // A failed query gives nothing, and the mark is left as it was.
    if (!rows) return Value();
    Value column = Value::array();
    std::int64_t lastId = 0;
    while (rows->next()) {
        // Each row becomes a five-element array in kAuditSchema order, and a missing text column
        // becomes "".
        column.append(Value::array({Value(rows->stringForColumn("pkgName").value_or("")),
                                    Value(static_cast<long long>(rows->intForColumn("gType"))),
                                    Value(static_cast<long long>(rows->intForColumn("cType"))),
                                    Value(static_cast<long long>(rows->longLongIntForColumn("ts"))),
                                    Value(rows->stringForColumn("desc").value_or(""))}));
        // The highest id is taken rather than the last one, so row order does not matter: ids 5, 9
        // and 7 move the mark to 9.
        lastId = std::max(lastId, rows->longLongIntForColumn("id"));
    }
    // With no rows, lastId stays 0 and the mark is left as it was, so the next call asks from the
    // same point.
    if (lastId != 0 &&
        !files::writeFileAtomic(
            mark, Value::dict({{kReadMarkKey, Value(static_cast<long long>(lastId))}}).toXmlPlist().value_or("")))
        VESKIT_LOG(foundation::LogLevel::Warning, "cannot move the audit read mark; the rows will be handed out again");
    // The result has the shape {"content": {"column": [[...], ...], "schema": kAuditSchema}}.
    return Value::dict({{"content", Value::dict({{"column", column}, {"schema", kAuditSchema}})}});
}

}  // namespace veskit
