/*
 * Parses the compiled-in keys resource once and serves its named entries. A resource that fails to
 * parse, or whose root is not a dictionary, acts as an empty dictionary, so each getter falls back
 * to its empty or zero value.
 */
#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"

#include "platform/foundation/Value.h"
#include "veskit/VeskitKeysResource.h"

namespace veskit {

namespace {

const foundation::Value& keys() {
    // The function-local static is initialised once, even when first used from several threads.
    static const foundation::Value parsed = [] {
        auto plist = foundation::Value::fromPlist(resources::kVeskitKeysPlist);
        return plist && plist->isDictionary() ? *plist : foundation::Value(foundation::Value::Dictionary{});
    }();
    return parsed;
}

}  // namespace

std::string QZCipherKeySettings::containerPassphrase() { return keys()["ContainerPassphrase"].stringValue(); }

std::string QZCipherKeySettings::filterListBlockedURL() { return keys()["FilterListBlockedURL"].stringValue(); }

std::uint8_t QZCipherKeySettings::configScrambleConstant() {
    // Only the low eight bits are kept; for example 300 gives 44.
    return static_cast<std::uint8_t>(keys()["ConfigScrambleConstant"].intValue() & 0xFF);
}

std::array<std::uint8_t, 16> QZCipherKeySettings::containerIV() {
    std::array<std::uint8_t, 16> iv{};
    std::string half = keys()["ContainerIVHalf"].stringValue();
    // A half of any length other than 8 leaves the IV all zero.
    if (half.size() != 8) return iv;
    // Byte i of the half fills positions i and i + 8.
    for (std::size_t i = 0; i < 8; ++i) iv[i] = iv[i + 8] = static_cast<std::uint8_t>(half[i]);
    return iv;
}

}  // namespace veskit
