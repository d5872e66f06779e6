#pragma once

// The one-byte XOR scramble of the configuration files in "group/config".
// For a byte string of length L the mask is (L + K) mod 256, K being the
// framework's built-in constant (QZCipherKeySettings); every byte is XORed
// with it. Scrambling and unscrambling are the same transform. Class
// operations, no state, safe from any thread.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace veskit {

class QZEncipher {
public:
    // The transformed bytes read as UTF-8 text; nothing when they are not UTF-8.
    [[nodiscard]] static std::optional<std::string> encipherData(const foundation::Data& data);
    [[nodiscard]] static std::optional<std::string> encipherString(const std::string& string);
    // The dictionary's pretty-printed JSON, transformed, as UTF-8 text.
    [[nodiscard]] static std::optional<std::string> encipherDict(const foundation::Value& dictionary);
    static foundation::Data encipherForData(const foundation::Data& data);
    // The dictionary's pretty-printed JSON bytes transformed; nothing when it
    // is no dictionary or cannot be written as JSON.
    [[nodiscard]] static std::optional<foundation::Data> encipherForDict(const foundation::Value& dictionary);
};

}  // namespace veskit
