#pragma once

// The platform's proxy of an installed application: what the system reports
// about it. A plain value; nothing looks proxies up yet.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

struct ApplicationProxy {
    std::optional<std::string> applicationIdentifier;  // bundle identifier
    std::optional<std::string> shortVersionString;
    std::optional<std::string> bundleVersion;
    std::optional<std::string> minimumSystemVersion;
    // The application's information property list (a dictionary, or nothing).
    foundation::Value infoDictionary;
};

}  // namespace sys
