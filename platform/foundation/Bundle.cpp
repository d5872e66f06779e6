/*
 * Finds the main bundle folder, caches its Info dictionary and resolves resource paths in it.
 * gPath is filled lazily from defaultPath(); setMainBundlePath() replaces it and clears gInfo, so
 * the next infoDictionary() reads Info.plist again. Resource lookups accept only names whose parts
 * are single path components, and return a path only for an existing file.
 */
#include "platform/foundation/Bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace foundation::bundle {

namespace {

std::mutex gMutex;
fs::path gPath;                  // guarded by gMutex
std::optional<Value> gInfo;      // guarded by gMutex

fs::path defaultPath() {
    // A non-empty LUMENHALL_BUNDLE wins. Otherwise the folder is "resources" beside the executable
    // found through /proc/self/exe, or beside the working directory when that link cannot be read.
    if (const char* env = std::getenv("LUMENHALL_BUNDLE"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path() / "resources";
    return fs::current_path() / "resources";
}

bool safeName(const std::string& name) { return files::isSinglePathComponent(name); }

}  // namespace

fs::path mainBundlePath() {
    std::lock_guard lock(gMutex);
    // Also empty after setMainBundlePath({}), which is how an empty path restores the default.
    if (gPath.empty()) gPath = defaultPath();
    return gPath;
}

void setMainBundlePath(const fs::path& path) {
    std::lock_guard lock(gMutex);
    gPath = path;
    gInfo.reset();
}

const Value& infoDictionary() {
    // The path is read before locking because mainBundlePath() locks gMutex too, and std::mutex is
    // not recursive.
    fs::path path = mainBundlePath() / "Info.plist";
    std::lock_guard lock(gMutex);
    if (!gInfo) {
        auto bytes = files::readFile(path);
        std::optional<Value> parsed = bytes ? Value::fromPlist(*bytes) : std::nullopt;
        // A missing, unparsable or non-dictionary file caches an empty dictionary, which is read
        // again only after the path changes.
        gInfo = parsed && parsed->isDictionary() ? *parsed : Value(Value::Dictionary{});
    }
    return *gInfo;
}

Value infoValue(std::string_view key) { return infoDictionary()[key]; }

std::string bundleIdentifier() { return infoValue("CFBundleIdentifier").stringValue(); }

std::optional<fs::path> pathForResource(const std::string& name, const std::string& type,
                                        const std::string& subdirectory) {
    // An empty type uses the name alone; name "icon" with type "png" gives "icon.png".
    std::string file = type.empty() ? name : name + "." + type;
    if (!safeName(file)) return std::nullopt;
    fs::path dir = mainBundlePath();
    if (!subdirectory.empty()) {
        fs::path sub(subdirectory);
        for (const auto& part : sub)
            if (!safeName(part.string())) return std::nullopt;
        dir /= sub;
    }
    fs::path p = dir / file;
    if (!files::exists(p)) return std::nullopt;
    return p;
}

std::optional<fs::path> pathForLocalizedResource(const std::string& name, const std::string& type,
                                                 const std::string& language) {
    if (!safeName(language)) return std::nullopt;
    // The language must itself be one component; "en" searches under "en.lproj".
    return pathForResource(name, type, language + ".lproj");
}

std::optional<Value> plistResource(const std::string& name, const std::string& subdirectory) {
    auto path = pathForResource(name, "plist", subdirectory);
    if (!path) return std::nullopt;
    auto bytes = files::readFile(*path);
    if (!bytes) return std::nullopt;
    auto value = Value::fromPlist(*bytes);
    if (!value) PLATFORM_LOG(foundation::LogLevel::Warning, "resource is no property list: " + path->string());
    return value;
}

}  // namespace foundation::bundle
