#pragma once

// The platform's UUID generator: random (version 4) identifiers from the
// system's cryptographic random source. Safe from any thread.

#include <string>

namespace foundation {

// A new random UUID in its standard text form: 36 characters, upper-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
// Empty only when the random source fails (logged).
std::string makeUuidString();

}  // namespace foundation
