#pragma once

// Tells whether anything changed in a set of folders since each was watched
// (Linux inotify): an entry created, removed, moved in or out, written, closed
// after writing or given new attributes, a watched folder itself removed or
// moved, or the kernel's queue of changes overflowing. Watch a folder before
// reading it, so that no change between the two goes unseen.
//
// Not thread-safe: its owner serialises the calls.

#include <filesystem>
#include <string>
#include <unordered_set>

namespace sys {

class FolderWatch {
public:
    // Opens the watch; when the system refuses, failed() says so from the start.
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` (once; a path asked for again costs nothing). A path that
    // is not there or is no folder is not watched; that is no failure when
    // `parentWatched`, as the parent's watch sees it come. Any other refusal
    // (the watch limit, no permission) makes failed() true.
    void watch(const std::filesystem::path& folder, bool parentWatched = true);

    // True once some folder could not be watched; why() says what stood in the way.
    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }

    // True once anything changed in a watched folder. One non-blocking read
    // until the first change, none after it.
    bool changed();

private:
    int fd_ = -1;
    bool changed_ = false;
    std::string why_;
    std::unordered_set<std::string> asked_;  // every path watch() was asked for
};

}  // namespace sys
