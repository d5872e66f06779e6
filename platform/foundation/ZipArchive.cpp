/*
 * Reads, unpacks and writes zip archives through libzip. Reading, whether from a file or from
 * bytes in memory, first lists and checks every entry: names, links, declared sizes, compression
 * ratio and total size. Only then does it unpack, streaming each entry in fixed chunks against a
 * shared byte budget, either into memory or into a hidden staging folder that replaces the
 * destination by rename. Writing builds the archive under a temporary name beside the target,
 * packing entries from open files through a custom libzip source or from copied bytes, and renames
 * it into place once zip_close succeeds.
 */
#include "platform/foundation/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Uuid.h"

namespace foundation::zip {

namespace fs = std::filesystem;

namespace {

struct ArchiveCloser {
    // zip_discard frees the archive without writing anything, so a handle dropped on any failure
    // path leaves no partial output.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchiveFile = std::unique_ptr<zip_file_t, FileCloser>;

bool fail(std::string* error, const std::string& message) {
    PLATFORM_LOG(foundation::LogLevel::Warning, "zip: " + message);
    if (error) *error = message;
    return false;
}

Archive openFile(const fs::path& path, std::string* error) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    // On failure the returned handle is null; callers test it before use.
    if (!archive) fail(error, "not a readable zip archive (libzip error " + std::to_string(code) + ")");
    return Archive(archive);
}

Archive openData(const std::string& bytes, std::string* error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    // With the free flag 0 the source does not own the bytes, so `bytes` must outlive the returned
    // archive; each caller keeps the string alive while the handle is in use.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    if (!source) {
        zip_error_fini(&zerror);
        fail(error, "cannot read the archive data");
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zerror);
    if (!archive) {
        // A source whose archive failed to open is still owned here and must be freed; on success
        // the archive owns it.
        zip_source_free(source);
        fail(error, "not a readable zip archive (libzip error " + std::to_string(zip_error_code_zip(&zerror)) + ")");
    }
    zip_error_fini(&zerror);
    return Archive(archive);
}

struct Listed {
    zip_uint64_t index = 0;
    std::string name;
    zip_uint64_t size = 0;
    bool directory = false;
};

// Checks every entry before anything is unpacked.
std::optional<std::vector<Listed>> listEntries(zip_t* archive, std::string* error) {
    // A negative count means libzip could not tell, and it is refused like a count above
    // kMaxEntries.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries) {
        fail(error, "archive has too many entries");
        return std::nullopt;
    }
    std::vector<Listed> entries;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            fail(error, "unreadable archive entry");
            return std::nullopt;
        }
        // Names are checked before use; isSafeEntryName refuses the empty name, so name.back()
        // below always has a character to read.
        std::string name = stat.name;
        if (!isSafeEntryName(name)) {
            fail(error, "refused archive entry name of length " + std::to_string(name.size()));
            return std::nullopt;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // For entries made on Unix, the upper 16 bits of the external attributes hold the file
            // mode, which is how a symbolic link is recognised and refused.
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            if (S_ISLNK(mode)) {
                fail(error, "refused a link in the archive");
                return std::nullopt;
            }
        }
        Listed entry;
        entry.index = static_cast<zip_uint64_t>(i);
        entry.directory = name.back() == '/';
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        const zip_uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        // With integer division, an entry of size S above kCompressionRatioFloor and packed size P
        // is refused when S / kMaxCompressionRatio >= P. A packed size of 0 or unknown counts as
        // 1, and sizes up to the floor are never refused this way.
        if (entry.size > kCompressionRatioFloor && entry.size / kMaxCompressionRatio >= std::max<zip_uint64_t>(packed, 1)) {
            fail(error, "refused an archive entry that claims to unpack " + std::to_string(entry.size) + " bytes from " +
                            std::to_string(packed));
            return std::nullopt;
        }
        // Declared sizes are summed here against kMaxUnpackedBytes, but unpackEntry still counts
        // the real bytes, because declarations can be false.
        total += entry.size;
        if (total > kMaxUnpackedBytes) {
            fail(error, "archive unpacks to more than the allowed size");
            return std::nullopt;
        }
        entry.name = std::move(name);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Unpacks one entry in chunks, handing each to `sink`: never more than the
// entry declares nor more than is left of `budget`, which shrinks by what was
// unpacked. No buffer is sized from what the archive declares.
bool unpackEntry(zip_t* archive, const Listed& entry, std::uint64_t& budget,
                 const std::function<bool(const char*, std::size_t)>& sink, std::string* error) {
    ArchiveFile file(zip_fopen_index(archive, entry.index, 0));
    if (!file) return fail(error, std::string("cannot open an archive entry: ") + zip_strerror(archive));
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<char> chunk(kChunk);
    std::uint64_t done = 0;
    for (;;) {
        // Each read fills at most the fixed 64 KiB chunk, so memory stays bounded whatever the
        // entry declares.
        const zip_int64_t read = zip_fread(file.get(), chunk.data(), chunk.size());
        if (read < 0) return fail(error, std::string("archive entry is damaged: ") + zip_file_strerror(file.get()));
        if (read == 0) break;
        done += static_cast<std::uint64_t>(read);
        // Both checks run after every chunk, so an entry that unpacks past its declared size, or
        // past the budget, is stopped within one chunk.
        if (done > entry.size) return fail(error, "archive entry unpacks to more than it declares");
        if (done > budget) return fail(error, "archive unpacks to more than the allowed size");
        // A refusing sink makes this return false without a message; the sink itself records why.
        if (!sink(chunk.data(), static_cast<std::size_t>(read))) return false;
    }
    if (done != entry.size) return fail(error, "archive entry is damaged (shorter than it declares)");
    // The budget shrinks only after a whole entry checks out, and it is shared by every entry of
    // one archive.
    budget -= done;
    return true;
}

std::optional<std::vector<Entry>> readAll(zip_t* archive, std::string* error) {
    auto listed = listEntries(archive, error);
    if (!listed) return std::nullopt;
    std::vector<Entry> entries;
    std::uint64_t budget = kMaxUnpackedBytes;
    for (const auto& entry : *listed) {
        // Folders carry no bytes; only files are returned, with their names as listed.
        if (entry.directory) continue;
        std::string bytes;
        auto append = [&bytes](const char* data, std::size_t size) {
            bytes.append(data, size);
            return true;
        };
        if (!unpackEntry(archive, entry, budget, append, error)) return std::nullopt;
        entries.push_back({entry.name, std::move(bytes)});
    }
    return entries;
}

// The length of the UTF-8 character at the start of `text` (a shortest form,
// no surrogate, at most U+10FFFF) and its code point; 0 when none starts there.
std::size_t utf8Character(std::string_view text, char32_t& codePoint) {
    // Precondition: text is not empty, since byte(0) is read before any size check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // Example: bytes C3 A9 give length 2 and code point (0x03 << 6) | 0x29 = 0xE9, which is at
    // least 0x80, so 2 is returned. C0 80 decodes to 0, which is below 0x80 (an overlong form), so
    // 0 is returned.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

// An open file read as an archive entry's content: from its start, up to the
// size it had when opened (less when it has shrunk since). Positioned reads
// leave the descriptor's offset alone.
struct OpenedSource {
    std::shared_ptr<const files::OpenedFile> file;
    zip_uint64_t offset = 0;
    zip_error_t error;
};

// libzip calls this for every command on the source; state is the OpenedSource made by
// openedSource.
zip_int64_t readOpened(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<OpenedSource*>(state);
    const auto& identity = source->file->identity;
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // Each open restarts reading at the file's start.
            source->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Reads are capped at the size recorded at open, so a growing file yields only that
            // much. A file that has shrunk makes pread return 0, which libzip takes as the end.
            const zip_uint64_t wanted = std::min<zip_uint64_t>(length, identity.size - source->offset);
            if (wanted == 0) return 0;
            ssize_t n;
            do {
                n = ::pread(source->file->descriptor.get(), data, wanted, static_cast<off_t>(source->offset));
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                zip_error_set(&source->error, ZIP_ER_READ, errno);
                return -1;
            }
            source->offset += static_cast<zip_uint64_t>(n);
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
            if (!stat) return -1;
            zip_stat_init(stat);
            stat->size = identity.size;
            // The modification time is kept in nanoseconds; dividing by 10^9 gives the whole
            // seconds libzip stores.
            stat->mtime = static_cast<time_t>(identity.modifiedNanoseconds / 1000000000);
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(*stat);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->error, data, length);
        case ZIP_SOURCE_FREE:
            // libzip is done with the source, so the state is destroyed here, which releases its
            // hold on the opened file.
            zip_error_fini(&source->error);
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list passed here ends with -1; commands left out of it reach the default case.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// A source over an open file; freed by libzip with its entry (or by
// zip_source_free when adding the entry fails).
zip_source_t* openedSource(zip_t* archive, std::shared_ptr<const files::OpenedFile> file) {
    // From here on the state is owned by the source; only when creating the source fails is it
    // freed here.
    auto* state = new OpenedSource{std::move(file), 0, {}};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function(archive, readOpened, state);
    if (!source) {
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

fs::path besideDestination(const fs::path& destination, const std::string& prefix) {
    // Example: destination /data/out with prefix staging gives /data/.staging-out-<uuid>. Staying
    // in the same folder keeps the later rename on one file system, and the UUID keeps concurrent
    // calls apart.
    return destination.parent_path() / ("." + prefix + "-" + destination.filename().string() + "-" + makeUuidString());
}

bool unpackInto(zip_t* archive, const fs::path& destination, std::string* error) {
    // Every entry is checked before the first byte is written, so a refused archive leaves nothing
    // on disk.
    auto listed = listEntries(archive, error);
    if (!listed) return false;
    if (destination.filename().empty() || !files::createDirectories(destination.parent_path()))
        return fail(error, "cannot prepare the destination folder");

    const fs::path staging = besideDestination(destination, "staging");
    if (!files::createDirectories(staging)) return fail(error, "cannot create the staging folder");
    // After the staging folder exists, every failure removes it before reporting.
    auto abandon = [&](const std::string& message) {
        (void)files::removeAll(staging);
        return fail(error, message);
    };
    std::uint64_t budget = kMaxUnpackedBytes;
    for (const auto& entry : *listed) {
        // relative_path drops any root, so targets stay under staging; names with a .. segment
        // were already refused by listEntries.
        const fs::path target = staging / fs::path(entry.name).relative_path();
        if (entry.directory) {
            if (!files::createDirectories(target)) return abandon("cannot create a folder of the archive");
            continue;
        }
        if (!files::createDirectories(target.parent_path())) return abandon("cannot create a folder of the archive");
        // O_EXCL makes a second entry with the same name fail instead of overwriting the first,
        // and O_NOFOLLOW keeps a link at the target from being followed.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return abandon("cannot create a file of the archive (duplicate entry?)");
        bool writeFailed = false;
        auto writeChunk = [fd, &writeFailed](const char* data, std::size_t size) {
            std::size_t written = 0;
            while (written < size) {
                const ssize_t n = ::write(fd, data + written, size - written);
                if (n <= 0) break;
                written += static_cast<std::size_t>(n);
            }
            // The flag tells a write failure apart from a damaged entry, since unpackEntry returns
            // false without a message when the sink refuses.
            writeFailed = written != size;
            return !writeFailed;
        };
        const bool unpacked = unpackEntry(archive, entry, budget, writeChunk, error);
        const bool closed = ::close(fd) == 0;
        // The descriptor is closed before either outcome is judged, so no path leaves it open.
        if (writeFailed || (unpacked && !closed)) return abandon("cannot write a file of the archive");
        // error may be null, so the message from unpackEntry is used only when there is one.
        if (!unpacked) return abandon(error && !error->empty() ? *error : "archive entry is damaged");
    }

    // Swap the unpacked tree in whole.
    std::error_code ec;
    fs::path previous;
    // symlink_status looks at the path itself, so a link at the destination is moved aside rather
    // than followed.
    if (fs::exists(fs::symlink_status(destination, ec))) {
        previous = besideDestination(destination, "previous");
        fs::rename(destination, previous, ec);
        if (ec) return abandon("cannot move the old folder aside");
    }
    fs::rename(staging, destination, ec);
    if (ec) {
        // The old folder is put back before the staging folder is removed, so a failed swap leaves
        // the destination as it was.
        if (!previous.empty()) fs::rename(previous, destination, ec);
        return abandon("cannot move the unpacked folder into place");
    }
    // The new folder is in place; a stale old copy left behind costs only space.
    if (!previous.empty()) (void)files::removeAll(previous);
    return true;
}

}  // namespace

bool isSafeEntryName(std::string_view name) {
    // Absolute paths, backslashes, NUL bytes and drive letters such as C:x are refused outright.
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
    std::size_t start = 0;
    // Splits on '/' including the last segment. "a/../b" yields a, .., b and is refused; "a/b/"
    // yields a final empty segment, which passes.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string entryNameForFile(std::string_view fileName) {
    std::string name;
    name.reserve(fileName.size());
    while (!fileName.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = utf8Character(fileName, codePoint);
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
        // Bytes that do not start valid UTF-8 are replaced one at a time. Control characters (C0,
        // DEL, C1) and either slash become one underscore each, so "a/b" becomes "a_b".
        if (length == 0 || control || codePoint == '/' || codePoint == '\\') {
            name += '_';
            fileName.remove_prefix(length == 0 ? 1 : length);
            continue;
        }
        name.append(fileName.substr(0, length));
        fileName.remove_prefix(length);
    }
    // A colon in second place would make isSafeEntryName see a drive letter, so "C:x" becomes
    // "C_x".
    if (name.size() >= 2 && name[1] == ':') name[1] = '_';
    return name;
}

bool unpackArchive(const fs::path& archive, const fs::path& destination, std::string* error) {
    Archive handle = openFile(archive, error);
    // The handle is discarded on return, whether the unpacking succeeded or not.
    return handle && unpackInto(handle.get(), destination, error);
}

bool unpackArchiveData(const std::string& zipBytes, const fs::path& destination, std::string* error) {
    Archive handle = openData(zipBytes, error);
    return handle && unpackInto(handle.get(), destination, error);
}

std::optional<std::vector<Entry>> readArchive(const fs::path& archive, std::string* error) {
    Archive handle = openFile(archive, error);
    if (!handle) return std::nullopt;
    return readAll(handle.get(), error);
}

std::optional<std::vector<Entry>> readArchiveData(const std::string& zipBytes, std::string* error) {
    Archive handle = openData(zipBytes, error);
    if (!handle) return std::nullopt;
    return readAll(handle.get(), error);
}

bool writeArchive(const fs::path& archive, const std::vector<Entry>& entries, std::string* error) {
    if (!files::createDirectories(archive.parent_path())) return fail(error, "cannot create the archive's folder");
    const fs::path temporary = besideDestination(archive, "writing");
    int code = 0;
    // ZIP_EXCL makes creation fail when a file already has the temporary name.
    zip_t* raw = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!raw) return fail(error, "cannot create the archive (libzip error " + std::to_string(code) + ")");
    Archive handle(raw);
    for (const auto& entry : entries) {
        // Names are checked as they come, so an unsafe name stops the write before the archive is
        // written.
        if (!isSafeEntryName(entry.name)) return fail(error, "refused archive entry name");
        std::shared_ptr<const files::OpenedFile> opened = entry.opened;
        // An open file takes precedence. Otherwise a named file is opened here, and only an entry
        // with neither is packed from its bytes.
        if (!opened && entry.file) {
            std::string why;
            auto file = files::openRegularFile(*entry.file, true, why);
            if (!file) return fail(error, "an archive entry's file " + why);
            opened = std::make_shared<const files::OpenedFile>(std::move(*file));
        }
        if (opened) {
            // Packed from the open file while the archive is written: only the
            // compressor's buffers are held, whatever the file's size. The
            // size at the open is what is packed: a file that grows meanwhile
            // (a log being written) gives the part written by then.
            zip_source_t* source = openedSource(raw, std::move(opened));
            if (!source) return fail(error, std::string("cannot read an archive entry's file: ") + zip_strerror(raw));
            // ZIP_FL_OVERWRITE lets a later entry with the same name replace an earlier one.
            if (zip_file_add(raw, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
                zip_source_free(source);
                return fail(error, std::string("cannot add an archive entry: ") + zip_strerror(raw));
            }
            continue;
        }
        // At least one byte is allocated, so an empty entry still has a buffer. With free flag 1,
        // libzip frees the copy along with the source.
        void* copy = std::malloc(entry.bytes.empty() ? 1 : entry.bytes.size());
        if (!copy) return fail(error, "out of memory");
        std::memcpy(copy, entry.bytes.data(), entry.bytes.size());
        zip_source_t* source = zip_source_buffer(raw, copy, entry.bytes.size(), 1);
        if (!source) {
            std::free(copy);
            return fail(error, "cannot add an archive entry");
        }
        if (zip_file_add(raw, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return fail(error, std::string("cannot add an archive entry: ") + zip_strerror(raw));
        }
    }
    // zip_close writes the temporary file; on failure the handle still owns the archive and
    // discards it.
    if (zip_close(raw) != 0) {
        const std::string message = std::string("cannot write the archive: ") + zip_strerror(raw);
        (void)files::removeAll(temporary);
        return fail(error, message);
    }
    // A successful zip_close has already freed the archive, so the handle must not discard it
    // again.
    handle.release();
    std::error_code ec;
    if (!fs::exists(temporary, ec)) {
        // libzip writes no file for an archive without entries: write its end record.
        std::string empty("PK\x05\x06", 4);
        empty.append(18, '\0');
        if (!files::writeFileAtomic(temporary, empty)) return fail(error, "cannot write the archive");
    }
    // The archive is made readable and writable by its owner only, before it takes its final name.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::rename(temporary, archive, ec);
    if (ec) {
        (void)files::removeAll(temporary);
        return fail(error, "cannot move the archive into place");
    }
    return true;
}

}  // namespace foundation::zip
