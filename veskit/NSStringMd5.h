#pragma once

// MD5 of a text, as the file store uses it for the lock passcode and the
// container for its key.

#include <string>
#include <string_view>

namespace veskit {

// The MD5 digest of the text's bytes (UTF-8) as 32 lowercase hexadecimal
// characters, first byte first. The whole text counts, embedded zero bytes too.
std::string qzmd5(std::string_view text);

}  // namespace veskit
