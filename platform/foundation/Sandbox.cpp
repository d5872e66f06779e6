/*
 * Resolves the sandbox root lazily under gMutex and builds each folder path by appending a fixed
 * subpath to it, creating the folder on the way. setRoot() swaps the root and bumps an atomic
 * counter, which rootChanges() reads without taking the lock.
 */
#include "platform/foundation/Sandbox.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace foundation::sandbox {

namespace {

std::mutex gMutex;
fs::path gRoot;  // guarded by gMutex
std::atomic<std::uint64_t> gRootChanges{0};

fs::path defaultRoot() {
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* home = std::getenv("LUMENHALL_HOME"); home && *home) return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "lumenhall";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/lumenhall";
    return fs::temp_directory_path() / "lumenhall";
}

fs::path ensure(const fs::path& p) {
    (void)files::createDirectories(p);
    return p;
}

}  // namespace

fs::path root() {
    std::lock_guard lock(gMutex);
    // An empty root, including one passed to setRoot(), is replaced by the default on the next
    // call.
    if (gRoot.empty()) gRoot = defaultRoot();
    return gRoot;
}

void setRoot(const fs::path& newRoot) {
    std::lock_guard lock(gMutex);
    gRoot = newRoot;
    ++gRootChanges;
}

std::uint64_t rootChanges() { return gRootChanges.load(); }

fs::path documents() { return ensure(root() / "Documents"); }
fs::path preferences() { return ensure(root() / "Library" / "Preferences"); }
fs::path caches() { return ensure(root() / "Library" / "Caches"); }
fs::path tmp() { return ensure(root() / "tmp"); }
fs::path keychain() { return ensure(root() / "Keychain"); }
fs::path applications() { return ensure(root() / "Applications"); }
fs::path device() { return ensure(root() / "Device"); }

fs::path appGroupContainer(const std::string& groupIdentifier) {
    if (!files::isSinglePathComponent(groupIdentifier)) return {};
    return ensure(root() / "AppGroups" / groupIdentifier);
}

void wipeApplicationData() {
    // The root is read once, so all three removals act under the same root.
    fs::path r = root();
    bool wiped = files::removeAll(r / "Documents");
    // wiped stays on the right of &&, so each removal still runs after an earlier one fails.
    wiped = files::removeAll(r / "Library") && wiped;
    wiped = files::removeAll(r / "tmp") && wiped;
    if (!wiped) PLATFORM_LOG(LogLevel::Error, "sandbox: the application data could not be wiped whole");
}

}  // namespace foundation::sandbox
