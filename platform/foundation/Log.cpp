/*
 * Keeps the one installed sink in an atomic pointer and builds a LogRecord, stamped with the wall
 * time, for each line that sink accepts; platformLog is taggedLog under the tag "platform".
 */
#include "platform/foundation/Log.h"

#include <atomic>
#include <chrono>

namespace foundation {

namespace {
// Constant-initialised, so a sink installed by an early static initialiser stays installed.
constinit std::atomic<LogSink*> gSink{nullptr};
}  // namespace

LogSink* installLogSink(LogSink* sink) { return gSink.exchange(sink); }

LogSink* logSink() { return gSink.load(); }

void platformLog(int level, const char* file, int line, const char* function, std::string_view message) {
    taggedLog("platform", level, file, line, function, message);
}

void taggedLog(std::string_view tag, int level, const char* file, int line, const char* function,
               std::string_view message) {
    LogSink* sink = gSink.load();
    // The level is asked before the clock is read or a record is built, so a refused line costs
    // one load and one call.
    if (!sink || !sink->accepts(level)) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    LogRecord record;
    record.level = level;
    record.tag = tag;
    record.file = file ? std::string_view(file) : std::string_view();
    record.function = function ? std::string_view(function) : std::string_view();
    record.line = line;
    // Splits the microseconds: 5000123 gives 5 seconds and 123 microseconds.
    record.timeSeconds = micros / 1000000;
    record.timeMicroseconds = micros % 1000000;
    sink->write(record, message);
}

}  // namespace foundation
