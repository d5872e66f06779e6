#pragma once

// The AES layer under the ciphered container: AES-128-CBC over whole buffers,
// and a streamed file mode that carries the IV from chunk to chunk.
//
// A key string gives the AES-128 key as its 16 bytes in reverse order (the
// last character is key byte 0). Key strings of another length are refused.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veskit {

// An error of the streamed file mode: its domain, code and description.
struct QZCryptError {
    std::string domain;
    int code = 0;
    std::string description;
};

class QZCryptUtil {
public:
    using IV = std::array<std::uint8_t, 16>;
    // Maps one chunk to its transformed bytes, or nothing on failure.
    using Transform = std::function<std::optional<foundation::Data>(const foundation::Data& chunk)>;

    // The one shared instance, created on first use.
    static QZCryptUtil& shared();

    // AES-128-CBC of `data` zero-padded to a multiple of 16. `iv` is updated in
    // place to the last ciphertext block. Nothing for a key that is not 16 bytes.
    [[nodiscard]] std::optional<foundation::Data> AES128EncryptWithKey(std::string_view key, IV& iv,
                                                                       const foundation::Data& data);
    // CBC decryption; the length must be a multiple of 16, and no padding is
    // removed. `iv` is updated in place. Nothing on a length or key error.
    [[nodiscard]] std::optional<foundation::Data> AES128DecryptWithKey(std::string_view key, IV& iv,
                                                                       const foundation::Data& data);

    // Streams `source` through `block` into `destination` in 1024-byte chunks.
    // Nothing on success, else the error ("Create dest file failed." -1 when the
    // destination cannot be made, "crypt failed." 0 when a chunk fails).
    [[nodiscard]] std::optional<QZCryptError> crypt(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination,
                                                    std::string_view key, const Transform& block);
    // One continuous CBC stream from the fixed IV: encryption zero-pads the last
    // chunk; decryption keeps that padding. Streamed operations take turns.
    [[nodiscard]] std::optional<QZCryptError> encrypt(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination,
                                                      std::string_view key);
    [[nodiscard]] std::optional<QZCryptError> decrypt(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination,
                                                      std::string_view key);

    // The running IV of the streamed mode; meaningful only during one stream.
    IV& iv() { return iv_; }

private:
    std::mutex streamMutex_;  // one streamed operation at a time (it uses iv_)
    IV iv_{};                 // guarded by streamMutex_ during a stream
};

}  // namespace veskit
