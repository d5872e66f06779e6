#pragma once

// Owns one open file descriptor and closes it when it goes, on every way out.
// Move-only. Not safe to share between threads without a lock of the caller's.

namespace foundation::files {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    // Gives up ownership without closing; the descriptor, or -1.
    [[nodiscard]] int release() noexcept;
    // Closes now. False when the system reported an error on close (written
    // data may not have reached the file); the descriptor is gone either way.
    [[nodiscard]] bool close() noexcept;

private:
    int fd_ = -1;
};

}  // namespace foundation::files
