#pragma once

// Base64 with the standard alphabet, "=" padding and no line breaks.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace security::base64 {

std::string encode(const std::uint8_t* bytes, std::size_t size);
std::string encode(const foundation::Data& data);
std::string encode(std::string_view bytes);

// Decodes a padded Base64 text. Any character outside the alphabet (line
// breaks included) or a length that is not a multiple of 4 gives nothing.
[[nodiscard]] std::optional<foundation::Data> decode(std::string_view text);

}  // namespace security::base64
