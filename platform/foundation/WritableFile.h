#pragma once

// A file open for writing, written piece by piece: the log file, a stream of
// enciphered chunks, a file made exclusively. Every call goes through the
// seam's failure injection (FileFaults.h). The file is closed when the object
// goes; call close() to learn whether that worked. Move-only; one thread at a time.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/foundation/FileDescriptor.h"

namespace foundation::files {

class WritableFile {
public:
    enum class Creation {
        Truncate,   // create when missing, else empty the file
        Exclusive,  // create; fail (error EEXIST) when anything is at the path
        Append,     // create when missing, else write after the end
    };

    // A closed file (isOpen() false, error() 0).
    WritableFile() = default;

    // Opens `path` for writing; a new file gets `mode` (less the umask). Check
    // isOpen(); on failure error() holds the system error number. Parent
    // folders are not made.
    [[nodiscard]] static WritableFile open(const std::filesystem::path& path, Creation creation,
                                           unsigned mode = 0600);

    bool isOpen() const { return fd_.valid(); }
    // The system error number of the last failed call; 0 when none failed.
    int error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }
    // The open descriptor (-1 when closed), for asking the system about the
    // file; it stays owned here.
    int descriptor() const { return fd_.get(); }

    // Writes all of `bytes` (retrying short writes). False on failure (error()
    // set); what was written before the failure stays in the file.
    [[nodiscard]] bool append(std::string_view bytes);
    [[nodiscard]] bool append(std::span<const std::uint8_t> bytes);
    // Flushes what was written to storage.
    [[nodiscard]] bool sync();
    // Starts writing what was written out to the device without waiting for
    // it (no durability promise): a later rename of this file then reaches
    // the journal after its data (see SyncScope in Files.h). Advisory; a
    // file system that cannot do it loses nothing.
    void startWriteback();
    // Closes the file; false when it was not open or the close reported an error.
    [[nodiscard]] bool close();

private:
    WritableFile(FileDescriptor fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    bool fail(int error);

    FileDescriptor fd_;
    std::filesystem::path path_;
    int error_ = 0;
};

}  // namespace foundation::files
