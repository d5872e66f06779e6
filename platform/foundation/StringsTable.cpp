/*
 * Parses strings-table text into a Table: key = value; entries, bare or quoted tokens, and block
 * and line comments. It also looks keys up in "<table>.strings" files under a folder through a
 * process-wide cache. lookup() stats the file first and answers from the cached table while its
 * device, inode, size and modification time are unchanged. Otherwise it reads and parses outside
 * the lock and stores the new table with that version. A reset hook registered by the first lookup
 * empties the cache when SharedInstances::resetAll() runs.
 */
#include "platform/foundation/StringsTable.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

namespace foundation::strings {

namespace {

namespace fs = std::filesystem;

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {
        // A fixed three-byte prefix at the very start is skipped, so it never becomes part of the
        // first key.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    // Each pass reads one entry. A key with no "= value" maps to itself, so "Done;" gives Done to
    // Done, and a later duplicate key replaces the earlier value. Reaching the end after blanks
    // ends the table, so empty text yields an empty table.
    std::optional<Table> run(std::string* error) {
        Table table;
        while (true) {
            if (!skipBlanks()) return fail(error);
            if (pos_ >= s_.size()) return table;
            auto key = token();
            if (!key) return fail(error);
            if (!skipBlanks()) return fail(error);
            std::string value = *key;
            if (peek() == '=') {
                ++pos_;
                if (!skipBlanks()) return fail(error);
                auto v = token();
                if (!v) return fail(error);
                value = std::move(*v);
                if (!skipBlanks()) return fail(error);
            }
            // Every entry must end in a semicolon, the last one included.
            if (peek() != ';') {
                message_ = "expected ';'";
                return fail(error);
            }
            ++pos_;
            table.insert_or_assign(std::move(*key), std::move(value));
        }
    }

private:
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    // The message is the one the failing step stored, with the line of pos_ appended.
    std::optional<Table> fail(std::string* error) {
        if (error) *error = message_ + " at line " + std::to_string(line());
        return std::nullopt;
    }

    int line() const {
        int n = 1;
        for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') ++n;
        return n;
    }

    // Skips blanks and comments; false for an unterminated comment.
    bool skipBlanks() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (s_.substr(pos_, 2) == "/*") {
                auto end = s_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    message_ = "unterminated comment";
                    return false;
                }
                pos_ = end + 2;
            } else if (s_.substr(pos_, 2) == "//") {
                auto end = s_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? s_.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    // Unquoted tokens run over letters, digits and _ $ + / : . -. Because '/' is among them, a
    // "//" inside a bare token stays part of it rather than opening a comment.
    static bool bareChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '+' || c == '/' ||
               c == ':' || c == '.' || c == '-';
    }

    std::optional<std::string> token() {
        if (peek() == '"') return quoted();
        std::size_t start = pos_;
        while (pos_ < s_.size() && bareChar(s_[pos_])) ++pos_;
        if (pos_ == start) {
            message_ = "expected a text";
            return std::nullopt;
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    // Encodes cp in one to four bytes; for example 0xE9 gives 0xC0|(0xE9>>6) = 0xC3, then
    // 0x80|(0xE9&0x3F) = 0xA9.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Reads exactly four hex digits of either case; on a bad digit, pos_ is left partway through
    // them.
    std::optional<std::uint32_t> hex4() {
        if (pos_ + 4 > s_.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        return v;
    }

    std::optional<std::string> quoted() {
        ++pos_;  // opening quote
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character falls through to the unterminated-text failure.
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '0': out += '\0'; break;
                case 'U':
                case 'u': {
                    auto unit = hex4();
                    if (!unit) {
                        message_ = "bad \\U escape";
                        return std::nullopt;
                    }
                    std::uint32_t cp = *unit;
                    // A high half followed by another uppercase \U escape holding a low half joins
                    // into one code point: \UD83D\UDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\U") {
                        std::size_t save = pos_;
                        pos_ += 2;
                        auto low = hex4();
                        if (low && *low >= 0xDC00 && *low <= 0xDFFF)
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                        else
                            pos_ = save;
                    }
                    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
                    appendUtf8(out, cp);
                    break;
                }
                default: out += e; break;  // \" \\ \' and any other character as itself
            }
        }
        message_ = "unterminated text";
        return std::nullopt;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string message_;
};

// A parsed table and the version of its file (inode, size, modification time).
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};

// The version of the file at `path` (a link followed); nothing when there is none.
std::optional<FileVersion> versionOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Modification time in nanoseconds: 5 s and 7 ns give 5000000007.
    return FileVersion{info.st_dev, info.st_ino, info.st_size,
                       static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

struct Cached {
    FileVersion version;
    Table table;
};

std::mutex gMutex;
// Allocated on first use and never deleted, so gCache stays non-null once any lookup has got past
// the stat.
std::unordered_map<std::string, Cached>* gCache = nullptr;  // guarded by gMutex
bool gHookAdded = false;                       // guarded by gMutex

}  // namespace

std::optional<Table> parse(std::string_view text, std::string* error) { return Parser(text).run(error); }

std::optional<std::string> lookup(const fs::path& folder, std::string_view table, std::string_view key) {
    std::string file = std::string(table) + ".strings";
    // The name must be non-empty and, with its suffix, one path component. "Main" reads
    // folder/Main.strings, and a name holding a separator is refused.
    if (table.empty() || !files::isSinglePathComponent(file)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "string table name refused");
        return std::nullopt;
    }
    fs::path path = folder / file;
    // One look at the file tells whether the table kept is still its content.
    const auto version = versionOf(path);
    // When stat fails, nothing is cached and the lookup answers nothing, so each later lookup
    // stats again.
    if (!version) return std::nullopt;

    bool addHook = false;
    {
        std::lock_guard lock(gMutex);
        if (!gCache) gCache = new std::unordered_map<std::string, Cached>;
        // Only the first lookup claims the hook; the flag is set under the lock so it is claimed
        // once.
        addHook = !gHookAdded;
        gHookAdded = true;
        // Entries are keyed by the full path string, so one file reached through two spellings of
        // its path is cached twice.
        auto it = gCache->find(path.native());
        if (it != gCache->end() && it->second.version == *version) {
            auto v = it->second.table.find(key);
            if (v == it->second.table.end()) return std::nullopt;
            return v->second;
        }
    }
    // Registered after gMutex is released, so no registry lock is taken while gMutex is held.
    if (addHook)
        SharedInstances::addResetHook([] {
            std::lock_guard lock(gMutex);
            if (gCache) gCache->clear();
        });

    // The entry carries the version seen before reading. A file that fails to read or parse is
    // cached as an empty table, so its keys answer nothing until the file changes.
    Cached entry{*version, {}};
    auto bytes = files::readFile(path);
    if (bytes) {
        std::string error;
        if (auto parsed = parse(*bytes, &error))
            entry.table = std::move(*parsed);
        else
            PLATFORM_LOG(foundation::LogLevel::Warning, "string table " + path.filename().string() + " of " + folder.filename().string() +
                                " does not parse: " + error);
    }
    std::optional<std::string> result;
    if (auto v = entry.table.find(key); v != entry.table.end()) result = v->second;
    std::lock_guard lock(gMutex);
    // Two lookups that miss at once both read and parse; the later insert replaces the earlier.
    gCache->insert_or_assign(path.native(), std::move(entry));
    return result;
}

}  // namespace foundation::strings
