#include "platform/system/Xlog.h"

#include <atomic>
#include <cstdio>

namespace sys::xlog {

namespace {
std::atomic<int> gLevel{kInfo};
std::atomic<bool> gConsole{false};
}  // namespace

void setLevel(int level) { gLevel = level; }
int level() { return gLevel; }
void setConsoleLogOpen(bool open) { gConsole = open; }
bool appenderOpen(const std::string&, const std::string&) { return false; }
void appenderClose() {}
void flush() {}
bool isAppenderOpen() { return false; }

void write(const Record& record, std::string_view message) {
    if (record.level < gLevel) return;
    if (gConsole)
        std::fprintf(stderr, "[%d][%.*s] %.*s\n", record.level, static_cast<int>(record.tag.size()), record.tag.data(),
                     static_cast<int>(message.size()), message.data());
}

}  // namespace sys::xlog
