#include "veskit/QZConsoleLog.h"

#include "platform/foundation/Log.h"

namespace veskit {

void consoleLog(int level, const char* file, int line, const char* function, std::string_view message) {
    foundation::taggedLog("veskit", level, file, line, function, message);
}

}  // namespace veskit
