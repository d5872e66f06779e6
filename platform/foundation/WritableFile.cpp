/*
 * Writes a file through one owned descriptor. open() builds the object with its path before
 * trying, so a failed open still reports path() and error(). Each later call checks the
 * descriptor, consults the failure injection, then makes the system call. Failures go through
 * fail(), which records the error number and returns false, so error() keeps the last failure
 * until another one replaces it.
 */
#include "platform/foundation/WritableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileFaults.h"

namespace foundation::files {

WritableFile WritableFile::open(const std::filesystem::path& path, Creation creation, unsigned mode) {
    WritableFile file({}, path);
    // An injected failure is recorded with errno as the injection left it, and the file stays
    // closed.
    if (detail::injectedFailure(FileOp::Create, path)) {
        file.error_ = errno;
        return file;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    switch (creation) {
        case Creation::Truncate: flags |= O_TRUNC; break;
        case Creation::Exclusive: flags |= O_EXCL; break;
        case Creation::Append: flags |= O_APPEND; break;
    }
    int fd;
    // Interrupted opens are retried; any other failure keeps fd at -1, so isOpen() stays false.
    do {
        fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) file.error_ = errno;
    file.fd_ = FileDescriptor(fd);
    return file;
}

bool WritableFile::fail(int error) {
    error_ = error;
    return false;
}

bool WritableFile::append(std::string_view bytes) {
    if (!fd_.valid()) return fail(EBADF);
    if (detail::injectedFailure(FileOp::Write, path_)) return fail(errno);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_.get(), p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        // A write that takes zero bytes would make this loop spin forever, so it is reported as
        // EIO.
        if (n == 0) return fail(EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WritableFile::append(std::span<const std::uint8_t> bytes) {
    return append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool WritableFile::sync() {
    if (!fd_.valid()) return fail(EBADF);
    if (detail::injectedFailure(FileOp::Sync, path_)) return fail(errno);
    int rc;
    do {
        rc = ::fsync(fd_.get());
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || fail(errno);
}

void WritableFile::startWriteback() {
    // Offset 0 and length 0 cover the whole file to its end; the result is ignored because the
    // call is only advisory.
    if (fd_.valid()) (void)::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool WritableFile::close() {
    if (!fd_.valid()) return fail(EBADF);
    return fd_.close() || fail(errno);
}

}  // namespace foundation::files
