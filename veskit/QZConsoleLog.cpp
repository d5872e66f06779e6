/*
 * Forwards each framework diagnostic line, with its source position, to the platform's tagged
 * console log.
 */
#include "veskit/QZConsoleLog.h"

#include "platform/foundation/Log.h"

namespace veskit {

void consoleLog(foundation::LogLevel level, const char* file, int line, const char* function, std::string_view message) {
    foundation::taggedLog("veskit", level, file, line, function, message);
}

}  // namespace veskit
