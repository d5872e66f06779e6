/*
 * Wraps one non-blocking inotify descriptor: watch adds a folder watch for a fixed set of change
 * events, and changed polls the descriptor and latches the first change it sees. A failed open or
 * a refused watch is recorded in why_, after which watch does nothing.
 */
#include "platform/system/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace sys {

namespace {

// IN_ONLYDIR is added per call in watch, so a path that is not a folder is refused.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                                   IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

// Reads errno, so it must be called right after the failing call.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

FolderWatch::FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // fd_ stays negative, which changed() treats as a change.
    if (fd_ < 0) why_ = failure("inotify_init1");
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::watch(const std::filesystem::path& folder, bool parentWatched) {
    // The path is recorded before the attempt, so a missing or refused path is not tried again on
    // a later call.
    if (failed() || !asked_.insert(folder.native()).second) return;
    if (inotify_add_watch(fd_, folder.c_str(), kChanges | IN_ONLYDIR) >= 0) return;
    // Without a watched parent, a missing path is a failure like any other.
    if (parentWatched && (errno == ENOENT || errno == ENOTDIR)) return;
    why_ = failure("inotify_add_watch " + folder.string());
}

bool FolderWatch::changed() {
    // Once latched, or with no descriptor, every call answers true without reading.
    if (changed_ || fd_ < 0) return changed_ = true;
    // Any event at all is a change (an overflow or a removed watch too); none
    // waiting reads as EAGAIN.
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    // The buffer fits one event with the longest name; what was read is never examined.
    const ssize_t got = ::read(fd_, events, sizeof events);
    // A read that got anything, or failed with any error but EAGAIN, counts as a change.
    changed_ = got >= 0 || errno != EAGAIN;
    return changed_;
}

}  // namespace sys
