#pragma once

// A file open for reading, read in chunks (a stream that keeps memory flat) or
// whole. The open goes through the seam's failure injection (FileFaults.h).
// Closed when the object goes. Move-only; one thread at a time.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/FileDescriptor.h"

namespace foundation::files {

class ReadableFile {
public:
    ReadableFile() = default;

    // Opens `path` for reading. Check isOpen(); on failure error() holds the
    // system error number (ENOENT for a missing file, EISDIR for a folder).
    [[nodiscard]] static ReadableFile open(const std::filesystem::path& path);

    bool isOpen() const { return fd_.valid(); }
    int error() const { return error_; }

    // Reads up to `size` bytes into `buffer`: the count read (0 at the end),
    // or nothing on a read error (error() set).
    [[nodiscard]] std::optional<std::size_t> read(char* buffer, std::size_t size);
    // Everything from here to the end; nothing on a read error.
    [[nodiscard]] std::optional<std::string> readAll();

private:
    FileDescriptor fd_;
    int error_ = 0;
};

}  // namespace foundation::files
