/*
 * Opens a file read-only and reads it through a FileDescriptor, in caller-sized chunks or whole.
 * Failures are kept as an errno value in error_ rather than thrown, so callers check isOpen() or
 * an empty optional and then error().
 */
#include "platform/foundation/ReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileFaults.h"

namespace foundation::files {

ReadableFile ReadableFile::open(const std::filesystem::path& path) {
    ReadableFile file;
    // An injected failure stops before any system call, and error_ takes whatever errno holds
    // after the check.
    if (detail::injectedFailure(FileOp::Open, path)) {
        file.error_ = errno;
        return file;
    }
    int fd;
    // The open is retried while a signal interrupts it.
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.error_ = errno;
        return file;
    }
    file.fd_ = FileDescriptor(fd);
    // A folder opens for reading but gives no bytes: refuse it here.
    struct stat st {};
    // If fstat itself fails, the file stays open.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        file.fd_ = FileDescriptor();
        file.error_ = EISDIR;
    }
    return file;
}

std::optional<std::size_t> ReadableFile::read(char* buffer, std::size_t size) {
    if (!fd_.valid()) {
        error_ = EBADF;
        return std::nullopt;
    }
    for (;;) {
        ssize_t n = ::read(fd_.get(), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        error_ = errno;
        return std::nullopt;
    }
}

std::optional<std::string> ReadableFile::readAll() {
    std::string content;
    char chunk[8192];
    for (;;) {
        auto n = read(chunk, sizeof chunk);
        // On a read error the bytes gathered so far are dropped.
        if (!n) return std::nullopt;
        if (*n == 0) return content;
        content.append(chunk, *n);
    }
}

}  // namespace foundation::files
