// The RSA helper against the openssl command-line tool, with a key pair the
// test generates and hands to the helper through the key settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/security/Base64.h"
#include "platform/system/Xlog.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"
#include "utility/rsa/CRSA.h"

namespace {

namespace fs = std::filesystem;

// Checks the RSA helper against the openssl command-line tool, using a fresh 1024-bit key pair for
// each test. SetUp enciphers the private key's Base64 body with a password and writes the public
// body, the enciphered line and the password into a temporary bundle's Keys.plist. Resetting the
// shared instances makes the helper singleton read that bundle. Tests then run openssl pkeyutl
// over the helper's output one 128-byte block at a time, or feed the tool's blocks to the helper.
// This password also goes into the settings, and the log test searches for it.
const std::string kPassword = "Pw9sx2LmQ7t";

// Sends stderr away so tool messages stay out of test output; callers compare std::system's status
// with 0.
int sh(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// Binary mode keeps ciphertext bytes unchanged as the whole file passes through the stream buffer.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary, truncating mode: the reused scratch files block, plain, piece and out hold only the
// latest bytes.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The Base64 body of a PEM file (armour lines and line breaks dropped).
std::string pemBody(const fs::path& path) {
    std::istringstream in(readAll(path));
    std::string line, body;
    while (std::getline(in, line)) {
        // rfind at position 0 is a starts-with test, so the BEGIN and END armour lines are dropped
        // and the others are joined without newlines.
        if (line.rfind("-----", 0) != 0) body += line;
    }
    return body;
}

// Gives each test its own directory, key pair and bundle; the helpers use 128-byte blocks because
// that is the generated key's modulus size.
class RsaTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        dir_ = std::make_unique<test::TempDir>("lumenhall-rsa");
        const fs::path& d = dir_->path();
        // -traditional writes the PKCS#1 form. 1024 bits make a 128-byte modulus, and PKCS#1 v1.5
        // padding leaves at most 128 − 11 = 117 plain bytes per block, the limit the tests rely
        // on.
        ASSERT_EQ(sh("openssl genrsa -traditional -out " + (d / "priv.pem").string() + " 1024"), 0);
        ASSERT_EQ(sh("openssl rsa -in " + (d / "priv.pem").string() + " -pubout -out " + (d / "pub.pem").string()), 0);
        writeAll(d / "body.txt", pemBody(d / "priv.pem"));
        // -a -A writes the result as one Base64 line with no breaks, so it fits inside a single
        // plist string.
        ASSERT_EQ(sh("openssl enc -aes-256-cbc -pbkdf2 -iter 10000 -md sha256 -a -A -pass pass:" + kPassword + " -in " +
                     (d / "body.txt").string() + " -out " + (d / "enciphered.txt").string()),
                  0);
        // The public key is passed as a bare Base64 body and the private key as the enciphered
        // line, together with its password.
        useKeys(pemBody(d / "pub.pem"), readAll(d / "enciphered.txt"), kPassword);
    }
    void TearDown() override {
        dir_.reset();
        LumenhallTest::TearDown();
    }

    // A bundle whose key settings hold the given RSA entries.
    void useKeys(const std::string& publicKey, const std::string& privateKey, const std::string& password) {
        // Each call makes a new numbered bundle directory, so changing keys during a test never
        // rewrites a bundle that is already in use.
        fs::path bundle = dir_->path() / ("bundle" + std::to_string(++bundles_));
        fs::create_directories(bundle);
        writeAll(bundle / "Keys.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                 "<key>RSAPublicKey</key><string>" + publicKey + "</string>\n"
                 "<key>RSAPrivateKey</key><string>" + privateKey + "</string>\n"
                 "<key>RSAPrivateKeyPassword</key><string>" + password + "</string>\n</dict>\n</plist>\n");
        foundation::bundle::setMainBundlePath(bundle);
        // The wrong-password and empty-key steps depend on this reset: the helper obtained next
        // reads the new bundle's keys.
        foundation::SharedInstances::resetAll();
    }

    // Runs `openssl pkeyutl <args>` on each 128-byte block and joins the outputs.
    std::string opensslBlocks(const foundation::Data& cipher, const std::string& args) {
        const fs::path& d = dir_->path();
        std::string joined;
        for (std::size_t at = 0; at < cipher.size(); at += 128) {
            // std::min keeps a short trailing chunk within bounds.
            writeAll(d / "block", std::string(cipher.begin() + at, cipher.begin() + std::min(at + 128, cipher.size())));
            // EXPECT lets the remaining blocks run after one fails. Each output overwrites plain
            // before it is appended.
            EXPECT_EQ(sh("openssl pkeyutl " + args + " -in " + (d / "block").string() + " -out " + (d / "plain").string()), 0);
            joined += readAll(d / "plain");
        }
        return joined;
    }
    std::string decryptWithPrivateKey(const foundation::Data& cipher) {
        return opensslBlocks(cipher, "-decrypt -inkey " + (dir_->path() / "priv.pem").string());
    }
    std::string recoverWithPublicKey(const foundation::Data& cipher) {
        return opensslBlocks(cipher, "-verifyrecover -pubin -inkey " + (dir_->path() / "pub.pem").string());
    }
    // Base64 of the openssl tool's block-wise output for `plain`, cut into pieces of `piece` bytes.
    std::string opensslEncrypt(const std::string& plain, const std::string& args, std::size_t piece) {
        const fs::path& d = dir_->path();
        foundation::Data all;
        // Each piece becomes one 128-byte block. The raw blocks are joined and then Base64-encoded
        // once, the same layout the helper's output has.
        for (std::size_t at = 0; at < plain.size(); at += piece) {
            writeAll(d / "piece", plain.substr(at, piece));
            EXPECT_EQ(sh("openssl pkeyutl " + args + " -in " + (d / "piece").string() + " -out " + (d / "out").string()), 0);
            std::string out = readAll(d / "out");
            all.insert(all.end(), out.begin(), out.end());
        }
        return security::base64::encode(all);
    }

    // A missing or undecodable value becomes empty data, so the following comparison fails instead
    // of dereferencing nothing.
    static foundation::Data decode(const std::optional<std::string>& base64) {
        EXPECT_TRUE(base64);
        return security::base64::decode(base64.value_or("")).value_or(foundation::Data{});
    }

    CRSA& rsa() { return CRSA::shareInstance(); }
    std::unique_ptr<test::TempDir> dir_;
    int bundles_ = 0;
};

TEST_F(RsaTest, BlocksOfUtf8BytesDecryptWithTheOpensslTool) {
    // 98 ASCII bytes, plus 6 UTF-8 bytes for the two CJK characters, plus 14 for the tail make
    // 118, one more than a block holds.
    const std::string text = std::string(98, 'a') + "中文 and more text";  // 118 bytes: two blocks
    ASSERT_EQ(text.size(), 118u);

    auto publicOut = rsa().encryptByRsaWithCutData(text, CRSA::kPublicKey);
    ASSERT_TRUE(publicOut);
    // Two blocks are 256 bytes, and Base64 gives ceil(256 / 3) × 4 = 344 characters.
    EXPECT_EQ(publicOut->size(), 344u);
    EXPECT_EQ(decryptWithPrivateKey(decode(publicOut)), text);

    auto privateOut = rsa().encryptByRsaWithCutData(text, CRSA::kPrivateKey);
    // verifyrecover undoes a private-key operation with the public key.
    EXPECT_EQ(recoverWithPublicKey(decode(privateOut)), text);
}

TEST_F(RsaTest, DecryptsWhatTheOpensslToolEncrypts) {
    // 204 bytes with a newline, which is two 117-byte pieces. The expected results lack the
    // newline, so the helper is expected to drop line breaks.
    const std::string text = std::string(200, 'x') + "\nend";
    const std::string forPrivate =
        opensslEncrypt(text, "-encrypt -pubin -inkey " + (dir_->path() / "pub.pem").string(), 117);
    EXPECT_EQ(rsa().decryptByRsaWithCutData(forPrivate, CRSA::kPrivateKey), std::string(200, 'x') + "end");

    // The tool signs at most 64 bytes without a digest.
    const std::string forPublic = opensslEncrypt(text, "-sign -inkey " + (dir_->path() / "priv.pem").string(), 64);
    // 204 bytes in 64-byte pieces give four signed blocks: 64, 64, 64 and 12 bytes.
    EXPECT_EQ(rsa().decryptByRsaWithCutData(forPublic, CRSA::kPublicKey), std::string(200, 'x') + "end");
}

TEST_F(RsaTest, PercentEscapedTextRoundTrips) {
    const std::string text = "a b&c=d/中" + std::string(150, 'z');
    // Only the space and the three UTF-8 bytes of 中 are escaped, while &, = and / stay. That gives
    // 19 + 150 = 169 characters.
    const std::string escaped = "a%20b&c=d/%E4%B8%AD" + std::string(150, 'z');
    auto cipher = rsa().encryptByRsaWith(text, CRSA::kPublicKey);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(decode(cipher).size(), 256u);  // 169 escaped characters: two blocks
    EXPECT_EQ(decryptWithPrivateKey(decode(cipher)), escaped);
    EXPECT_EQ(rsa().decryptByRsaWith(*cipher, CRSA::kPrivateKey), escaped);  // not unescaped

    auto signedText = rsa().encryptByRsaWith(text, CRSA::kPrivateKey);
    ASSERT_TRUE(signedText);
    EXPECT_EQ(rsa().decryptByRsaWith(*signedText, CRSA::kPublicKey), escaped);
}

TEST_F(RsaTest, SingleBlocks) {
    auto block = rsa().encryptByRsa("hello", CRSA::kPrivateKey);
    ASSERT_TRUE(block);
    auto plain = rsa().decryptByRsa(decode(block), CRSA::kPublicKey);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), "hello");

    EXPECT_TRUE(rsa().encryptByRsaToData(std::string(117, 'a'), CRSA::kPublicKey));
    // 118 bytes exceed the 117-byte limit, and the request is refused rather than cut.
    EXPECT_EQ(rsa().encryptByRsaToData(std::string(118, 'a'), CRSA::kPublicKey), std::nullopt);
    // A plain text starting with a zero byte is refused on decryption.
    auto zeroFirst = rsa().encryptByRsaToData(std::string("\0abc", 4), CRSA::kPublicKey);
    ASSERT_TRUE(zeroFirst);
    EXPECT_EQ(rsa().decryptByRsa(*zeroFirst, CRSA::kPrivateKey), std::nullopt);

    // The block size needs a loaded key. The expected values are 128 − 11 for the first two type
    // values and the full modulus for the third.
    ASSERT_TRUE(rsa().importRSAKeyWithType(CRSA::kPublicKey));
    EXPECT_EQ(rsa().getBlockSizeWithRSA_PADDING_TYPE(1), 117);
    EXPECT_EQ(rsa().getBlockSizeWithRSA_PADDING_TYPE(2), 117);
    EXPECT_EQ(rsa().getBlockSizeWithRSA_PADDING_TYPE(3), 128);
}

TEST_F(RsaTest, FailuresGiveNothingOrTheEmptyText) {
    auto cipher = rsa().encryptByRsaWithCutData("secret", CRSA::kPublicKey);
    ASSERT_TRUE(cipher);
    // A good block followed by an all-zero block, which never has valid padding.
    foundation::Data bytes = decode(cipher);
    bytes.resize(bytes.size() + 128, 0);
    const std::string goodThenBad = security::base64::encode(bytes);
    EXPECT_EQ(rsa().decryptByRsaWithCutData(goodThenBad, CRSA::kPrivateKey), "");  // stops at the bad block
    EXPECT_EQ(rsa().decryptByRsaWith(goodThenBad, CRSA::kPrivateKey), "secret");   // skips the bad block
    // Public-key ciphertext decrypted with the public key fails, and the result is the empty text.
    EXPECT_EQ(rsa().decryptByRsaWithCutData(*cipher, CRSA::kPublicKey), "");  // wrong key
    EXPECT_EQ(rsa().encryptByRsaWithCutData("", CRSA::kPublicKey), std::nullopt);
    EXPECT_EQ(rsa().encryptByRsaWith("", CRSA::kPublicKey), std::nullopt);
    // An unsupported type value fails and leaves no key object.
    EXPECT_FALSE(rsa().importRSAKeyWithType(2));
    EXPECT_EQ(rsa().rsa(), nullptr);

    // A wrong password leaves the private key unloaded; the public key still loads.
    useKeys(pemBody(dir_->path() / "pub.pem"), readAll(dir_->path() / "enciphered.txt"), "wrongpasswd");
    // A wrong password gives no result at all, unlike the empty text from a block that fails.
    EXPECT_FALSE(rsa().importRSAKeyWithType(CRSA::kPrivateKey));
    EXPECT_EQ(rsa().decryptByRsaWithCutData(*cipher, CRSA::kPrivateKey), std::nullopt);
    EXPECT_TRUE(rsa().importRSAKeyWithType(CRSA::kPublicKey));

    // With every entry empty, nothing loads, every call gives no result and the block size falls
    // to 0.
    useKeys("", "", "");
    EXPECT_FALSE(rsa().importRSAKeyWithType(CRSA::kPublicKey));
    EXPECT_EQ(rsa().encryptByRsaWith("text", CRSA::kPublicKey), std::nullopt);
    EXPECT_EQ(rsa().encryptByRsaWithCutData("text", CRSA::kPublicKey), std::nullopt);
    EXPECT_EQ(rsa().decryptByRsaWith("AAAA", CRSA::kPublicKey), std::nullopt);
    EXPECT_EQ(rsa().getBlockSizeWithRSA_PADDING_TYPE(1), 0);
}

TEST_F(RsaTest, OnlyThePublicKeyIsWrittenToAFile) {
    const std::string body = pemBody(dir_->path() / "pub.pem");
    // The written file must parse as a public key and carry the same Base64 body.
    rsa().writePukWithKey(body);
    fs::path written = foundation::sandbox::documents() / "public_key.pem";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(sh("openssl pkey -pubin -in " + written.string() + " -noout"), 0);
    EXPECT_EQ(pemBody(written), body);

    rsa().writePrkWithKey(pemBody(dir_->path() / "priv.pem"));
    EXPECT_FALSE(fs::exists(foundation::sandbox::documents() / "private_key.pem"));
}

TEST_F(RsaTest, LogsBlockSizesButNeverThePlainText) {
    const fs::path logs = dir_->path() / "log";
    // The global level is restored afterwards so that info logging does not carry over into later
    // tests.
    const int savedLevel = sys::xlog::level();
    sys::xlog::setLevel(sys::xlog::kInfo);
    ASSERT_TRUE(sys::xlog::appenderOpen(logs.string(), "RSA"));
    const std::string secret = "Sup3rSecretPlainText";
    auto cipher = rsa().encryptByRsaWithCutData(secret, CRSA::kPublicKey);
    EXPECT_EQ(rsa().decryptByRsaWithCutData(cipher.value_or(""), CRSA::kPrivateKey), secret);
    // Flushing and closing before the files are read makes sure buffered entries reach the log
    // directory.
    sys::xlog::flush();
    sys::xlog::appenderClose();
    sys::xlog::setLevel(savedLevel);

    std::string all;
    for (const auto& entry : fs::directory_iterator(logs)) all += readAll(entry.path());
    EXPECT_NE(all.find("128 bytes out"), std::string::npos);
    EXPECT_EQ(all.find(secret), std::string::npos);
    EXPECT_EQ(all.find(kPassword), std::string::npos);
}

TEST_F(RsaTest, BuiltInKeysOfTheBundleMatch) {
    // Loads the keys shipped in the source tree's resources instead of the generated pair.
    foundation::bundle::setMainBundlePath(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
    foundation::SharedInstances::resetAll();
    ASSERT_TRUE(rsa().importRSAKeyWithType(CRSA::kPublicKey));
    EXPECT_EQ(rsa().rsa()->modulusSize(), 128u);
    ASSERT_TRUE(rsa().importRSAKeyWithType(CRSA::kPrivateKey));
    auto cipher = rsa().encryptByRsaWithCutData("built-in", CRSA::kPublicKey);
    ASSERT_TRUE(cipher);
    // The round trip shows that the shipped public and private keys form one pair.
    EXPECT_EQ(rsa().decryptByRsaWithCutData(*cipher, CRSA::kPrivateKey), "built-in");
}

TEST(RsaText, KeyLinesAndDisplayWidth) {
    CRSA rsa;
    // Full 64-character chunks each end with a newline, so 128 characters give two terminated
    // lines. A remainder is kept without one: 130 characters end in kk, and 63 characters stay
    // unchanged.
    EXPECT_EQ(rsa.formattKeyStr(std::string(63, 'k')), std::string(63, 'k'));
    EXPECT_EQ(rsa.formattKeyStr(std::string(128, 'k')), std::string(64, 'k') + "\n" + std::string(64, 'k') + "\n");
    EXPECT_EQ(rsa.formattKeyStr(std::string(130, 'k')),
              std::string(64, 'k') + "\n" + std::string(64, 'k') + "\n" + "kk");
    EXPECT_EQ(rsa.formattKeyStr(std::nullopt), "");

    // The expected values fit counting each ASCII character as half and any other character as
    // one, rounded up. abc is 1.5, which gives 2, and 中文a is 2.5, which gives 3.
    EXPECT_EQ(rsa.convertToByte(""), 0);
    EXPECT_EQ(rsa.convertToByte("ab"), 1);
    EXPECT_EQ(rsa.convertToByte("abc"), 2);
    EXPECT_EQ(rsa.convertToByte("中"), 1);
    EXPECT_EQ(rsa.convertToByte("中文a"), 3);
    EXPECT_EQ(rsa.convertToByte("\xE4\xB8\x80"), 1);  // U+4E00: one byte of it is zero
}

}  // namespace
