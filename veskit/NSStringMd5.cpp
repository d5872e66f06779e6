#include "veskit/NSStringMd5.h"

#include <mbedtls/md5.h>


namespace veskit {

std::string qzmd5(std::string_view text) {
    unsigned char digest[16] = {};
    if (mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest) != 0) return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned char byte : digest) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0f]);
    }
    return hex;
}

}  // namespace veskit
