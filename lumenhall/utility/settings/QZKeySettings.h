#pragma once

// The one home of the keys, IVs and passwords that the application has built
// in: the bundle resource "Keys.plist". Nothing else holds them, and they are
// never logged.

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZKeySettings {
public:
    // The text stored under `key`; empty when the resource or the key is missing.
    static std::string text(std::string_view key);
    // Bytes given in the resource as hexadecimal text under `key`; empty when missing or malformed.
    static foundation::Data hexBytes(std::string_view key);
};
