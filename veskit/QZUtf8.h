#pragma once

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).

#include <string_view>

namespace veskit {

bool qzIsUtf8(std::string_view bytes);

}  // namespace veskit
