/*
 * Runs MD5 over the text's bytes and hex-encodes the digest with platform crypto helpers.
 */
#include "veskit/NSStringMd5.h"

#include "platform/security/Crypto.h"

namespace veskit {

std::string qzmd5(std::string_view text) {
    auto digest = security::md5(security::asBytes(text));
    return security::hexEncode({digest.data(), digest.size()});
}

}  // namespace veskit
