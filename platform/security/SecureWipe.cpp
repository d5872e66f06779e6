#include "platform/security/SecureWipe.h"

#include <openssl/crypto.h>

namespace security {

void secureWipe(void* data, std::size_t size) {
    if (data && size > 0) OPENSSL_cleanse(data, size);
}

}  // namespace security
