#pragma once

// Wipes plaintexts, keys and passwords from memory once they are no longer
// needed: the bytes are overwritten with zeros in a way the compiler keeps.

#include <cstddef>

namespace security {

void secureWipe(void* data, std::size_t size);

}  // namespace security
