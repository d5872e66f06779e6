/*
 * Builds log messages and hands them to the logging kit. The formatting entries turn a
 * printf-style format and its arguments into a std::string through vformat. vformat joins formats
 * made only of "%s" and "%%" by hand and passes any other format to vsnprintf. logWithLevel then
 * adds the time, the thread ids and the call site to the message and writes one record.
 */
#include "utility/log/LogHelper.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dispatch/Thread.h"
#include "platform/system/Xlog.h"

namespace {

// Whether every directive of `format` is a plain "%s" or "%%", as in most log
// lines: those are joined without the printf machinery.
bool textsOnly(const char* format) {
    // Steps two characters past each '%' so the character after "%%" is not read as a new
    // directive; a '%' at the very end sees the terminator and fails the test.
    for (const char* at = std::strchr(format, '%'); at; at = std::strchr(at + 2, '%'))
        if (at[1] != 's' && at[1] != '%') return false;
    return true;
}

std::string vformat(const char* format, va_list args) {
    if (!format) return {};
    if (textsOnly(format)) {
        std::string out;
        out.reserve(std::strlen(format) + 64);
        for (const char* at = format; *at;) {
            const char* mark = std::strchr(at, '%');
            if (!mark) {
                out.append(at);
                break;
            }
            out.append(at, mark);
            if (mark[1] == '%') {
                out += '%';
            } else {
                const char* text = va_arg(args, const char*);
                out.append(text ? text : "(null)");  // as printf shows a null text
            }
            at = mark + 2;
        }
        return out;
    }
    // The size probe uses a copy of the arguments, so args is still unread for the second
    // vsnprintf.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) return {};
    // Example: a 300-character result does not fit the 256-byte buffer, so a 300-character string
    // is made and filled by a second pass; size + 1 lets vsnprintf write its terminator into the
    // slot std::string already keeps.
    if (static_cast<std::size_t>(needed) < sizeof small) return std::string(small, static_cast<std::size_t>(needed));
    std::string out(static_cast<std::size_t>(needed), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

}  // namespace

bool LogHelper::shouldLog(int level) { return level >= sys::xlog::level(); }

void LogHelper::logWithLevel(int level, std::string_view moduleName, std::string_view fileName, int lineNumber,
                             std::string_view funcName, std::string_view message) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    sys::xlog::Record record;
    record.level = level;
    record.tag = moduleName;
    record.file = fileName;
    record.function = funcName;
    record.line = lineNumber;
    // Example: 5250000 microseconds give timeSeconds 5 and timeMicroseconds 250000.
    record.timeSeconds = micros / 1000000;
    record.timeMicroseconds = micros % 1000000;
    record.pid = 0;
    record.tid = dispatch::currentThreadId();
    record.mainTid = dispatch::mainThreadId();
    sys::xlog::write(record, message);
}

void LogHelper::logWithLevelFormat(int level, std::string_view moduleName, std::string_view fileName, int lineNumber,
                                   std::string_view funcName, const char* format, ...) {
    // The level is tested before any formatting, so a refused line never builds its text.
    if (!shouldLog(level)) return;
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    logWithLevel(level, moduleName, fileName, lineNumber, funcName, message);
}

std::string LogHelper::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat(format, args);
    va_end(args);
    return out;
}
