#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/WritableFile.h"

namespace foundation::files {

namespace {

// Temporary names: the process id and a per-process counter, so no two
// writers, in this process or another, ever pick the same one.
std::string temporarySuffix() {
    static std::atomic<std::uint64_t> counter{0};
    return ".tmp." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
}

// How many fresh names a write tries when a stale temporary file (of an
// earlier process that had the same id) holds the first.
constexpr int kTemporaryAttempts = 8;

// The open sync scope of this thread: how deep it is nested, whether a sync
// it stands for failed, and one folder of each file system it touched (for
// syncfs). Its size does not grow with the number of files written.
struct ScopeState {
    int depth = 0;
    bool failed = false;
    std::vector<std::pair<dev_t, fs::path>> fileSystems;
    fs::path lastFolder;  // the folder noted last, to skip asking again
};

thread_local ScopeState scopeState;

void noteFolder(const fs::path& folder) {
    ScopeState& state = scopeState;
    if (!state.lastFolder.empty() && folder == state.lastFolder) return;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope: cannot look at the folder " + folder.string());
        state.failed = true;
        return;
    }
    state.lastFolder = folder;
    for (const auto& known : state.fileSystems)
        if (known.first == info.st_dev) return;
    state.fileSystems.emplace_back(info.st_dev, folder);
}

fs::path folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// A descriptor on the file system `device`, through `folder` or, when that
// went meanwhile, the nearest folder above it on the same file system.
FileDescriptor openOnFileSystem(dev_t device, fs::path folder) {
    while (true) {
        FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (dir.valid() && ::fstat(dir.get(), &info) == 0 && info.st_dev == device) return dir;
        if (!folder.has_parent_path() || folder.parent_path() == folder) return {};
        folder = folder.parent_path();
    }
}

// Syncs every file system the scope touched: one syncfs each.
bool syncFileSystems(const ScopeState& state) {
    bool ok = true;
    for (const auto& [device, folder] : state.fileSystems) {
        FileDescriptor dir = openOnFileSystem(device, folder);
        if (!dir.valid() || ::syncfs(dir.get()) != 0) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope: the file system of " + folder.string() + " could not be synced");
            ok = false;
        }
    }
    return ok;
}

// Whether `path` is a regular file (not a link) of exactly `mode` holding
// exactly `bytes`. Only looks; any doubt answers false.
bool holdsExactly(const fs::path& path, std::string_view bytes, unsigned mode) {
    // Non-blocking, so a pipe or device in the way never stalls the look.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 07777) != static_cast<mode_t>(mode) || static_cast<std::uint64_t>(info.st_size) != bytes.size())
        return false;
    char buffer[16384];
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, bytes.size() - offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.compare(offset, static_cast<std::size_t>(n), buffer, static_cast<std::size_t>(n)) != 0) return false;
        offset += static_cast<std::size_t>(n);
    }
    char extra = 0;
    return ::read(fd.get(), &extra, 1) == 0;  // not grown meanwhile
}

}  // namespace

SyncScope::SyncScope() { ++scopeState.depth; }

SyncScope::~SyncScope() {
    if (open_ && !commit())
        PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope ended without commit and its sync failed");
}

bool SyncScope::commit() {
    if (!open_) return true;
    open_ = false;
    ScopeState& state = scopeState;
    if (--state.depth > 0) return true;  // the outer scope syncs
    bool ok = !state.failed && syncFileSystems(state);
    if (state.failed) PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope: a sync inside it failed");
    state = ScopeState{};
    return ok;
}

bool SyncScope::active() { return scopeState.depth > 0; }

std::optional<std::string> readFile(const fs::path& path) {
    auto file = ReadableFile::open(path);
    if (!file.isOpen()) return std::nullopt;
    return file.readAll();
}

bool createDirectories(const fs::path& path, unsigned mode) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    if (path.has_parent_path() && path.parent_path() != path && !createDirectories(path.parent_path(), mode)) return false;
    if (detail::injectedFailure(FileOp::CreateDirectory, path) ||
        (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "mkdir failed: " + path.string());
        return false;
    }
    return fs::is_directory(path, ec);
}

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.has_parent_path() && !createDirectories(path.parent_path())) return false;
    if (isDirectory(path)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "write refused, a folder is in the way: " + path.string());
        return false;
    }
    fs::path tmp;
    WritableFile file;
    for (int attempt = 0; attempt < kTemporaryAttempts && !file.isOpen(); ++attempt) {
        tmp = path;
        tmp += temporarySuffix();
        file = WritableFile::open(tmp, WritableFile::Creation::Exclusive, mode);
        if (file.error() != EEXIST) break;
    }
    if (!file.isOpen()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "cannot create " + tmp.string());
        return false;
    }
    const bool scoped = SyncScope::active();
    bool ok = file.append(bytes);
    if (ok && scoped) {
        // The sync waits for the scope's end; its data goes out now, ahead of the rename.
        file.startWriteback();
        if (detail::injectedFailure(FileOp::Sync, tmp)) scopeState.failed = true;
    } else if (ok) {
        ok = file.sync();
    }
    ok = file.close() && ok;
    if (!ok || !renameFile(tmp, path)) {
        (void)removeFile(tmp);
        PLATFORM_LOG(foundation::LogLevel::Warning, "write failed, the old file stays: " + path.string());
        return false;
    }
    if (!syncDirectory(folderOf(path))) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "written, but its folder could not be synced: " + path.string());
        return false;
    }
    return true;
}

bool writeFileAtomicUnlessSame(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (!holdsExactly(path, bytes, mode)) return writeFileAtomic(path, bytes, mode);
    if (SyncScope::active()) noteFolder(folderOf(path));
    return true;
}

bool appendFile(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.has_parent_path() && !createDirectories(path.parent_path())) return false;
    auto file = WritableFile::open(path, WritableFile::Creation::Append, mode);
    if (!file.isOpen()) return false;
    bool ok = file.append(bytes);
    return file.close() && ok;
}

bool renameFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    return renameFile(from, to, error);
}

bool renameFile(const fs::path& from, const fs::path& to, std::error_code& error) {
    error.clear();
    if (detail::injectedFailure(FileOp::Rename, to) || ::rename(from.c_str(), to.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    if (SyncScope::active()) noteFolder(folderOf(to));
    return true;
}

bool removeFile(const fs::path& path) {
    if (detail::injectedFailure(FileOp::Remove, path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool syncDirectory(const fs::path& path) {
    if (SyncScope::active()) {
        if (detail::injectedFailure(FileOp::SyncDirectory, path)) scopeState.failed = true;
        noteFolder(path);
        return true;
    }
    if (detail::injectedFailure(FileOp::SyncDirectory, path)) return false;
    FileDescriptor dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return false;
    int rc;
    do {
        rc = ::fsync(dir.get());
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool removeAll(const fs::path& path) {
    if (detail::injectedFailure(FileOp::Remove, path)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

std::vector<std::string> listDirectory(const fs::path& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::optional<std::uintmax_t> fileSize(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

bool isSinglePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace foundation::files
