#pragma once

// The logging kit: a level filter, an optional console echo and an
// asynchronous file appender writing to a directory under a name prefix.
// Safe from any thread. Records written before the appender is opened go to
// the console when it is on, and are otherwise dropped.

#include <cstdint>
#include <string>
#include <string_view>

namespace sys::xlog {

enum Level : int { kVerbose = 0, kDebug = 1, kInfo = 2, kWarn = 3, kError = 4, kFatal = 5, kNone = 6 };

struct Record {
    int level = kInfo;
    std::string_view tag;
    std::string_view file;
    std::string_view function;
    int line = 0;
    std::int64_t timeSeconds = 0;       // time of day, seconds since 1970
    std::int64_t timeMicroseconds = 0;  // and the microseconds of that second
    std::int64_t pid = 0;
    std::uint64_t tid = 0;
    std::uint64_t mainTid = 0;
};

void setLevel(int level);
int level();
void setConsoleLogOpen(bool open);

// Opens the file appender (asynchronous): files "<prefix>_<yyyyMMdd>.xlog" in
// `directory`, created 0700 when missing, files 0600. Reopening closes the
// previous appender first. Returns false when the directory cannot be made.
bool appenderOpen(const std::string& directory, const std::string& prefix);
// Writes out what is queued and closes the files.
void appenderClose();
// Writes out what is queued, waiting for it.
void flush();
bool isAppenderOpen();

// Writes one record when its level passes the filter.
void write(const Record& record, std::string_view message);

}  // namespace sys::xlog
