#pragma once
// The Authorization header of a portal request read back, for tests of the
// requests that carry it. Header-only: it needs the application's key settings,
// which the platform's tests do not link.

#include <string>

#include "platform/security/Base64.h"
#include "platform/security/Crypto.h"
#include "tests/support/HttpsTestServer.h"
#include "utility/settings/QZKeySettings.h"

namespace test {

// The Authorization record of a request, decrypted: "user|iOS|device|token|time|version|company";
// empty when the header is missing or does not decrypt.
inline std::string authorizationRecord(const RecordedRequest& request) {
    auto cipher = security::base64Decode(request.header("Authorization").value_or(""));
    if (!cipher) return {};
    auto plain = security::tripleDes(security::Direction::Decrypt, security::Mode::CBC, security::Padding::PKCS7,
                                     security::asBytes(QZKeySettings::text("TripleDESKey")),
                                     security::asBytes(QZKeySettings::text("TripleDESIV")), *cipher);
    return plain ? std::string(plain->begin(), plain->end()) : std::string();
}

}  // namespace test
