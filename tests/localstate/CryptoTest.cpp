// The crypto helpers against the openssl command-line tool, their edge cases
// and their handling of bad input.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/security/Crypto.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/encrypt/QZMd5Tool.h"
#include "utility/encrypt/XrEncrypt.h"
#include "utility/settings/QZKeySettings.h"

namespace {

namespace fs = std::filesystem;
using security::Bytes;

// Gives the hex of the UTF-8 bytes. It is used for the tool's -K and -iv arguments and to compare
// digests with hex results.
std::string hexOf(std::string_view text) { return security::hexEncode(security::asBytes(text)); }

class CryptoTest : public test::LumenhallTest {
protected:
    // Runs `openssl <args>` (words split at spaces) with `input` on its standard
    // input and returns what it writes to its standard output.
    std::string openssl(const std::string& args, std::string_view input) {
        // Each call overwrites the same two files under root(), so calls must run one after
        // another.
        fs::path in = root() / "openssl-in", out = root() / "openssl-out";
        EXPECT_TRUE(foundation::files::writeFileAtomic(in, input));
        std::vector<std::string> words = {"openssl"};
        std::istringstream split(args);
        // The arguments are split at whitespace with no quoting, so no single argument may contain
        // a space.
        for (std::string word; split >> word;) words.push_back(word);
        // EXPECT lets the call go on, so on failure it returns whatever the output file holds.
        EXPECT_TRUE(test::runProgram(words, in, out)) << "openssl " << args;
        return test::readFileBytes(out);
    }

    // The built-in keys as the openssl tool wants them.
    std::string aesKeyHex() { return hexOf(QZKeySettings::text("AESKey")); }
    std::string aesIvHex() { return hexOf(QZKeySettings::text("AESIV")); }
    std::string tripleDesKeyHex() { return hexOf(QZKeySettings::text("TripleDESKey")); }
    std::string tripleDesIvHex() { return hexOf(QZKeySettings::text("TripleDESIV")); }
    // The DES IV is stored in the settings as hex already, so it is passed through without
    // conversion.
    std::string desIvHex() { return QZKeySettings::text("DESIVHex"); }

    // A bundle like the real one but with its key settings replaced.
    void useBundleWithKeys(const foundation::Value& keys) {
        fs::path bundle = root() / "bundle";
        fs::create_directories(bundle);
        fs::copy_file(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall/resources/Info.plist", bundle / "Info.plist");
        ASSERT_TRUE(foundation::files::writeFileAtomic(bundle / "Keys.plist", *keys.toXmlPlist()));
        foundation::bundle::setMainBundlePath(bundle);
        // The shared instances are reset after the bundle path changes, so the next crypto call
        // loads the new Keys.plist.
        foundation::SharedInstances::resetAll();
    }
};

// The lengths sit around the 8-byte DES block and the 16-byte AES block, and two texts hold
// multibyte UTF-8.
const std::string kTexts[] = {
    "",
    "a",
    "1234567",           // 7 bytes
    "12345678",          // 8 bytes: a whole DES block
    "0123456789abcdef",  // 16 bytes: a whole AES block
    "用户名:zhang.san@例子.cn",
    std::string(1000, 'x') + "尾",
};

TEST_F(CryptoTest, AgreesWithTheOpensslTool) {
    const std::string desKey = "k3y!";  // shorter than 8 bytes: zero-filled
    // The key's hex is padded with zeros to 16 digits. For "k3y!" that is 8 digits of key and 8
    // zeros, which makes the 8-byte key the tool needs.
    const std::string desKeyHex = hexOf(desKey) + std::string(16 - 2 * desKey.size(), '0');
    const std::string legacy = " -provider legacy -provider default";  // where the tool keeps single DES
    // This list leaves out the 1-, 7- and 16-byte texts of kTexts.
    const std::string toolTexts[] = {"", "12345678", "用户名:zhang.san@例子.cn", std::string(1000, 'x') + "尾"};
    for (const std::string& text : toolTexts) {
        SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
        // AES128Encrypt first fills the text with zeros to a whole 16-byte block, always adding at
        // least one byte. The tool then adds its own PKCS #7 block. For 16 bytes of text that
        // gives 16 zeros and then a 16-byte pad block.
        std::string zeroFilled = text + std::string(16 - text.size() % 16, '\0');
        std::string aes = openssl("enc -aes-128-cbc -K " + aesKeyHex() + " -iv " + aesIvHex(), zeroFilled);
        // The tool's default PKCS #7 padding is what doEncryptStr is compared with. ECB takes no
        // IV.
        std::string tripleCbc = openssl("enc -des-ede3-cbc -K " + tripleDesKeyHex() + " -iv " + tripleDesIvHex(), text);
        std::string tripleEcb = openssl("enc -des-ede3 -K " + tripleDesKeyHex(), text);
        // Single DES encryption is compared with CBC output, and decryption with ECB output.
        std::string desCbc = openssl("enc -des-cbc" + legacy + " -K " + desKeyHex + " -iv " + desIvHex(), text);
        std::string desEcb = openssl("enc -des-ecb" + legacy + " -K " + desKeyHex, text);
        std::string md5 = openssl("dgst -md5 -binary", text);
        std::string sha1 = openssl("dgst -sha1 -binary", text);
        // The HMAC is checked on the primitive itself, with the DES key text as the HMAC key.
        std::string hmac = openssl("dgst -sha1 -binary -hmac " + desKey, text);
        // -A writes the Base64 as one line with no newline, so encodeBase64 is compared with it
        // directly.
        std::string base64 = openssl("base64 -A", text);
        // Turns the tool's raw bytes into Base64 so they can be compared with the wrappers' text
        // results.
        auto b64 = [](const std::string& raw) { return security::base64Encode(security::asBytes(raw)); };

        EXPECT_EQ(NSStringEncrypto::AES128Encrypt(text), b64(aes));
        EXPECT_EQ(NSStringEncrypto::AES128Decrypt(b64(aes)), text);
        EXPECT_EQ(XrEncrypt::doEncryptStr(text), b64(tripleCbc));
        EXPECT_EQ(XrEncrypt::doEncryptHex(text), hexOf(tripleEcb));
        EXPECT_EQ(XrEncrypt::doDecEncryptStr(b64(tripleEcb)), text);
        EXPECT_EQ(NSStringEncrypto::encryptUseDES(text, desKey), b64(desCbc));
        EXPECT_EQ(NSStringEncrypto::decryptUseDES(b64(desEcb), desKey), text);
        EXPECT_EQ(NSStringEncrypto::md5(text), hexOf(md5));
        EXPECT_EQ(NSStringEncrypto::md5_base64(text), b64(md5));
        EXPECT_EQ(QZMd5Tool::getMD5WithData(text), hexOf(md5));
        EXPECT_EQ(NSStringEncrypto::sha1(text), hexOf(sha1));  // all UTF-8 bytes, non-ASCII included
        EXPECT_EQ(NSStringEncrypto::sha1_base64(text), b64(sha1));
        EXPECT_EQ(security::hexEncode(security::hmacSha1(security::asBytes(desKey), security::asBytes(text))), hexOf(hmac));
        EXPECT_EQ(NSStringEncrypto::encodeBase64(text), base64);
        EXPECT_EQ(NSStringEncrypto::decodeBase64String(base64), text);
    }
}

TEST_F(CryptoTest, AesWrappingLengthsAndRoundTrip) {
    const struct {
        std::size_t bytes;
        std::size_t base64Length;
    } cases[] = {{0, 44}, {1, 44}, {15, 44}, {16, 64}, {31, 64}, {32, 88}};
    for (const auto& c : cases) {
        std::string text(c.bytes, 'q');
        auto wrapped = NSStringEncrypto::AES128Encrypt(text);
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(wrapped->size(), c.base64Length) << c.bytes << " bytes";
        EXPECT_EQ(NSStringEncrypto::AES128Decrypt(*wrapped), text);
    }
    // U+0000 inside the wrapped text goes with the fill.
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(*NSStringEncrypto::AES128Encrypt(std::string("a\0b", 3))), "ab");
}

TEST_F(CryptoTest, TripleDesLengthsAndHexRoundTrip) {
    // 8 bytes gain a whole pad block and become 16 cipher bytes, which is 24 Base64 characters. 7
    // bytes gain one pad byte and become 8 cipher bytes, which is 12 characters.
    EXPECT_EQ(XrEncrypt::doEncryptStr("12345678").size(), 24u);  // 16 cipher bytes
    EXPECT_EQ(XrEncrypt::doEncryptStr("1234567").size(), 12u);   // 8 cipher bytes
    // Every text, including the empty one, must survive the hex round trip.
    for (const std::string& text : kTexts) EXPECT_EQ(XrEncrypt::doDecEncryptHex(XrEncrypt::doEncryptHex(text)), text);
    // A trailing odd digit is ignored.
    EXPECT_EQ(XrEncrypt::doDecEncryptHex(XrEncrypt::doEncryptHex("odd") + "7"), "odd");
}

TEST_F(CryptoTest, DigestsFollowTheirByteRules) {
    // md5 stops at the first zero byte, while sha1 digests every byte.
    EXPECT_EQ(NSStringEncrypto::md5(std::string("ab\0cd", 5)), NSStringEncrypto::md5("ab"));  // up to the first zero
    EXPECT_NE(NSStringEncrypto::sha1(std::string("ab\0cd", 5)), NSStringEncrypto::sha1("ab"));
    // A 16-byte digest makes 24 Base64 characters and a 20-byte digest makes 28.
    EXPECT_EQ(NSStringEncrypto::md5_base64("x").size(), 24u);
    EXPECT_EQ(NSStringEncrypto::sha1_base64("x").size(), 28u);
}

TEST_F(CryptoTest, FileMd5) {
    fs::path empty = root() / "empty.bin", big = root() / "big.bin";
    ASSERT_TRUE(foundation::files::writeFileAtomic(empty, ""));
    std::string content;
    // 5000 bytes is 19 whole 256-byte chunks and 136 bytes more, so the last partial chunk is
    // tested too.
    for (int i = 0; i < 5000; ++i) content += static_cast<char>(i * 7);  // not a multiple of the 256-byte chunk
    ASSERT_TRUE(foundation::files::writeFileAtomic(big, content));

    // This is the MD5 of empty input.
    EXPECT_EQ(QZMd5Tool::md5WithFilePath(empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(QZMd5Tool::md5WithFilePath(big), hexOf(openssl("dgst -md5 -binary", content)));
    EXPECT_EQ(QZMd5Tool::md5WithFilePath(root() / "missing.bin"), std::nullopt);
    // A folder gives nothing, just as a missing file does.
    EXPECT_EQ(QZMd5Tool::md5WithFilePath(root()), std::nullopt);  // a folder
}

TEST_F(CryptoTest, DesOutputIsLimitedTo1024Bytes) {
    // 1023 bytes plus one PKCS #7 byte fill exactly 1024. 1024 bytes would need a whole extra
    // block, 1032 bytes, which is over the limit.
    auto longest = NSStringEncrypto::encryptUseDES(std::string(1023, 'd'), "key");
    ASSERT_TRUE(longest);
    EXPECT_EQ(security::base64Decode(*longest)->size(), 1024u);
    EXPECT_EQ(NSStringEncrypto::encryptUseDES(std::string(1024, 'd'), "key"), std::nullopt);
    // Keys longer than 8 bytes use their first 8.
    EXPECT_EQ(NSStringEncrypto::encryptUseDES("text", "12345678-and-more"), NSStringEncrypto::encryptUseDES("text", "12345678"));
}

TEST_F(CryptoTest, Base64OfTextIsUtf8BothWays) {
    // The text is taken as UTF-8 bytes: the two Chinese characters are six bytes and make eight
    // Base64 characters.
    EXPECT_EQ(NSStringEncrypto::encodeBase64("中文"), "5Lit5paH");
    EXPECT_EQ(NSStringEncrypto::encodeBase64("user:pass"), "dXNlcjpwYXNz");
    EXPECT_EQ(NSStringEncrypto::decodeBase64String("5Lit5paH"), "中文");
}

TEST_F(CryptoTest, BadInputGivesTheEmptyResultAndALogLine) {
    test::LogCapture log(root() / "capture");
    // The inputs fail in different ways: a length that is no multiple of four, '=' in the middle,
    // a space, padding alone, a character outside the alphabet and a trailing newline.
    const char* const notBase64[] = {"abc", "ab=c", "a b=", "====", "ab*d", "QUJD\n"};
    for (const char* text : notBase64) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NSStringEncrypto::decodeBase64String(text), std::nullopt);
        EXPECT_EQ(NSStringEncrypto::AES128Decrypt(text), std::nullopt);
        EXPECT_EQ(NSStringEncrypto::decryptUseDES(text, "key"), std::nullopt);
        // This wrapper reports failure as an empty string rather than nothing.
        EXPECT_EQ(XrEncrypt::doDecEncryptStr(text), "");
    }
    // A last block without valid PKCS #7 padding, and a length that is no whole block.
    auto wrapped = *NSStringEncrypto::AES128Encrypt("secret value");
    // 20 bytes are not a whole 16-byte block, and the log line gives that count.
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(security::base64Encode(Bytes(20, 1))), std::nullopt);
    // "secret value" wraps to 44 characters. Removing 4 leaves 40, which is 30 bytes and so no
    // whole block.
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(wrapped.substr(0, wrapped.size() - 4)), std::nullopt);
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(""), std::nullopt);
    EXPECT_EQ(XrEncrypt::doDecEncryptHex("zz11"), "");
    // "0011" is valid hex but only 2 bytes, which is no whole 8-byte block.
    EXPECT_EQ(XrEncrypt::doDecEncryptHex("0011"), "");  // not a whole block
    // Bytes that are not UTF-8 give no text.
    EXPECT_EQ(NSStringEncrypto::decodeBase64String("/w=="), std::nullopt);
    // Decryption works, but the bytes are not UTF-8, so no text comes back.
    EXPECT_EQ(XrEncrypt::doDecEncryptHex(XrEncrypt::doEncryptHex("\xff\xfe")), std::nullopt);

    // Keys of the wrong length are refused by the primitives.
    Bytes data(16, 7);
    // A 15-byte AES key is refused.
    EXPECT_EQ(security::aes128(security::Direction::Encrypt, security::Mode::CBC, security::Padding::PKCS7,
                               Bytes(15, 1), Bytes(16, 1), data),
              std::nullopt);
    // A 16-byte triple-DES key is refused, because 24 bytes are required.
    EXPECT_EQ(security::tripleDes(security::Direction::Encrypt, security::Mode::ECB, security::Padding::PKCS7,
                                  Bytes(16, 1), {}, data),
              std::nullopt);
    // A 7-byte DES IV is refused.
    EXPECT_EQ(security::des(security::Direction::Encrypt, security::Mode::CBC, security::Padding::PKCS7, Bytes(8, 1),
                            Bytes(7, 1), data),
              std::nullopt);

    // The wrappers prefix their lines with "logInfo:" while the primitives log under their own
    // names. Each text is matched exactly.
    std::string lines = log.text();
    EXPECT_NE(lines.find("logInfo:AES128Decrypt: input is not Base64"), std::string::npos);
    EXPECT_NE(lines.find("logInfo:AES128Decrypt: cannot decrypt 20 bytes"), std::string::npos);
    EXPECT_NE(lines.find("logInfo:decodeBase64String: decoded bytes are not UTF-8"), std::string::npos);
    EXPECT_NE(lines.find("logInfo:doDecEncryptHex: input is not hex"), std::string::npos);
    EXPECT_NE(lines.find("aes128: key must be 16 bytes, got 15"), std::string::npos);
    EXPECT_NE(lines.find("tripleDes: key must be 24 bytes, got 16"), std::string::npos);
    EXPECT_NE(lines.find("des: IV must be 8 bytes, got 7"), std::string::npos);
    // Never the data or a key.
    EXPECT_EQ(lines.find("secret value"), std::string::npos);
    // Neither the data nor the built-in key text may appear in the log.
    EXPECT_EQ(lines.find(QZKeySettings::text("AESKey")), std::string::npos);
}

TEST_F(CryptoTest, AesBadPaddingGivesNothing) {
    // A ciphertext whose last block decrypts to a zero byte: no valid PKCS #7 padding.
    const std::string keyText = QZKeySettings::text("AESKey");
    const std::string ivText = QZKeySettings::text("AESIV");
    auto key = security::asBytes(keyText);
    auto iv = security::asBytes(ivText);
    // 32 zero bytes are encrypted with no padding, so decrypting gives a last byte of zero, which
    // is no valid PKCS #7 pad length.
    auto cipher = security::aes128(security::Direction::Encrypt, security::Mode::CBC, security::Padding::None,
                                   Bytes(key.begin(), key.end()), Bytes(iv.begin(), iv.end()), Bytes(32, 0));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(security::base64Encode(*cipher)), std::nullopt);
}

TEST_F(CryptoTest, BrokenKeySettingsFailWithALogLine) {
    // The 13-byte triple-DES key gives the "got 13" line below. With no AES key, every AES call
    // must fail.
    foundation::Value keys = foundation::Value::dict({
        {"TripleDESKey", "too-short-key"},
        {"TripleDESIV", "83920561"},
        {"DESIVHex", "3a915ce722b46f18"},
    });  // no AES key at all
    // The bundle is switched before the log capture starts, so only the failing calls are logged.
    useBundleWithKeys(keys);
    test::LogCapture log(root() / "capture");
    EXPECT_EQ(XrEncrypt::doEncryptStr("text"), "");
    EXPECT_EQ(XrEncrypt::doEncryptHex("text"), "");
    EXPECT_EQ(NSStringEncrypto::AES128Encrypt("text"), std::nullopt);
    // Decryption also fails when the key is missing, even for input that is well-formed Base64.
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt("AAAAAAAAAAAAAAAAAAAAAA=="), std::nullopt);
    std::string lines = log.text();
    EXPECT_NE(lines.find("tripleDes: key must be 24 bytes, got 13"), std::string::npos);
    EXPECT_NE(lines.find("logInfo:doEncryptStr failed"), std::string::npos);
    EXPECT_NE(lines.find("logInfo:AES128Encrypt: the built-in AES key is missing"), std::string::npos);
    // The rejected key text itself is never logged.
    EXPECT_EQ(lines.find("too-short-key"), std::string::npos);
}

}  // namespace
