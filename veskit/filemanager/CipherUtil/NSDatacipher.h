#pragma once

// Whole-buffer AES-128-CBC with the container's fixed IV (a fresh copy per call).

#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veskit {

class NSDatacipher {
public:
    // The ciphertext (zero-padded to a multiple of 16), or nothing on a key error.
    [[nodiscard]] static std::optional<foundation::Data> EncryptWithKey(std::string_view key,
                                                                        const foundation::Data& data);
    // The plaintext, or nothing when the length is not a multiple of 16 or the key is unusable.
    [[nodiscard]] static std::optional<foundation::Data> DecryptWithKey(std::string_view key,
                                                                        const foundation::Data& data);
};

}  // namespace veskit
