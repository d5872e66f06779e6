#pragma once

// The one logging entry of the application. Every diagnostic line goes
// through here to the logging kit (platform/system/Xlog.h), tagged with a
// module name, the source file, line and function. Safe from any thread; the
// kit's asynchronous appender does the file work.
//
// Never pass a secret (password, token, key, Authorization header, SMS code):
// log its presence or length instead.
//
// Call sites use QZLOG(text), which tests shouldLog(2) and then writes
// "logInfo:" followed by the text, with the module "QZ". QZLOGF(format, ...)
// does the same with a printf-style format.

#include <string>
#include <string_view>

class LogHelper {
public:
    // True when `level` is at or above the kit's current level.
    static bool shouldLog(int level);

    // Writes one record through the kit. Does not test the level itself
    // (callers test shouldLog first); the kit still drops what its filter refuses.
    static void logWithLevel(int level, std::string_view moduleName, std::string_view fileName, int lineNumber,
                             std::string_view funcName, std::string_view message);

    // When shouldLog(level), formats the message (printf style) and writes it as above.
    static void logWithLevelFormat(int level, std::string_view moduleName, std::string_view fileName, int lineNumber,
                                   std::string_view funcName, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    // printf-style formatting into a text (for QZLOGF).
    static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

#define QZLOG(text)                                                                                          \
    do {                                                                                                     \
        if (::LogHelper::shouldLog(2))                                                                       \
            ::LogHelper::logWithLevel(2, "QZ", __FILE__, __LINE__, __PRETTY_FUNCTION__,                      \
                                      std::string("logInfo:").append(std::string_view(text)));               \
    } while (0)

#define QZLOGF(...)                                                                                          \
    do {                                                                                                     \
        if (::LogHelper::shouldLog(2))                                                                       \
            ::LogHelper::logWithLevel(2, "QZ", __FILE__, __LINE__, __PRETTY_FUNCTION__,                      \
                                      "logInfo:" + ::LogHelper::format(__VA_ARGS__));                        \
    } while (0)
