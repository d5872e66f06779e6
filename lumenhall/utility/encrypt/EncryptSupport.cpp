/*
 * Keeps one lazily built CipherKeys behind a mutex and rebuilds it after a shared-instance reset,
 * and checks UTF-8 for the decrypting helpers. cipherKeys registers the reset hook once, then
 * loads the keys on the first call, and again on the first call after a reset. Callers hold the
 * returned shared pointer, so a reset while they use the keys leaves their copy intact.
 */
#include "utility/encrypt/EncryptSupport.h"

#include <mutex>

#include "platform/foundation/SharedInstances.h"
#include "utility/settings/QZKeySettings.h"

namespace encrypt_support {

namespace {

std::mutex gMutex;
std::shared_ptr<const CipherKeys> gKeys;  // guarded by gMutex

security::Bytes textBytes(const std::string& text) { return security::Bytes(text.begin(), text.end()); }

// An AES key or IV text gives at most 16 of its bytes, zero-filled to 16.
security::Bytes aesBlock(const std::string& text) {
    // An empty setting stays empty so callers can detect a missing key; "abc" gives 'a', 'b', 'c'
    // and 13 zero bytes, and a 20-character text keeps its first 16.
    if (text.empty()) return {};
    security::Bytes block(16, 0);
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 16), block.begin());
    return block;
}

std::shared_ptr<const CipherKeys> load() {
    auto keys = std::make_shared<CipherKeys>();
    keys->tripleDesKey = textBytes(QZKeySettings::text("TripleDESKey"));
    keys->tripleDesIv = textBytes(QZKeySettings::text("TripleDESIV"));
    keys->aesKey = aesBlock(QZKeySettings::text("AESKey"));
    keys->aesIv = aesBlock(QZKeySettings::text("AESIV"));
    keys->desIv = QZKeySettings::hexBytes("DESIVHex");
    return keys;
}

}  // namespace

std::shared_ptr<const CipherKeys> cipherKeys() {
    static std::once_flag hookOnce;
    // call_once registers the hook once even when threads race here; the hook takes the same
    // mutex, so a reset cannot overlap a load.
    std::call_once(hookOnce, [] {
        foundation::SharedInstances::addResetHook([] {
            std::lock_guard lock(gMutex);
            gKeys.reset();
        });
    });
    std::lock_guard lock(gMutex);
    if (!gKeys) gKeys = load();
    return gKeys;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        // The second byte's range is narrowed for the leads E0, ED, F0 and F4; E0 80 80 is refused
        // because 0x80 is below 0xA0, being an overlong form.
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            // Stray continuation bytes 80-BF, the overlong leads C0 and C1, and F5-FF all end up
            // here.
            return false;
        }
        // A sequence cut off at the end of the input is refused.
        if (i + len > n) return false;
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
}

std::optional<std::string> utf8Text(const security::Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!isValidUtf8(text)) return std::nullopt;
    return text;
}

}  // namespace encrypt_support
