#pragma once

// Failure injection for the file seam. Every operation of foundation::files
// that changes the disk (and every open) asks here first; a test arms a
// failure so that one chosen operation fails once, as a full disk or an I/O
// error would, and then checks that the old data survived and the failure was
// reported. Unarmed, the check is one relaxed atomic load.
//
// Armed faults are dropped when the shared instances are reset (between test
// cases) or by clearFaults().

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace foundation::files {

// The operations that can be made to fail.
enum class FileOp {
    Create,           // creating or opening a file for writing (WritableFile, lock files, temporary files)
    Open,             // opening a file for reading
    Write,            // one append to an open file (the path is the file's)
    Sync,             // flushing a file to storage
    SyncDirectory,    // flushing a folder's entries (the path is the folder's)
    Rename,           // moving a file into place (the path is the destination)
    Remove,           // removing a file or a folder tree
    CreateDirectory,  // creating one folder
};

namespace testing {

using PathMatch = std::function<bool(const std::filesystem::path&)>;

// Makes the `nth` matching call of `op` (1: the next one) fail once with the
// system error `error`. `matches` picks the paths that count (empty: every
// path). Safe from any thread.
void failNext(FileOp op, PathMatch matches = {}, int nth = 1, int error = EIO);
// A matcher for paths whose file name ends with `suffix` ("policy.json", ".lock").
PathMatch fileNameEndsWith(std::string suffix);
// How many armed faults have not fired yet.
std::size_t pendingFaults();
// Drops every armed fault.
void clearFaults();
// The operation's name for test messages ("create", "write", ...).
const char* opName(FileOp op);

}  // namespace testing

namespace detail {

// True when a test armed a failure for this call; errno is then set to the
// armed error. The seam's own operations call this before the real one.
bool injectedFailure(FileOp op, const std::filesystem::path& path);

}  // namespace detail

}  // namespace foundation::files
