#pragma once

// Diagnostics of the platform and of the areas above it. A line goes to the one
// installed sink. The logging kit (sys::xlog) installs itself as the sink while
// the platform library loads, before any of its static initialisers run, so
// every line reaches the kit under its level filter; the platform's own lines
// carry the tag "platform".

#include <cstdint>
#include <string_view>

namespace foundation {

// The logging kit's levels, with its numbers.
enum class LogLevel : int { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };

// One line as written. The views are valid for the duration of LogSink::write only.
struct LogRecord {
    int level = static_cast<int>(LogLevel::Info);
    std::string_view tag;
    std::string_view file;
    std::string_view function;
    int line = 0;
    std::int64_t timeSeconds = 0;       // wall time, seconds since 1970
    std::int64_t timeMicroseconds = 0;  // and the microseconds of that second
};

// Where lines go. Called on the logging thread, from many threads at once, so
// an implementation is thread-safe; it must not write lines itself.
class LogSink {
public:
    virtual ~LogSink() = default;
    // Whether lines of `level` are wanted; asked before a line is put together.
    virtual bool accepts(int level) const = 0;
    virtual void write(const LogRecord& record, std::string_view message) = 0;
};

// Installs `sink` (not owned; nullptr drops every line) and returns the one it
// replaces. A sink stays alive while installed and until lines that began
// before its replacement are done; the kit's sink lives as long as the process.
LogSink* installLogSink(LogSink* sink);
LogSink* logSink();

// level: a LogLevel or its number (0 verbose .. 5 fatal).
void platformLog(int level, const char* file, int line, const char* function, std::string_view message);
// The same under another area's tag (the framework writes its lines as "veskit").
void taggedLog(std::string_view tag, int level, const char* file, int line, const char* function,
               std::string_view message);

inline void platformLog(LogLevel level, const char* file, int line, const char* function, std::string_view message) {
    platformLog(static_cast<int>(level), file, line, function, message);
}
inline void taggedLog(std::string_view tag, LogLevel level, const char* file, int line, const char* function,
                      std::string_view message) {
    taggedLog(tag, static_cast<int>(level), file, line, function, message);
}

}  // namespace foundation

#define PLATFORM_LOG(level, message) ::foundation::platformLog((level), __FILE__, __LINE__, __func__, (message))
