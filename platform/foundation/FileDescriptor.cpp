/*
 * Closes the held descriptor on destruction or move assignment; release leaves -1, so a moved-from
 * object closes nothing.
 */
#include "platform/foundation/FileDescriptor.h"

#include <unistd.h>

#include <utility>

namespace foundation::files {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept { return std::exchange(fd_, -1); }

bool FileDescriptor::close() noexcept {
    int fd = release();
    // An object already empty (descriptor -1) reports success without a system call.
    return fd < 0 || ::close(fd) == 0;
}

}  // namespace foundation::files
