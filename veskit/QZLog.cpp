/*
 * Writes timestamped text lines to a single process-wide log file. qz_log_init opens the file
 * once; printLine formats a header and message, caps the line at kLineBuffer bytes without
 * splitting a UTF-8 character, and appends it under the state mutex. Lines are dropped while no
 * file is open, either before initialisation or after a shared-instance reset closes it. The
 * extern "C" functions forward to these and swallow any exception.
 */
#include "veskit/QZLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/WritableFile.h"
#include "veskit/QZConsoleLog.h"
#include "veskit/VeskitC.h"

namespace veskit {

namespace {

// Caps one whole line: header, message and line feed together.
constexpr std::size_t kLineBuffer = 1024;

struct LogState {
    std::mutex mutex;
    foundation::files::WritableFile file;  // guarded by mutex; closed until qz_log_init
};

LogState& state() {
    // Allocated once and never freed, so it outlives static objects destroyed at exit; the reset
    // hook closes the file so a later qz_log_init can open one again.
    static LogState* s = [] {
        auto* made = new LogState;  // lives until the process ends
        foundation::SharedInstances::addResetHook([made] {
            std::lock_guard lock(made->mutex);
            made->file = foundation::files::WritableFile();
        });
        return made;
    }();
    return *s;
}

// Cuts a cut-off UTF-8 character from the end of `text[0, length)`.
std::size_t wholeCharacters(const char* text, std::size_t length) {
    std::size_t end = length;
    std::size_t back = 0;
    // Steps back over at most four UTF-8 continuation bytes (10xxxxxx) at the end.
    while (end > 0 && back < 4 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) {
        --end;
        ++back;
    }
    // Text made only of continuation bytes has no lead byte to judge, so it is kept unchanged.
    if (end == 0) return length;
    unsigned char lead = static_cast<unsigned char>(text[end - 1]);
    std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (need == 0) return length;
    // E.g. a two-byte "é" (0xC3 0xA9) cut after 0xC3: back is 0, need is 1, so the lead byte is
    // dropped; uncut, back equals need and the length stands.
    return need == back ? length : end - 1;
}

}  // namespace

std::string qzLogHeader(int year, int month, int day, int hour, int minute, int second, const char* tag) {
    char buffer[kLineBuffer];
    // Widths pad with spaces, not zeros: minute 5 prints as " 5".
    int n = std::snprintf(buffer, sizeof buffer, "%2d-%d-%d %2d:%2d:%2d %s ", year, month, day, hour, minute, second,
                          tag ? tag : "");
    if (n < 0) return {};
    // snprintf reports the length it would have written, so it is clamped to the 1023 characters
    // actually in the buffer.
    return std::string(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

void qz_log_init(const std::string& directory, const std::string& fileName) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The first successful initialisation wins; later calls, even with another path, are ignored
    // while the file is open.
    if (s.file.isOpen()) return;
    if (!foundation::files::isSinglePathComponent(fileName)) {
        VESKIT_LOG(foundation::LogLevel::Warning, "refused log file name");
        return;
    }
    std::string path = directory + "/" + fileName;
    (void)foundation::files::removeFile(path);  // a fresh file, also where a link stood
    // Truncated on open and created with mode 0600, readable and writable by the owner only.
    s.file = foundation::files::WritableFile::open(path, foundation::files::WritableFile::Creation::Truncate, 0600);
    if (!s.file.isOpen()) VESKIT_LOG(foundation::LogLevel::Warning, "cannot create the framework log " + path);
}

namespace {

// Formats one line from a format and its arguments and writes it.
void printLine(const char* tag, const char* format, va_list args) {
    std::time_t now = std::chrono::system_clock::to_time_t(dispatch::Clock::current().wallNow());
    std::tm local{};
    localtime_r(&now, &local);
    std::string line = qzLogHeader(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                   local.tm_min, local.tm_sec, tag);
    char message[kLineBuffer];
    // With a 30-byte header room is 994, so the line reaches at most 30 + 993 + 1 = 1024 bytes.
    std::size_t room = kLineBuffer - std::min(line.size(), kLineBuffer - 1);  // bytes left, the line feed included
    message[0] = '\0';
    int n = format ? std::vsnprintf(message, room, format, args) : 0;  // at most room - 1 characters
    std::size_t length = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), room - 1);
    // Only a truncated message is trimmed back to a whole UTF-8 character.
    if (n > 0 && static_cast<std::size_t>(n) > length) length = wholeCharacters(message, length);
    line.append(message, length);
    line.push_back('\n');
    auto& s = state();
    // Formatting happens before the lock; only the append is serialised.
    std::lock_guard lock(s.mutex);
    if (s.file.isOpen()) (void)s.file.append(line);
}

}  // namespace

// Forwards the arguments to printLine; level plays no part in the output.
void qz_log_print(int level, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printLine(tag, format, args);
    va_end(args);
}

}  // namespace veskit

// The C interface: a null directory or file name leaves the log as it is, and
// no exception crosses into a C caller.
extern "C" {

// Any exception from the C++ version stops here instead of reaching a C caller.
void qz_log_init(const char* directory, const char* fileName) {
    try {
        if (!directory || !fileName) {
            VESKIT_LOG(foundation::LogLevel::Warning, "qz_log_init: refused a null argument");
            return;
        }
        veskit::qz_log_init(directory, fileName);
    } catch (...) {
    }
}

void qz_log_print(int level, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    try {
        veskit::printLine(tag, format, args);
    } catch (...) {
    }
    // va_end stands after the try block so it runs whether or not printLine threw.
    va_end(args);
}

}  // extern "C"
