#pragma once

// The framework's diagnostic lines. The framework does not use the
// application's LogHelper: its lines go to the platform's console log under
// the tag "veskit". Never log a key, a passphrase or a policy's content.

#include <string_view>

#include "platform/foundation/Log.h"

namespace veskit {

void consoleLog(foundation::LogLevel level, const char* file, int line, const char* function, std::string_view message);

}  // namespace veskit

#define VESKIT_LOG(level, message) ::veskit::consoleLog((level), __FILE__, __LINE__, __func__, (message))
