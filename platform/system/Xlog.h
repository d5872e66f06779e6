#pragma once

// The logging kit: a level filter, an optional console echo and an
// asynchronous file appender writing to a directory under a name prefix. It is
// the platform's log sink (foundation/Log.h), installed as the library loads.
//
// Safe from any thread. write() formats the line on the caller's thread and
// hands it to a background writer without waiting for the file. Records
// written while no appender is open go to the console when it is on, and are
// otherwise dropped. While the appender is open the console still echoes when
// on. Should the writer fall far behind (more than 8 MB queued), new records
// are dropped and a line counting them is written once it catches up.
//
// One line per record:
//   [I][2026-01-01 08:00:00.123 +0800][0, 1234*][QZ][File.cpp:42, function] message
// (level letter, local time, process id, thread id with "*" on the main thread,
// tag, file name, line, function, message).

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
// `directory` (one per local day of the records), the directory created 0700
// when missing, files 0600. Reopening closes the previous appender first.
// Returns false when the directory cannot be made or the prefix is not one
// plain file name. Should the directory or file vanish while open, the next
// write makes them again. The appender is closed (and drained) at exit.
[[nodiscard]] bool appenderOpen(const std::string& directory, const std::string& prefix);
// Writes out what is queued and closes the files. Nothing when not open.
void appenderClose();
// Waits until everything written before the call is in the file.
void flush();
bool isAppenderOpen();

// Writes one record when its level passes the filter.
void write(const Record& record, std::string_view message);

}  // namespace sys::xlog
