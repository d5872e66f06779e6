#include "veskit/QZConsoleLog.h"

#include <chrono>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Thread.h"
#include "platform/system/Xlog.h"

namespace veskit {

void consoleLog(int level, const char* file, int line, const char* function, std::string_view message) {
    if (level < sys::xlog::level()) return;
    auto now = dispatch::Clock::current().wallNow().time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    sys::xlog::Record record;
    record.level = level;
    record.tag = "veskit";
    record.file = file;
    record.function = function;
    record.line = line;
    record.timeSeconds = micros / 1000000;
    record.timeMicroseconds = micros % 1000000;
    record.tid = dispatch::currentThreadId();
    record.mainTid = dispatch::mainThreadId();
    sys::xlog::write(record, message);
}

}  // namespace veskit
