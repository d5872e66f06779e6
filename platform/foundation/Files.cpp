#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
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
    std::vector<int> retired;  // replaced files not yet handed on (fewer than kRetiredBatch)
};

thread_local ScopeState scopeState;

// Notes the file system of `folder` for the scope's sync: `device` when the
// caller knows it (from a file in that folder), else asked of the folder.
void noteFolder(const fs::path& folder, std::optional<dev_t> device = std::nullopt) {
    ScopeState& state = scopeState;
    if (!state.lastFolder.empty() && folder == state.lastFolder) return;
    if (!device) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope: cannot look at the folder " + folder.string());
            state.failed = true;
            return;
        }
        device = info.st_dev;
    }
    state.lastFolder = folder;
    for (const auto& known : state.fileSystems)
        if (known.first == *device) return;
    state.fileSystems.emplace_back(*device, folder);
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

// Files replaced by a rename. The last close of a replaced file frees its
// blocks, and a file system that discards freed blocks at once (ext4 mounted
// with "discard" and no journal) waits for the device there, a millisecond or
// more per file. So a replacing rename keeps a descriptor on the old file and
// hands it to a few background threads, whose closes free the blocks with
// their waits overlapping; the writer goes on. At most kRetiredPending
// descriptors wait: a writer that finds no room waits for it (when no thread
// could be started, it closes its own). What the names hold is the same
// either way.
//
// A child of fork() has none of the threads (and maybe a lock held by one that
// is gone), and starts none either: it closes its own. That holds for a child
// made before the first replacement too, so the fork is watched from the
// moment the library loads.
std::atomic<bool> forkedChild{false};
[[maybe_unused]] const bool forkWatched =
    ::pthread_atfork(nullptr, nullptr, [] { forkedChild.store(true, std::memory_order_relaxed); }) == 0;

class Retirement {
public:
    static Retirement& shared() {
        static Retirement* retirement = new Retirement;  // lives until the process ends, with its threads
        return *retirement;
    }

    // Takes the descriptors of `old` (emptied) and closes them soon.
    void retire(std::vector<int>& old) {
        if (old.empty()) return;
        if (forkedChild.load(std::memory_order_relaxed) || !handOn(old))
            for (int fd : old) ::close(fd);
        old.clear();
    }

private:
    static constexpr std::size_t kRetiredPending = 64;
    static constexpr int kClosers = 8;

    // Queues `old` for the closers, waiting for room; false when no closer runs.
    bool handOn(const std::vector<int>& old) {
        std::unique_lock lock(mutex_);
        if (!startClosersLocked()) return false;
        for (int fd : old) {
            room_.wait(lock, [this] { return pending_.size() < kRetiredPending; });
            pending_.push_back(fd);
        }
        lock.unlock();
        ready_.notify_all();
        return true;
    }

    bool startClosersLocked() {
        while (closers_ < kClosers) {
            try {
                std::thread([this] { closeAll(); }).detach();
            } catch (const std::system_error&) {
                return closers_ > 0;
            }
            ++closers_;
        }
        return true;
    }

    [[noreturn]] void closeAll() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !pending_.empty(); });
            const int fd = pending_.front();
            pending_.pop_front();
            lock.unlock();
            room_.notify_one();
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;  // descriptors wait
    std::condition_variable room_;   // a place in pending_ came free
    std::deque<int> pending_;        // guarded by mutex_
    int closers_ = 0;                // guarded by mutex_
};

// Inside a sync scope, replaced files go to the closers a few at a time (and
// the rest when the scope ends), so the writer wakes them less often.
constexpr std::size_t kRetiredBatch = 16;

// Hands a descriptor on a replaced file to the closers: inside a sync scope a
// few at a time, otherwise at once.
void retire(FileDescriptor replaced) {
    if (!replaced.valid()) return;
    std::vector<int> single;
    std::vector<int>& retired = SyncScope::active() ? scopeState.retired : single;
    retired.push_back(replaced.release());
    if (&retired == &single || retired.size() >= kRetiredBatch) Retirement::shared().retire(retired);
}

// What is at a path that a write is about to replace, from one look.
struct Present {
    struct stat info {};
    bool exists = false;    // something is there (info describes it)
    FileDescriptor opened;  // on it, when a rename over it frees it: a regular file of one name
};

// Looks at `path` (not following a link), through `fd` when the caller has it open.
Present lookAt(const fs::path& path, FileDescriptor fd = {}) {
    Present present;
    if (!fd.valid()) fd = FileDescriptor(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    present.exists = fd.valid() && ::fstat(fd.get(), &present.info) == 0;
    if (present.exists && S_ISREG(present.info.st_mode) && present.info.st_nlink == 1) present.opened = std::move(fd);
    return present;
}

// Whether the file open as `fd` (described by `info`) is a regular file of
// exactly `mode` holding exactly `bytes`. Only looks; any doubt answers false.
bool holdsExactly(int fd, const struct stat& info, std::string_view bytes, unsigned mode) {
    if (!S_ISREG(info.st_mode) || (info.st_mode & 07777) != static_cast<mode_t>(mode) ||
        static_cast<std::uint64_t>(info.st_size) != bytes.size())
        return false;
    char buffer[16384];
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, bytes.size() - offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.compare(offset, static_cast<std::size_t>(n), buffer, static_cast<std::size_t>(n)) != 0) return false;
        offset += static_cast<std::size_t>(n);
    }
    char extra = 0;
    return ::read(fd, &extra, 1) == 0;  // not grown meanwhile
}

// Moves `from` over `to`, where `present` is what the caller saw at `to`.
bool renameOver(const fs::path& from, const fs::path& to, Present present, std::error_code& error) {
    error.clear();
    if (detail::injectedFailure(FileOp::Rename, to) || ::rename(from.c_str(), to.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    retire(std::move(present.opened));
    if (SyncScope::active())
        noteFolder(folderOf(to), present.exists ? std::optional<dev_t>(present.info.st_dev) : std::nullopt);
    return true;
}

// What a file of this type is, in words.
const char* kindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "no regular file";
}

std::string systemError(int error) { return std::generic_category().message(error); }

std::int64_t nanosecondsOf(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uintmax_t>(info.st_size), nanosecondsOf(info.st_mtim),
                        nanosecondsOf(info.st_ctim)};
}

// The written file as it was before its rename (`written`) and as the rename
// left it (`placed`), both from its descriptor: the same version but for the
// change time, which the rename moves. A data write in between moves the
// modification time: once the first look asked for the times, the next change
// gets a fresh one.
bool onlyRenamed(const struct stat& written, const struct stat& placed) {
    return written.st_dev == placed.st_dev && written.st_ino == placed.st_ino && written.st_mode == placed.st_mode &&
           written.st_size == placed.st_size && nanosecondsOf(written.st_mtim) == nanosecondsOf(placed.st_mtim);
}

// Why a write or move onto `path`, where `present` was seen, must not happen;
// empty when it may. `folderMoves`: a folder is being moved there.
std::string inTheWay(const fs::path& path, const Present& present, bool folderMoves = false) {
    if (!present.exists || S_ISREG(present.info.st_mode)) return {};
    if (folderMoves && S_ISDIR(present.info.st_mode)) return {};
    return path.string() + " is " + kindOf(present.info.st_mode) + ", not a regular file, and stays as it is";
}

// The whole write of writeFileAtomic over what `present` shows at `path`;
// `left` (when given) receives what writeFileAtomicUnlessSame's says.
bool replaceFile(const fs::path& path, std::string_view bytes, unsigned mode, Present present, std::string& why,
                 std::optional<FileIdentity>* left = nullptr) {
    if (left) left->reset();
    why = inTheWay(path, present);
    if (!why.empty()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "write refused: " + why);
        return false;
    }
    fs::path tmp;
    WritableFile file;
    bool madeFolders = false;
    for (int attempt = 0; attempt < kTemporaryAttempts && !file.isOpen(); ++attempt) {
        tmp = path;
        tmp += temporarySuffix();
        file = WritableFile::open(tmp, WritableFile::Creation::Exclusive, mode);
        if (file.error() == ENOENT && !madeFolders && path.has_parent_path()) {
            // The folder is missing: made once, then the name is tried again.
            madeFolders = true;
            if (!createDirectories(path.parent_path())) {
                why = "the folder " + path.parent_path().string() + " could not be made";
                return false;
            }
            continue;
        }
        if (file.error() != EEXIST) break;
    }
    if (!file.isOpen()) {
        why = "no temporary file could be made beside " + path.string() + ": " + systemError(file.error());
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
    // The file as written, and a descriptor that outlives the close to look
    // at it again after the rename.
    struct stat written {};
    FileDescriptor kept;
    if (ok && left && ::fstat(file.descriptor(), &written) == 0)
        kept = FileDescriptor(::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0));
    ok = file.close() && ok;
    std::error_code error;
    if (!ok) error = std::error_code(file.error() ? file.error() : EIO, std::generic_category());
    if (!ok || !renameOver(tmp, path, std::move(present), error)) {
        (void)removeFile(tmp);
        why = path.string() + " could not be written (" + error.message() + "); the old file stays";
        PLATFORM_LOG(foundation::LogLevel::Warning, "write failed, the old file stays: " + path.string());
        return false;
    }
    if (struct stat placed {}; kept.valid() && ::fstat(kept.get(), &placed) == 0 && onlyRenamed(written, placed))
        *left = identityOf(placed);
    if (!syncDirectory(folderOf(path))) {
        why = path.string() + " was written, but its folder could not be synced";
        PLATFORM_LOG(foundation::LogLevel::Warning, "written, but its folder could not be synced: " + path.string());
        if (left) left->reset();
        return false;
    }
    return true;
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
    Retirement::shared().retire(state.retired);
    bool ok = !state.failed && syncFileSystems(state);
    if (state.failed) PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope: a sync inside it failed");
    state = ScopeState{};
    return ok;
}

PendingSyncs SyncScope::handOver() {
    PendingSyncs pending;
    if (!open_) return pending;
    open_ = false;
    ScopeState& state = scopeState;
    if (--state.depth > 0) return pending;  // the outer scope syncs
    Retirement::shared().retire(state.retired);
    pending.fileSystems_ = std::move(state.fileSystems);
    pending.failed_ = state.failed;
    state = ScopeState{};
    return pending;
}

bool PendingSyncs::run() {
    ScopeState state;
    state.fileSystems = std::exchange(fileSystems_, {});
    const bool failed = std::exchange(failed_, false);
    if (failed) PLATFORM_LOG(foundation::LogLevel::Warning, "sync scope: a sync inside it failed");
    return syncFileSystems(state) && !failed;
}

bool SyncScope::active() { return scopeState.depth > 0; }

std::optional<std::string> readFile(const fs::path& path) {
    auto file = ReadableFile::open(path);
    if (!file.isOpen()) return std::nullopt;
    return file.readAll();
}

std::optional<FileIdentity> regularFileIdentity(const fs::path& path) { return regularFileIdentity(path.c_str()); }

std::optional<FileIdentity> regularFileIdentity(const char* path) {
    struct stat info {};
    if (::lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return identityOf(info);
}

std::optional<OpenedFile> openRegularFile(const fs::path& path, bool followLinks, std::string& why) {
    why.clear();
    const auto unreadable = [&](int error) {
        why = "cannot be read: " + systemError(error);
        return std::nullopt;
    };
    const auto notRegular = [&](mode_t mode) {
        why = std::string("is ") + kindOf(mode) + ", not a regular file";
        return std::nullopt;
    };
    // A named pipe is never opened: an open for reading waits for a writer.
    struct stat info {};
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return unreadable(errno);
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    int fd = -1;
    if (detail::injectedFailure(FileOp::Open, path)) return unreadable(errno);
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP && !followLinks) return notRegular(S_IFLNK);
        return unreadable(errno);
    }
    OpenedFile opened{FileDescriptor(fd), {}};
    if (::fstat(fd, &info) != 0) return unreadable(errno);
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    opened.identity = identityOf(info);
    return opened;
}

namespace {
// At most `limit` bytes of the opened regular file `path`; `whole` turns a file
// larger than `limit` into a refusal instead of a cut.
std::optional<std::string> readOpenedBytes(const OpenedFile& opened, const fs::path& path, std::uintmax_t limit,
                                           bool whole, std::string& why) {
    const int fd = opened.descriptor.get();
    const auto tooLarge = [&] {
        why = path.string() + " is larger than " + std::to_string(limit) + " bytes";
        return std::nullopt;
    };
    if (whole && opened.identity.size > limit) return tooLarge();
    std::string content;
    content.reserve(static_cast<std::size_t>(std::min(opened.identity.size, limit)));
    char chunk[16384];
    while (content.size() < limit) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof chunk, limit - content.size() + (whole ? 1 : 0)));
        const ssize_t n = ::read(fd, chunk, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = path.string() + " cannot be read: " + systemError(errno);
            return std::nullopt;
        }
        if (n == 0) return content;
        // A file that grows while it is read is held to the same bound.
        if (content.size() + static_cast<std::size_t>(n) > limit) return tooLarge();
        content.append(chunk, static_cast<std::size_t>(n));
    }
    if (whole) {
        // Exactly `limit` read: one more byte tells a file that grew past it.
        char more = 0;
        ssize_t n;
        do n = ::read(fd, &more, 1);
        while (n < 0 && errno == EINTR);
        if (n > 0) return tooLarge();
    }
    return content;
}

// At most `limit` bytes of the regular file at `path`, as readOpenedBytes reads them.
std::optional<std::string> readRegularBytes(const fs::path& path, std::uintmax_t limit, bool whole, std::string& why,
                                            std::uintmax_t* size) {
    auto opened = openRegularFile(path, true, why);
    if (!opened) {
        why = path.string() + " " + why;
        return std::nullopt;
    }
    if (size) *size = opened->identity.size;
    return readOpenedBytes(*opened, path, limit, whole, why);
}
}  // namespace

std::optional<std::string> readOpenedFile(const OpenedFile& file, const fs::path& path, std::uintmax_t limit,
                                          std::string& why) {
    return readOpenedBytes(file, path, limit, true, why);
}

std::optional<std::string> readRegularFile(const fs::path& path, std::uintmax_t limit, std::string& why) {
    return readRegularBytes(path, limit, true, why, nullptr);
}

std::optional<std::string> readRegularFileHead(const fs::path& path, std::uintmax_t limit, std::string& why,
                                               std::uintmax_t* size) {
    return readRegularBytes(path, limit, false, why, size);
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
    std::string why;
    return replaceFile(path, bytes, mode, lookAt(path), why);
}

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode, std::string& why) {
    return replaceFile(path, bytes, mode, lookAt(path), why);
}

namespace {
bool writeUnlessSame(const fs::path& path, std::string_view bytes, unsigned mode, std::optional<FileIdentity>* left) {
    // Non-blocking, so a pipe or device in the way never stalls the look.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    std::string why;
    // The times are asked for before the bytes are read: a change after that
    // gets a fresh change time.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !holdsExactly(fd.get(), info, bytes, mode))
        return replaceFile(path, bytes, mode, lookAt(path, std::move(fd)), why, left);
    if (SyncScope::active()) noteFolder(folderOf(path), info.st_dev);
    if (left) *left = identityOf(info);
    return true;
}
}  // namespace

bool writeFileAtomicUnlessSame(const fs::path& path, std::string_view bytes, unsigned mode) {
    return writeUnlessSame(path, bytes, mode, nullptr);
}

bool writeFileAtomicUnlessSame(const fs::path& path, std::string_view bytes, unsigned mode,
                               std::optional<FileIdentity>& left) {
    return writeUnlessSame(path, bytes, mode, &left);
}

bool appendFile(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.has_parent_path() && !createDirectories(path.parent_path())) return false;
    auto file = WritableFile::open(path, WritableFile::Creation::Append, mode);
    if (!file.isOpen()) return false;
    bool ok = file.append(bytes);
    return file.close() && ok;
}

bool createFileOnce(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (files::exists(path)) return false;
    fs::path temporary = path;
    temporary += temporarySuffix();
    if (!writeFileAtomic(temporary, bytes, mode)) return false;
    std::error_code ec;
    fs::create_hard_link(temporary, path, ec);  // refuses to replace a file that came meanwhile
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return !ec;
}

bool renameFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    return renameFile(from, to, error);
}

bool renameFile(const fs::path& from, const fs::path& to, std::error_code& error) {
    Present present = lookAt(to);
    struct stat source {};
    const bool folderMoves = ::lstat(from.c_str(), &source) == 0 && S_ISDIR(source.st_mode);
    if (const auto why = inTheWay(to, present, folderMoves); !why.empty()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "move refused: " + why);
        error = std::make_error_code(std::errc::file_exists);
        return false;
    }
    return renameOver(from, to, std::move(present), error);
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

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool isSinglePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char separator : {'/', '\\', '\0'})
        if (std::memchr(name.data(), separator, name.size())) return false;
    return true;
}

}  // namespace foundation::files
