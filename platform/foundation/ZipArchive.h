#pragma once

// Zip archives of packages the program downloads (H5 applications, skins,
// certificates, engines) and of the files it uploads.
//
// Unpacking is all or nothing: every entry is checked before anything is
// written (absolute names, ".." components, backslashes, links and oversize
// archives are refused), the archive is unpacked into a staging folder beside
// the destination, and only an archive that unpacked whole replaces the
// destination. On failure the destination is as it was.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::files {
struct OpenedFile;
}

namespace foundation::zip {

struct Entry {
    std::string name;   // path inside the archive, "/" separated
    std::string bytes;
    // When set, writeArchive reads the entry's content from this file while
    // it writes the archive (and ignores `bytes`), so no file is held in
    // memory whole. The file must stay readable until writeArchive returns.
    std::optional<std::filesystem::path> file = std::nullopt;
    // When set, the content is read from this open file instead (`bytes` and
    // `file` are ignored): from its start, up to the size it had when it was
    // opened, or less when it has shrunk since. The entry carries the file's
    // modification time.
    std::shared_ptr<const files::OpenedFile> opened = nullptr;
};

// Upper bounds for what one archive may unpack to. Sizes are counted as the
// entries unpack, never taken from what the archive declares; an entry may not
// unpack to more than it declares, and one that declares more than
// kMaxCompressionRatio times its packed size (beyond kCompressionRatioFloor) is
// refused before anything is unpacked.
inline constexpr std::size_t kMaxEntries = 20000;
inline constexpr std::uint64_t kMaxUnpackedBytes = 1ull << 30;
inline constexpr std::uint64_t kMaxCompressionRatio = 1000;
inline constexpr std::uint64_t kCompressionRatioFloor = 1ull << 20;

// True for a relative "/" separated name without ".." components, backslashes or NUL.
bool isSafeEntryName(std::string_view name);

// A name that writeArchive takes for a file called `fileName` (one path
// component): each byte that is not part of UTF-8 text, each control
// character, "/" and "\" become one "_", and so does the ":" of a drive form
// "X:" at the start. Never longer than `fileName`; a name the archive takes as
// it is comes back unchanged.
std::string entryNameForFile(std::string_view fileName);

// Unpacks the archive at `archive` so that `destination` holds exactly its
// entries (an existing destination is replaced whole).
[[nodiscard]] bool unpackArchive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                 std::string* error = nullptr);
// The same for an archive held in memory.
[[nodiscard]] bool unpackArchiveData(const std::string& zipBytes, const std::filesystem::path& destination,
                                     std::string* error = nullptr);

// The file entries of an archive, under the same checks; nullopt when the
// archive is unreadable or refused.
std::optional<std::vector<Entry>> readArchive(const std::filesystem::path& archive, std::string* error = nullptr);
std::optional<std::vector<Entry>> readArchiveData(const std::string& zipBytes, std::string* error = nullptr);

// Writes a new archive (deflated entries) through a temporary file, so an
// existing archive is replaced only by a complete one. Mode 0600. Entries with
// a `file` are opened without waiting (a named pipe is never opened) and read
// as they are packed; one that cannot be read (or that is no regular file)
// fails the whole archive, and nothing is replaced. So does a name the archive
// cannot hold (see entryNameForFile).
[[nodiscard]] bool writeArchive(const std::filesystem::path& archive, const std::vector<Entry>& entries,
                                std::string* error = nullptr);

}  // namespace foundation::zip
