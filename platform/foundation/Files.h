#pragma once

// Files of the sandbox: the one place where the program reads, writes,
// renames and removes files. Whole-file writes go to a temporary file in the
// same folder and then replace the target by rename, so a reader sees the old
// file or the new one, never half of one. New folders are 0700, new files 0600.
//
// Streamed writes: WritableFile.h; streamed reads: ReadableFile.h; lock files:
// LockFile.h; a descriptor's owner: FileDescriptor.h. Every operation that
// changes the disk goes through the failure injection of FileFaults.h.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace foundation::files {

namespace fs = std::filesystem;

// Reads a whole file; nullopt when it is missing, a folder or unreadable.
[[nodiscard]] std::optional<std::string> readFile(const fs::path& path);

// Reads a whole regular file (a link to one is followed) of at most `limit`
// bytes. Anything else (a named pipe, a device, a socket, a folder) and a file
// larger than `limit` are refused at once, before a byte is read; nullopt
// then, and on any failure, with `why` a sentence that says what was found.
[[nodiscard]] std::optional<std::string> readRegularFile(const fs::path& path, std::uintmax_t limit, std::string& why);

// The first bytes of a regular file, at most `limit` of them, refused and
// opened as readRegularFile does (never waiting on a pipe, a device or a
// socket); a larger file is not refused, only read no further. `size` (when
// given) receives the file's whole size as it was when opened.
[[nodiscard]] std::optional<std::string> readRegularFileHead(const fs::path& path, std::uintmax_t limit, std::string& why,
                                                             std::uintmax_t* size = nullptr);

// One version of one file: the same file (device and inode) with the same
// size, modification time and change time. The change time moves with every
// change of the file's data or attributes, and no process can set it back, so
// a file rewritten in place with its modification time set back (as "touch -r"
// or "cp -p" leave it) is another version.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uintmax_t size = 0;
    std::int64_t modifiedNanoseconds = 0;  // since 1970
    std::int64_t changedNanoseconds = 0;   // since 1970
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path` (a link is not followed);
// nullopt when nothing is there or it is anything but a regular file.
std::optional<FileIdentity> regularFileIdentity(const fs::path& path);
// The same for a path already in the system's form (not split into parts first).
std::optional<FileIdentity> regularFileIdentity(const char* path);

// A regular file open for reading, and what it was when it was opened.
struct OpenedFile {
    FileDescriptor descriptor;
    FileIdentity identity;
};

// Opens a regular file for reading without ever waiting. What stands at `path`
// is looked at first: a named pipe, a socket, a device or a folder is refused
// without being opened, and so is a link unless `followLinks`. The open itself
// does not wait and does not follow a last link when `followLinks` is false,
// and what it opened is checked again, so a file swapped in between is refused
// as well. On failure nullopt, with `why` saying what was found, to follow the
// file's name ("is a named pipe, not a regular file", "cannot be read: No such
// file or directory").
[[nodiscard]] std::optional<OpenedFile> openRegularFile(const fs::path& path, bool followLinks, std::string& why);

// The whole of a file that openRegularFile opened (`path` names it), read as
// readRegularFile reads it: nullopt when it is larger than `limit` bytes or
// cannot be read, with `why` a sentence. For a reader that looks at what it
// opened (its identity) before it reads.
[[nodiscard]] std::optional<std::string> readOpenedFile(const OpenedFile& file, const fs::path& path, std::uintmax_t limit,
                                                        std::string& why);

// Replaces `path` whole with `bytes`: a temporary file beside it (named
// "<name>.tmp.<process id>.<counter>", created exclusively), written and
// synced, renamed over the target, then the folder synced. Creates the parent
// folders (0700). False when any step fails: a failure before the rename
// leaves the old file whole and removes the temporary file; a failed folder
// sync after it leaves the new file in place, not yet known to be durable.
// Inside a SyncScope of this thread the two syncs wait for the scope's end.
// Only a regular file is ever replaced: when anything else stands at `path`
// (a folder, a link, whether to a file or to nothing, a named pipe, a socket,
// a device), the write is refused before anything is written, with a log line,
// and what stands there stays as it is.
[[nodiscard]] bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode = 0600);
// As above; on failure `why` says, in a sentence, what stood in the way or
// what the system answered ("/dev/full is a character device, not a regular
// file, and stays as it is").
[[nodiscard]] bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode, std::string& why);

// As writeFileAtomic, but when `path` is already a regular file of mode
// `mode` holding exactly `bytes`, nothing is written and the answer is true
// (inside a SyncScope its folder still counts as touched, so the scope's sync
// covers it). For files rewritten with the same content again and again
// (settings, a policy that did not change): an unchanged file costs a read,
// not a new file, a rename and two syncs.
[[nodiscard]] bool writeFileAtomicUnlessSame(const fs::path& path, std::string_view bytes, unsigned mode = 0600);
// As above; `left` receives the identity of the file the call left at `path`,
// taken from a descriptor of that file, never from the path afterwards: the
// file found holding exactly `bytes`, as it was before it was read, or the file
// written, as its rename into place left it. The written file's is kept only
// when nothing but the rename changed the file between its last write and the
// look after the rename (same file, mode, size and modification time); the
// change time is the rename's own. Nothing when the call failed or cannot vouch
// for what it left, so a caller that skips work while `path` still shows this
// identity never skips on a file it did not see whole.
[[nodiscard]] bool writeFileAtomicUnlessSame(const fs::path& path, std::string_view bytes, unsigned mode,
                                             std::optional<FileIdentity>& left);

// Creates `path` whole with `bytes` only when nothing is there, never
// replacing a file: written under a unique temporary name beside it (as
// writeFileAtomic names its own), then linked in. False when the file was
// there already (it is left as it is) or a step failed; the temporary file
// never stays. Safe against other writers of the same path, in this process
// or another.
[[nodiscard]] bool createFileOnce(const fs::path& path, std::string_view bytes, unsigned mode = 0600);

// Moves a file or folder from `from` to `to`, replacing a regular file (or,
// for a folder, an empty folder) there in one step; both on one file system.
// Anything else at `to` (a link, a pipe, a socket, a device) is refused, as
// writeFileAtomic refuses it (error EEXIST). False, with `error` set, when it
// did not happen. Inside a SyncScope the move is made durable at
// the scope's end.
[[nodiscard]] bool renameFile(const fs::path& from, const fs::path& to);
[[nodiscard]] bool renameFile(const fs::path& from, const fs::path& to, std::error_code& error);
// Removes one file (not a folder). False when nothing was there or it could not go.
[[nodiscard]] bool removeFile(const fs::path& path);
// Flushes a folder's entries to storage, so a rename into it survives a crash.
// Inside a SyncScope: left to the scope's end (true now, the scope answers).
[[nodiscard]] bool syncDirectory(const fs::path& path);

// Durability once per operation. An operation that writes many files (a
// policy update: three files for each application) opens a scope on its
// thread; while it is open, writeFileAtomic, renameFile and syncDirectory on
// that thread skip their own syncs and note the file system they touched, and
// commit() makes everything durable with one sync of each such file system
// (syncfs) before the operation answers.
//
// What a crash leaves. Every file is still replaced by rename, so a reader,
// and a process that dies at any point, sees each file old whole or new whole.
// Against a power loss: before the rename, the temporary file's data is sent
// to the device (WritableFile::startWriteback), so a journalling file system
// that orders data before metadata (ext4, the default data=ordered) cannot
// commit the rename ahead of the data: after a power loss inside the scope each
// file is old whole or new whole, never empty or cut short. When commit()
// answers true, data and names are all on storage. Outside a scope each write
// keeps its own file and folder syncs.
//
// commit() answers false when a sync failed (the new files are then in place
// but not known to be durable) and the operation must answer failure. A scope
// opened while another is open on the same thread joins it: its commit()
// answers true and the outermost scope syncs for both. A scope that is never
// committed commits when it goes, logging a failure. Memory stays the same
// whatever the number of files. One thread; not movable.
// The syncs that a scope ended by SyncScope::handOver() still owes: one sync
// of each file system it touched, for another thread to run.
class PendingSyncs {
public:
    // Runs the syncs (the first call only); true when every one succeeded.
    // Any thread.
    [[nodiscard]] bool run();

private:
    friend class SyncScope;
    std::vector<std::pair<dev_t, fs::path>> fileSystems_;
    bool failed_ = false;  // a sync inside the scope failed already
};

class SyncScope {
public:
    SyncScope();
    ~SyncScope();
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

    // Ends the scope: syncs what it holds (outermost scope only). True when
    // every sync succeeded. A second call answers true and does nothing.
    [[nodiscard]] bool commit();
    // Ends the scope as commit() does, but leaves its syncs to the caller, who
    // runs them on another thread so that this one goes on at once. Until
    // they ran, every file it wrote is old or new whole, as inside the scope,
    // but not known to be on storage. An inner scope, or a second call, hands
    // over nothing (the outermost scope owes the syncs).
    [[nodiscard]] PendingSyncs handOver();

    // True when a scope is open on this thread.
    static bool active();

private:
    bool open_ = true;
};

// Appends to `path`, creating it (mode) when missing.
[[nodiscard]] bool appendFile(const fs::path& path, std::string_view bytes, unsigned mode = 0600);

// Creates the folder and its parents, each new one with mode 0700.
[[nodiscard]] bool createDirectories(const fs::path& path, unsigned mode = 0700);

bool exists(const fs::path& path);
bool isDirectory(const fs::path& path);
// Removes a file or a whole folder; false when something existed and could not go.
[[nodiscard]] bool removeAll(const fs::path& path);
// Entry names of a folder (not recursive), unsorted; empty when it is no folder.
std::vector<std::string> listDirectory(const fs::path& path);
[[nodiscard]] std::optional<std::uintmax_t> fileSize(const fs::path& path);

// True when `name` can be used as one path component: not empty, no "/" or
// "\", not "." or "..", no NUL.
bool isSinglePathComponent(std::string_view name);

// True when the process's standard input is a terminal (a person typing).
bool standardInputIsTerminal();

}  // namespace foundation::files
