// The container as a whole: the sandbox engine installed in the common policy
// folder, the framework and engine versions, the copy of an older group's
// content and the clean-out of the group container.

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Uuid.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/security/Crypto.h"
#include "veskit/QZAppGroupUtil.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZUtf8.h"

namespace veskit {

namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using foundation::Error;
using foundation::Value;

constexpr const char* kErrorDomain = "QZSandboxSDK";
constexpr const char* kEngineFolder = "qze.framework";
constexpr const char* kEngineVersionFile = "libtavrix.ver";
constexpr const char* kFrameworkIdentifier = "com.tavrix.Veskit";
// Reported by sdkVersion when no candidate Info.plist carries kFrameworkIdentifier.
constexpr const char* kFrameworkFallbackVersion = "2.1.2";
// Reported by sandboxVersion() when there is no policy folder or the version file is missing or
// not UTF-8.
constexpr const char* kEngineFallbackVersion = "1.0";

// Errors of the update carry their message under "info"; codes -1 to -4 mark the step that failed:
// package or folder, digest, unpacking, engine folder.
std::shared_ptr<Error> engineError(std::int64_t code, const std::string& info) {
    return std::make_shared<Error>(kErrorDomain, code, Value::Dictionary{{"info", Value(info)}});
}

// Filesystem failures keep the error_code value and its message under the POSIX error domain.
std::shared_ptr<Error> posixError(const std::error_code& ec) {
    return std::make_shared<Error>("NSPOSIXErrorDomain", ec.value(),
                                   Value::Dictionary{{Error::kLocalizedDescriptionKey, Value(ec.message())}});
}

// A file's text when it reads whole as UTF-8.
std::optional<std::string> utf8File(const fs::path& path) {
    auto bytes = files::readFile(path);
    if (!bytes || !qzIsUtf8(*bytes)) return std::nullopt;
    return bytes;
}

// An all-whitespace string gives an empty one.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Dotted versions compared number by number ("10.0" above "9.0"; "1" equals
// "1.0"). A part that is not all digits compares by its leading digits, then
// by the rest as text.
int compareVersions(const std::string& left, const std::string& right) {
    // Splits on every dot and keeps empty parts: "1..2" gives 1, an empty part and 2, and the
    // comparison below reads empty parts as 0.
    auto parts = [](const std::string& version) {
        std::vector<std::string> list;
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = version.find('.', start);
            list.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return list;
    };
    auto compareParts = [](const std::string& a, const std::string& b) {
        // Separates the leading digits from the rest and drops leading zeros but keeps one digit:
        // "007b" gives number 7 and rest b, "000" gives 0.
        auto split = [](const std::string& part) {
            std::size_t digits = 0;
            while (digits < part.size() && std::isdigit(static_cast<unsigned char>(part[digits]))) ++digits;
            std::string number = part.substr(0, digits);
            std::size_t zeros = 0;
            while (zeros + 1 < number.size() && number[zeros] == '0') ++zeros;
            return std::make_pair(number.substr(zeros), part.substr(digits));
        };
        auto [numberA, restA] = split(a);
        auto [numberB, restB] = split(b);
        // With leading zeros gone a longer digit run is the larger number, so lengths decide first
        // and text order only at equal length; no integer conversion can overflow on long parts.
        if (numberA.size() != numberB.size()) return numberA.size() < numberB.size() ? -1 : 1;
        if (int c = numberA.compare(numberB)) return c < 0 ? -1 : 1;
        if (int c = restA.compare(restB)) return c < 0 ? -1 : 1;
        return 0;
    };
    // Trimming keeps a trailing newline of a version file from counting, and padding with "0"
    // parts makes "1" equal "1.0".
    std::vector<std::string> a = parts(trimmed(left)), b = parts(trimmed(right));
    std::size_t count = std::max(a.size(), b.size());
    a.resize(count, "0");
    b.resize(count, "0");
    for (std::size_t i = 0; i < count; ++i)
        if (int c = compareParts(a[i].empty() ? "0" : a[i], b[i].empty() ? "0" : b[i])) return c;
    return 0;
}

std::string sha256Hex(const std::string& bytes) {
    auto digest = security::sha256(security::asBytes(bytes));
    return security::hexEncode({digest.data(), digest.size()});
}

// The expected digest from the ".sha256" file beside the package: its first
// word, 64 hexadecimal digits (either case); nothing otherwise.
std::optional<std::string> expectedDigest(const fs::path& package) {
    // The sidecar is read beside the original package, not beside the staged copy.
    fs::path sidecar = package;
    sidecar += ".sha256";
    auto text = files::readFile(sidecar);
    if (!text) return std::nullopt;
    std::string word = trimmed(*text);
    word = word.substr(0, word.find_first_of(" \t\r\n"));
    if (word.size() != 64) return std::nullopt;
    for (char& c : word) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        // Lowercased, so either case in the file gives the same word for the comparison.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

// Copies a folder with all it holds; links are not followed (copied as links).
bool copyTree(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return !ec;
}

// The folder of the file this code was loaded from: libveskit.so, or the
// program that links the framework statically.
std::optional<fs::path> loadedLibraryFolder() {
    // The address of this function-local static lies in the loaded file, so dladdr names the
    // library or executable that holds this code; canonical then resolves links.
    static const char anchor = 0;
    Dl_info info{};
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::nullopt;
    std::error_code ec;
    fs::path file = fs::canonical(info.dli_fname, ec);
    if (ec) return std::nullopt;
    return file.parent_path();
}

// The staging folder of one update in the temporary folder, removed on every exit.
struct Staging {
    // Each update gets its own uuid-named folder, and the destructor removes it on every return
    // path, success or failure.
    fs::path path = foundation::sandbox::tmp() / ("qzEngineUpdate-" + foundation::makeUuidString());
    ~Staging() { (void)files::removeAll(path); }
};

}  // namespace

std::optional<std::string> QZFileManager::sdkVersion() {
    // The framework's bundle is the folder of the loaded library, or else a
    // framework folder of the application's bundle, whose Info.plist names it.
    std::vector<fs::path> candidates;
    // The loaded library's folder is tried first, then every folder ending in .framework in the
    // application's Frameworks folder.
    if (auto folder = loadedLibraryFolder()) candidates.push_back(*folder / "Info.plist");
    fs::path frameworks = foundation::bundle::mainBundlePath() / "Frameworks";
    for (const std::string& name : files::listDirectory(frameworks))
        if (name.size() >= 10 && name.compare(name.size() - 10, 10, ".framework") == 0)
            candidates.push_back(frameworks / name / "Info.plist");
    for (const fs::path& plist : candidates) {
        auto bytes = files::readFile(plist);
        auto info = bytes ? Value::fromPlist(*bytes) : std::nullopt;
        // The first plist carrying kFrameworkIdentifier decides; if it has no version string the
        // result is nothing rather than the fallback.
        if (!info || (*info)["CFBundleIdentifier"].stringValue() != kFrameworkIdentifier) continue;
        if (const std::string* version = (*info)["CFBundleShortVersionString"].asString()) return *version;
        return std::nullopt;
    }
    return std::string(kFrameworkFallbackVersion);
}

std::optional<std::string> QZFileManager::sandboxVersion(const std::optional<std::string>& appId) {
    if (!appId || appId->empty()) return std::nullopt;
    for (const auto& app : QZAppUtil::getAppList()) {
        if (app->bundleIdentifier() != *appId) continue;
        // A version from the application list wins; a listed application with a missing or empty
        // version falls through to the version file in its policy folder.
        if (auto version = app->qzeVersion(); version && !version->empty()) return version;
        break;
    }
    auto dir = policyDirURLWithAppId(*appId);
    if (!dir) return std::nullopt;
    return utf8File(*dir / "version");
}

std::string QZFileManager::sandboxVersion() {
    auto dir = commonPolicyDirURL();
    if (!dir) return kEngineFallbackVersion;
    return utf8File(*dir / kEngineFolder / kEngineVersionFile).value_or(kEngineFallbackVersion);
}

void QZFileManager::updateEngin(const std::optional<Path>& package, EngineSuccess success, EngineFailure failure) {
    // Both callbacks may be empty; every failure is logged before failure runs.
    auto fail = [&failure](const std::shared_ptr<Error>& error) {
        VESKIT_LOG(foundation::LogLevel::Warning, "engine update failed: " + (error ? error->description() : std::string("no error")));
        if (failure) failure(error);
    };
    auto succeed = [&success] {
        if (success) success();
    };
    // The policy folder is looked up only when a package was given; either one missing gives code
    // -1.
    auto common = package ? commonPolicyDirURL() : std::nullopt;
    if (!package || !common) return fail(engineError(-1, "Engin URL nil."));

    // The package is copied first, so that the bytes checked are the bytes unpacked.
    Staging staging;
    std::error_code ec;
    fs::path copy = staging.path / package->filename();
    if (package->filename().empty() || !files::createDirectories(staging.path))
        return fail(engineError(-1, "Engin URL nil."));
    if (!fs::copy_file(*package, copy, fs::copy_options::overwrite_existing, ec)) return fail(posixError(ec));

    auto bytes = files::readFile(copy);
    auto expected = expectedDigest(*package);
    // A missing or malformed sidecar and a mismatch both give code -2, told apart only by the
    // message.
    if (!bytes || !expected || sha256Hex(*bytes) != *expected)
        return fail(
            engineError(-2, expected ? "Engine package does not match its digest." : "Engine package has no digest."));

    std::string zipError;
    fs::path unpacked = staging.path / "unpacked";
    if (!foundation::zip::unpackArchive(copy, unpacked, &zipError)) return fail(engineError(-3, zipError));

    fs::path fresh = unpacked / kEngineFolder;
    fs::path installed = *common / kEngineFolder;
    // symlink_status makes a link named qze.framework in the package not count as the engine
    // folder.
    if (!fs::is_directory(fs::symlink_status(fresh))) return fail(engineError(-4, "Engine package holds no engine."));

    if (files::exists(installed)) {
        auto freshVersion = utf8File(fresh / kEngineVersionFile);
        auto installedVersion = utf8File(installed / kEngineVersionFile);
        // Skipping needs both version files to read as UTF-8; an equal or older package still
        // reports success, while an unreadable version on either side lets the replacement go
        // ahead.
        if (freshVersion && installedVersion && compareVersions(*freshVersion, *installedVersion) <= 0) {
            VESKIT_LOG(foundation::LogLevel::Info, "engine package is not newer than the installed engine");
            return succeed();
        }
    }

    // The new engine is copied whole beside the installed one, then swapped in.
    const std::string tag = foundation::makeUuidString();
    // Both temporary names sit in the folder of the installed engine, so each rename stays within
    // one folder, and the uuid keeps them apart from leftovers of earlier runs.
    fs::path incoming = *common / (".qze.framework.incoming-" + tag);
    fs::path outgoing = *common / (".qze.framework.outgoing-" + tag);
    if (!copyTree(fresh, incoming, ec)) {
        (void)files::removeAll(incoming);
        return fail(posixError(ec));
    }
    bool hadEngine = files::exists(installed);
    // The old engine is moved aside rather than deleted, so it can be put back if the final rename
    // fails.
    if (hadEngine) {
        (void)files::renameFile(installed, outgoing, ec);
        if (ec) {
            (void)files::removeAll(incoming);
            return fail(posixError(ec));
        }
    }
    (void)files::renameFile(incoming, installed, ec);
    if (ec) {
        std::error_code restore;
        // Restore errors go to their own code, so the reported error stays the one from the failed
        // rename.
        if (hadEngine) (void)files::renameFile(outgoing, installed, restore);
        (void)files::removeAll(incoming);
        return fail(posixError(ec));
    }
    (void)files::removeAll(outgoing);
    succeed();
}

std::optional<QZFileManager::Path> QZFileManager::originGroupPath() {
    // Returns the first listed group, other than the current one, whose identifier contains "zid"
    // and whose container folder exists; entries that are not strings are skipped.
    std::string current = groupKey();
    Value groups = QZAppGroupUtil::appGroups();
    const Value::Array* list = groups.asArray();
    if (!list) return std::nullopt;
    for (const Value& group : *list) {
        const std::string* identifier = group.asString();
        if (!identifier || *identifier == current || identifier->find("zid") == std::string::npos) continue;
        Path container = foundation::sandbox::appGroupContainer(*identifier);
        if (!container.empty() && files::isDirectory(container)) return container;
    }
    return std::nullopt;
}

bool QZFileManager::containsLibrary(const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), "Library") != names.end();
}

void QZFileManager::upGradeRYN() {
    std::optional<Path> root;
    {
        // Only the container path is read under mutex_; the copying below runs without holding it.
        std::lock_guard lock(mutex_);
        root = containerURL_;
    }
    // Without a container the backup state becomes 0 and nothing is copied.
    if (!root) return setBackupState(0);
    auto origin = originGroupPath();
    std::vector<std::string> names = origin ? files::listDirectory(*origin) : std::vector<std::string>{};
    for (const std::string& name : names) {
        // Library is never copied and existing entries are never overwritten, so another run only
        // fills in what is missing.
        if (name == "Library" || files::exists(*root / name)) continue;
        std::error_code ec;
        // State 1 follows each copied entry, and 2 is set at the end of the pass even when copies
        // failed or no older group was found.
        if (copyTree(*origin / name, *root / name, ec))
            setBackupState(1);
        else
            VESKIT_LOG(foundation::LogLevel::Warning, "older group entry not copied: " + ec.message());
    }
    setBackupState(2);
}

bool QZFileManager::removeContentsOfGroup() {
    auto identifier = QZAppGroupUtil::appGroupIdentifier();
    if (!identifier) return false;
    Path container = foundation::sandbox::appGroupContainer(*identifier);
    if (container.empty()) return false;
    // Entries are removed one by one and the container itself stays; a failed entry is logged, the
    // rest still go, and the result is true regardless.
    for (const std::string& name : files::listDirectory(container))
        if (!files::removeAll(container / name)) VESKIT_LOG(foundation::LogLevel::Warning, "group entry not removed");
    // The records folder is made again on its next use.
    setGroupInfoPath(std::nullopt);
    return true;
}

}  // namespace veskit
