#pragma once

// Diagnostics of the platform itself. They go through the xlog stand-in, the
// same kit the application's LogHelper writes to, under the tag "platform".

#include <string_view>

namespace foundation {

// level: the kit's levels (0 verbose .. 5 fatal). Filtered by the kit's level.
void platformLog(int level, const char* file, int line, const char* function, std::string_view message);
// The same under another area's tag (the framework writes its lines as "veskit").
void taggedLog(std::string_view tag, int level, const char* file, int line, const char* function,
               std::string_view message);

}  // namespace foundation

#define PLATFORM_LOG(level, message) ::foundation::platformLog((level), __FILE__, __LINE__, __func__, (message))
