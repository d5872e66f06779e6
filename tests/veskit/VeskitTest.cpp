/*
 * Implements the shared fixture and the peer helpers that tests use to check framework output
 * without framework code. SetUp makes the bundle folder the main bundle, captures the log under
 * root()/xlog and replaces the lock waiter with a counter. TearDown drops the capture before the
 * base teardown. The peer helpers read files, run commands and redo the container crypto with
 * OpenSSL: AES-128-CBC without padding, with a key derived from a passphrase and an IV built from
 * a half, both read from the keys plist in the source tree. readWithPlistutil chains conversion,
 * base64 and decryption to open a container file.
 */
#include "tests/veskit/VeskitTest.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "veskit/filemanager/LockFile.h"
#include "tests/support/RunCommand.h"

namespace veskit::test {

void VeskitTest::SetUp() {
    LumenhallTest::SetUp();
    std::filesystem::create_directories(bundle());
    foundation::bundle::setMainBundlePath(bundle());
    log_ = std::make_unique<::test::LogCapture>(root() / "xlog");
    // Each wait is only counted in lockWaits_ and returns at once, so tests can assert how many
    // retries happened.
    setLockWaiter([this](std::chrono::seconds) { ++lockWaits_; });
}

void VeskitTest::TearDown() {
    log_.reset();
    LumenhallTest::TearDown();
}

void VeskitTest::writeProfile(const std::vector<std::string>& groups, const std::string& team) {
    foundation::Value groupList = foundation::Value::array();
    for (const auto& group : groups) groupList.append(group);
    foundation::Value profile = foundation::Value::dict(
        {{"Name", "test profile"},
         {"Entitlements", foundation::Value::dict({{"com.apple.security.application-groups", groupList},
                                                   {"com.apple.developer.team-identifier", team}})}});
    // The XML plist is placed between fixed leading and trailing bytes and written as
    // embedded.mobileprovision in the bundle.
    writeProfileBytes(std::string("0\x82\x0b\xa2\x06\x09*\x86H") + *profile.toXmlPlist() + std::string("\xa0\x82\x07\x01"));
}

void VeskitTest::writeProfileBytes(const std::string& bytes) {
    std::ofstream(bundle() / "embedded.mobileprovision", std::ios::binary) << bytes;
}

namespace peer {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::pair<int, std::string> run(const std::string& command) { return ::test::runCommand(command); }

namespace {

// The text of <key>name</key><string>value</string> in an XML plist.
std::string xmlString(const std::string& xml, const std::string& key) {
    std::size_t at = xml.find("<key>" + key + "</key>");
    if (at == std::string::npos) return {};
    std::size_t open = xml.find("<string>", at);
    std::size_t close = xml.find("</string>", open);
    if (open == std::string::npos || close == std::string::npos) return {};
    // Takes the first <string> after the key; 8 is the length of "<string>".
    return xml.substr(open + 8, close - open - 8);
}

std::string keysResource() {
    return readFile(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "veskit" / "resources" / "VeskitKeys.plist");
}

std::string cbc(const std::string& in, bool encrypt) {
    std::string key = containerKeyBytes(), iv = containerIV();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                      reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0);
    // Padding is off, so the input must be a whole number of 16-byte blocks, or the final step
    // fails and the result is empty. out has room for one extra block.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::string out(in.size() + 16, '\0');
    int len = 0, tail = 0;
    bool ok = EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                               reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return {};
    out.resize(static_cast<std::size_t>(len + tail));
    return out;
}

}  // namespace

std::string containerKeyBytes() {
    std::string passphrase = xmlString(keysResource(), "ContainerPassphrase");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(passphrase.data(), passphrase.size(), digest, &length, EVP_md5(), nullptr);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    // The key is the first 16 of the 32 lowercase hex digits of the passphrase's MD5, reversed:
    // digits beginning 0123456789abcdef give fedcba9876543210.
    std::string keyString(hex, 16);
    return std::string(keyString.rbegin(), keyString.rend());
}

std::string containerIV() {
    std::string half = xmlString(keysResource(), "ContainerIVHalf");
    return half + half;
}

std::optional<std::string> opensslDecrypt(const std::string& cipher) {
    // Empty or block-misaligned input is refused before decryption.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return cbc(cipher, false);
}

std::string opensslEncrypt(const std::string& plain) { return cbc(plain, true); }

std::string base64Decode(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    std::string out(clean.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return {};
    std::size_t pad = 0;
    while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    // EVP_DecodeBlock counts padding as output bytes, so the trailing '=' are subtracted: "YQ=="
    // gives 3, minus 2, leaving one byte.
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string base64Encode(const std::string& bytes) {
    // Four characters per three bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
    // writes. Resizing to its count drops the NUL, so 4 bytes make room for 9 and keep 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<Container> readWithPlistutil(const std::filesystem::path& path) {
    auto [status, xml] = run("plistutil -f xml -i '" + path.string() + "' -o -");
    if (status != 0) return std::nullopt;
    std::size_t at = xml.find("<key>data</key>");
    std::size_t open = xml.find("<data>", at);
    std::size_t close = xml.find("</data>", open);
    // 6 is the length of "<data>". The base64 between the tags is decoded and decrypted, and the
    // Container keeps the type string, the plaintext and the whole XML.
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos) return std::nullopt;
    auto plain = opensslDecrypt(base64Decode(xml.substr(open + 6, close - open - 6)));
    if (!plain) return std::nullopt;
    return Container{xmlString(xml, "type"), *plain, xml};
}

}  // namespace peer

}  // namespace veskit::test
