#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/WritableFile.h"

namespace foundation::files {

namespace {

std::string temporarySuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." + std::to_string(rd() % 100000);
}

}  // namespace

std::optional<std::string> readFile(const fs::path& path) {
    auto file = ReadableFile::open(path);
    if (!file.isOpen()) return std::nullopt;
    return file.readAll();
}

bool createDirectories(const fs::path& path, unsigned mode) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    if (path.has_parent_path() && path.parent_path() != path && !createDirectories(path.parent_path(), mode)) return false;
    if (detail::injectedFailure(FileOp::CreateDirectory, path) ||
        (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "mkdir failed: " + path.string());
        return false;
    }
    return fs::is_directory(path, ec);
}

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.has_parent_path() && !createDirectories(path.parent_path())) return false;
    if (isDirectory(path)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "write refused, a folder is in the way: " + path.string());
        return false;
    }
    fs::path tmp = path;
    tmp += temporarySuffix();
    auto file = WritableFile::open(tmp, WritableFile::Creation::Exclusive, mode);
    if (!file.isOpen()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "cannot create " + tmp.string());
        return false;
    }
    bool ok = file.append(bytes) && file.sync();
    ok = file.close() && ok;
    if (!ok || !renameFile(tmp, path)) {
        (void)removeFile(tmp);
        PLATFORM_LOG(foundation::LogLevel::Warning, "write failed, the old file stays: " + path.string());
        return false;
    }
    if (!syncDirectory(path.has_parent_path() ? path.parent_path() : fs::path("."))) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "written, but its folder could not be synced: " + path.string());
        return false;
    }
    return true;
}

bool appendFile(const fs::path& path, std::string_view bytes, unsigned mode) {
    if (path.has_parent_path() && !createDirectories(path.parent_path())) return false;
    auto file = WritableFile::open(path, WritableFile::Creation::Append, mode);
    if (!file.isOpen()) return false;
    bool ok = file.append(bytes);
    return file.close() && ok;
}

bool renameFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    return renameFile(from, to, error);
}

bool renameFile(const fs::path& from, const fs::path& to, std::error_code& error) {
    error.clear();
    if (detail::injectedFailure(FileOp::Rename, to) || ::rename(from.c_str(), to.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    return true;
}

bool removeFile(const fs::path& path) {
    if (detail::injectedFailure(FileOp::Remove, path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool syncDirectory(const fs::path& path) {
    if (detail::injectedFailure(FileOp::SyncDirectory, path)) return false;
    FileDescriptor dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return false;
    int rc;
    do {
        rc = ::fsync(dir.get());
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool removeAll(const fs::path& path) {
    if (detail::injectedFailure(FileOp::Remove, path)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

std::vector<std::string> listDirectory(const fs::path& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::optional<std::uintmax_t> fileSize(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

bool isSinglePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace foundation::files
