#include "platform/foundation/Log.h"

#include <chrono>

#include "platform/dispatch/Thread.h"
#include "platform/system/Xlog.h"

namespace foundation {

void platformLog(int level, const char* file, int line, const char* function, std::string_view message) {
    taggedLog("platform", level, file, line, function, message);
}

void taggedLog(std::string_view tag, int level, const char* file, int line, const char* function,
               std::string_view message) {
    if (level < sys::xlog::level()) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    sys::xlog::Record record;
    record.level = level;
    record.tag = tag;
    record.file = file;
    record.function = function;
    record.line = line;
    record.timeSeconds = micros / 1000000;
    record.timeMicroseconds = micros % 1000000;
    record.tid = dispatch::currentThreadId();
    record.mainTid = dispatch::mainThreadId();
    sys::xlog::write(record, message);
}

}  // namespace foundation
