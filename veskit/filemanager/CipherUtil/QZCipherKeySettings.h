#pragma once

// The one home of the framework's built-in container passphrase and IV and its
// other built-in constants (the resource veskit/resources/VeskitKeys.plist,
// compiled in). Every writer and reader of the ciphered container uses these
// values. The key values are never logged.

#include <array>
#include <cstdint>
#include <string>

namespace veskit {

class QZCipherKeySettings {
public:
    // The 16-character passphrase from which the container key is derived;
    // empty when the resource lacks it.
    static std::string containerPassphrase();
    // The fixed 16-byte IV, built from two equal 8-byte halves. A fresh copy
    // on every call; all zero bytes when the resource lacks the half.
    static std::array<std::uint8_t, 16> containerIV();
    // The fixed address that the URL filter list always blocks (appended to
    // its "black" array); empty when the resource lacks it.
    static std::string filterListBlockedURL();
    // The constant K of the scrambled configuration files (group/config): the
    // mask of a file of L bytes is (L + K) mod 256. 0 when the resource lacks it.
    static std::uint8_t configScrambleConstant();
};

}  // namespace veskit
