#include <filesystem>
#include <fstream>

#include "platform/foundation/Files.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZRuntime.h"
#include "veskit/filemanager/CipherUtil/NSDatacipher.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/filemanager/CipherUtil/QZCryptUtil.h"
#include "veskit/filemanager/LockFile.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Data;
using foundation::Value;
using Box = NSMutableDictionaryqzwriteto;

Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

class CipherContainerTest : public VeskitTest {
protected:
    fs::path file(const std::string& name) { return root() / name; }

    // A container file with the given plaintext "data" (enciphered here by the
    // framework's AES layer), type and version.
    void writeContainer(const fs::path& path, const std::string& plain, const std::string& type,
                        std::optional<int> ver = 1) {
        auto cipher = NSDatacipher::EncryptWithKey(Box::containerKey(), bytes(plain));
        ASSERT_TRUE(cipher);
        Value root = Value::dict({{"data", Value(*cipher)}, {"type", type}});
        if (ver) root.set("ver", *ver);
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, *root.toXmlPlist()));
    }
};

TEST_F(CipherContainerTest, PadsEveryPayloadToWholeBlocks) {
    const struct {
        std::string payload;
        std::string padding;
    } cases[] = {
        {"YES", std::string(13, '\x0d')},
        {"NO", std::string(14, '\x0e')},
        {std::string(15, 'a'), std::string(1, '\x01')},
        {"a", std::string(15, '\x0f')},
        {"", std::string(16, '0')},
        {std::string(16, 'b'), std::string(16, '0')},
        {std::string(32, 'c'), std::string(16, '0')},
    };
    for (const auto& c : cases) {
        Value container = Box::dictionaryDataWithObject(Value(c.payload));
        EXPECT_EQ(container["data"], Value(bytes(c.payload + c.padding))) << c.payload.size();
        EXPECT_EQ(container["type"], Value("NSString"));
        EXPECT_EQ(container["ver"], Value(1));
        const Value ciphered = Box::cipherData(container);
        const Data* cipher = ciphered["data"].asData();
        ASSERT_NE(cipher, nullptr);
        EXPECT_EQ(cipher->size(), c.payload.size() + c.padding.size());

        ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("s"), c.payload));
        EXPECT_EQ(NSStringqzwriteto::stringWithContentOfFile(file("s")), Value(c.payload));
    }
}

TEST_F(CipherContainerTest, OutsideReaderDeciphersWhatTheFrameworkWrites) {
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("string.json"), "policy \xc3\xa9t\xc3\xa9"));
    Value dict = Value::dict({{"pkg", "com.a"}, {"list", Value::array({1, 2})}});
    ASSERT_TRUE(Box::writeToFileWithDictionary(file("dict.json"), Box::dictionaryDataWithObject(dict)));

    EXPECT_EQ(peer::readFile(file("string.json")).rfind("<?xml", 0), 0u) << "written as an XML plist";
    auto text = peer::readWithPlistutil(file("string.json"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, "NSString");
    EXPECT_NE(text->xml.find("<key>ver</key>\n\t<integer>1</integer>"), std::string::npos) << text->xml;
    EXPECT_EQ(text->plain, std::string("policy \xc3\xa9t\xc3\xa9") + std::string(4, '\x04'));  // 12 bytes

    auto object = peer::readWithPlistutil(file("dict.json"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->type, "NSDictionary");
    ASSERT_GE(object->plain.size(), 16u);
    std::string json = object->plain.substr(0, object->plain.size() - static_cast<unsigned char>(object->plain.back()));
    EXPECT_NE(json.find('\n'), std::string::npos) << "pretty-printed";
    EXPECT_EQ(Value::fromJson(json), dict);
}

TEST_F(CipherContainerTest, ReadsWhatAnOutsideWriterMakes) {
    std::string payload = R"({"timeStamp":7})";  // 15 bytes, one padding byte
    std::string cipher = peer::opensslEncrypt(payload + "\x01");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>data</key><data>" + peer::base64Encode(cipher) + "</data>"
                      "<key>type</key><string>NSDictionary</string><key>ver</key><integer>1</integer></dict></plist>";
    std::ofstream(file("peer.plist")) << xml;
    auto [status, out] = peer::run("plistutil -i '" + file("peer.plist").string() + "' -o '" + file("peer.bin").string() + "'");
    ASSERT_EQ(status, 0) << out;  // the same container as a binary plist

    EXPECT_EQ(Box::objectWithContentOfPath(file("peer.plist")), Value::dict({{"timeStamp", 7}}));
    EXPECT_EQ(Box::objectWithContentOfPath(file("peer.bin")), Value::dict({{"timeStamp", 7}}));
}

TEST_F(CipherContainerTest, PaddingByteDecidesThePayload) {
    const struct {
        std::string plain;
        std::string type;
        std::optional<int> ver;
        Value expected;
    } cases[] = {
        {"abc" + std::string(13, '\x0d'), "NSString", 2, Value("abc")},
        {"abc" + std::string(13, '\x0d'), "NSString", std::nullopt, Value("abc")},
        {std::string(16, 'x') + std::string(16, '0'), "NSString", 1, Value(std::string(16, 'x'))},
        {std::string(15, 'x') + '\x00', "NSString", 1, Value("")},
        {std::string(15, 'x') + '\x10', "NSString", 1, Value("")},
        {std::string(15, 'x') + '\x2f', "NSString", 1, Value("")},
        {std::string(15, 'x') + '\x31', "NSString", 1, Value("")},
        {std::string(15, 'x') + '\xff', "NSString", 1, Value("")},
        {"", "NSString", 1, Value("")},                      // no data at all
        {"{}" + std::string(13, 'x') + '\xff', "NSDictionary", 1, Value()},
        {"{}" + std::string(14, '\x0e'), "NSDictionary", 1, Value(Value::Dictionary{})},
        {"abc" + std::string(13, '\x0d'), "NSData", 1, Value()},
        {std::string("\xff\xfe") + std::string(14, '\x0e'), "NSString", 1, Value()},  // not UTF-8
    };
    for (const auto& c : cases) {
        writeContainer(file("c"), c.plain, c.type, c.ver);
        EXPECT_EQ(Box::objectWithContentOfPath(file("c")), c.expected) << c.type << " " << c.plain.size();
    }
}

TEST_F(CipherContainerTest, BadFilesReadAsNothingAndStayIntact) {
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("good"), "keep me"));
    std::string good = peer::readFile(file("good"));
    // A NUL in a key or text of the container itself, XML and binary.
    auto withNul = [](std::string text, const std::string& at) { return text.replace(text.find(at) + 2, 1, 1, '\0'); };
    std::string goodBinary = *Value::fromPlist(good)->toBinaryPlist();
    const std::string cases[] = {
        good.substr(0, good.size() / 2),                     // truncated
        "plain words, no property list",                     // foreign text
        std::string("bplist00\x01\x02\xff", 11),             // broken binary plist
        *Value::array({"a"}).toXmlPlist(),                   // a plist that is no dictionary
        *Value::dict({{"data", "text"}, {"type", "NSString"}}).toXmlPlist(),  // "data" not data
        *Value::dict({{"type", "NSString"}}).toXmlPlist(),   // no "data"
        withNul(good, "type</key>"),                         // a key "ty\0e"
        withNul(good, "NSString<"),                          // a text "NS\0tring"
        withNul(goodBinary, "type"),
        withNul(goodBinary, "NSString"),
    };
    for (const auto& bad : cases) {
        std::ofstream(file("bad"), std::ios::binary | std::ios::trunc) << bad;
        EXPECT_TRUE(Box::objectWithContentOfPath(file("bad")).isNothing()) << bad;
        EXPECT_EQ(peer::readFile(file("bad")), bad);
    }
    EXPECT_TRUE(Box::objectWithContentOfPath(file("missing")).isNothing());
    EXPECT_NE(logText().find("not a property-list dictionary"), std::string::npos);
    EXPECT_NE(logText().find("not in container form"), std::string::npos);
    EXPECT_EQ(NSStringqzwriteto::stringWithContentOfFile(file("good")), Value("keep me"));
}

TEST_F(CipherContainerTest, PlainDictionaryIsWrittenUnchangedUnderTheLock) {
    Value plain = Value::dict({{"count", "3"}});
    ASSERT_TRUE(Box::writeToFileWithDictionary(file("plain.plist"), plain));
    EXPECT_EQ(Value::fromPlist(peer::readFile(file("plain.plist"))), plain);
    EXPECT_TRUE(Box::objectWithContentOfPath(file("plain.plist")).isNothing());
    EXPECT_FALSE(fs::exists(file("plain.plist.lock")));
    EXPECT_TRUE(heldLockList().empty());

    EXPECT_TRUE(Box::dictionaryDataWithObject(Value::array({1})).isNothing());
    EXPECT_TRUE(Box::dictionaryDataWithObject(Value(5)).isNothing());
    EXPECT_FALSE(Box::writeToFileWithDictionary(file("nothing"), Box::dictionaryDataWithObject(Value(5))));
    EXPECT_FALSE(fs::exists(file("nothing")));
    EXPECT_FALSE(fs::exists(file("nothing.lock")));
}

TEST_F(CipherContainerTest, StringReaderGivesAStoredDictionary) {
    Value dict = Value::dict({{"a", 1}});
    ASSERT_TRUE(Box::writeToURLWithDictionary(file("d"), Box::dictionaryDataWithObject(dict)));
    EXPECT_EQ(NSStringqzwriteto::stringWithContentOfURL(file("d")), dict);
    EXPECT_EQ(Box::objectWithContentOfURL(file("d")), dict);
}

TEST_F(CipherContainerTest, TimestampedWriteRefusesOlderStamps) {
    // Over a stored "YES" (no stamp) the write goes through and stores its stamp.
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("flag"), "YES"));
    EXPECT_TRUE(NSStringqzwriteto::writeToFile(file("flag"), "NO", 50));
    EXPECT_EQ(Value::fromPlist(peer::readFile(file("flag")))->operator[]("timeStamp"), Value(50));
    const struct {
        std::int64_t stamp;
        bool written;
    } steps[] = {{50, false}, {49, false}, {51, true}, {51, false}, {100, true}};
    std::string expected = "NO";
    for (const auto& step : steps) {
        std::string text = "value " + std::to_string(step.stamp);
        EXPECT_EQ(NSStringqzwriteto::writeToURL(file("flag"), text, step.stamp), step.written) << step.stamp;
        if (step.written) expected = text;
        EXPECT_EQ(Box::objectWithContentOfPath(file("flag")), Value(expected));
    }

    // A stored JSON object with its own "timeStamp" member guards as well.
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("json"), R"({"timeStamp":100})"));
    EXPECT_FALSE(NSStringqzwriteto::writeToFile(file("json"), "x", 100));
    EXPECT_FALSE(NSStringqzwriteto::writeToFile(file("json"), "x", 99));
    EXPECT_TRUE(NSStringqzwriteto::writeToFile(file("json"), "x", 101));
    EXPECT_FALSE(fs::exists(file("json.lock")));
}

TEST_F(CipherContainerTest, FailedTemporaryWriteLeavesTheTargetUntouched) {
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("target"), "old"));
    std::string before = peer::readFile(file("target"));
    // The temporary name is the target, "_" and the clock's seconds with six
    // decimals; a folder of that name makes the temporary write fail.
    fs::path blocker = root() / "target_1767225600.000000";
    fs::create_directories(blocker / "inside");

    EXPECT_FALSE(Box::writeToFileDictionary(file("target"), Box::dictionaryDataWithObject(Value("new"))));
    EXPECT_FALSE(NSStringqzwriteto::writeToFile(file("target"), "new", 5));
    EXPECT_EQ(peer::readFile(file("target")), before);
    EXPECT_TRUE(fs::exists(blocker / "inside"));

    // A rename that fails (the target is a folder) removes the temporary file.
    fs::create_directories(root() / "dir" / "target" / "x");
    EXPECT_FALSE(Box::writeToFileDictionary(root() / "dir" / "target", Box::dictionaryDataWithObject(Value("new"))));
    EXPECT_EQ(foundation::files::listDirectory(root() / "dir"), std::vector<std::string>{"target"});
}

TEST_F(CipherContainerTest, UpgradeWrapsPlainFiles) {
    ASSERT_TRUE(foundation::files::writeFileAtomic(file("record.plist"), *Value::dict({{"k", "v"}}).toXmlPlist()));
    ASSERT_TRUE(foundation::files::writeFileAtomic(file("text"), "plain text"));
    EXPECT_TRUE(Box::upgrade021(file("record.plist")));
    EXPECT_TRUE(Box::upgrade021(file("text")));
    EXPECT_FALSE(Box::upgrade021(file("missing")));
    EXPECT_EQ(Box::objectWithContentOfPath(file("record.plist")), Value::dict({{"k", "v"}}));
    EXPECT_EQ(Box::objectWithContentOfPath(file("text")), Value("plain text"));
}

TEST_F(CipherContainerTest, EngineIsNotifiedOfTheWritesThatNotify) {
    std::vector<std::string> notified;
    QZRuntime::registerClassOperation("ObjcFileEnDecrypt", "fileDecrypt:", [&notified](const Value& path) {
        notified.push_back(path.stringValue());
        return Value();
    });
    Value container = Box::dictionaryDataWithObject(Value("x"));
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("a"), "x"));
    ASSERT_TRUE(NSStringqzwriteto::writeToURL(file("b"), "x"));
    ASSERT_TRUE(Box::writeToURLDictionary(file("c"), container));
    ASSERT_TRUE(Box::writeToFileWithDictionary(file("quiet1"), container));
    ASSERT_TRUE(Box::writeToFileDictionary(file("quiet2"), container));
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(file("quiet3"), "x", 1));
    EXPECT_EQ(notified, (std::vector<std::string>{file("a").string(), file("b").string(), file("c").string()}));
}

TEST_F(CipherContainerTest, StreamedModeIsOneCbcStream) {
    std::string plain;
    for (int i = 0; i < 1000; ++i) plain.push_back(static_cast<char>(i * 7));
    std::ofstream(file("in"), std::ios::binary) << plain;
    auto& crypt = QZCryptUtil::shared();
    std::string key = Box::containerKey();

    EXPECT_FALSE(crypt.encrypt(file("in"), file("enc"), key));
    std::string cipher = peer::readFile(file("enc"));
    EXPECT_EQ(cipher.size(), 1008u);
    EXPECT_EQ(peer::opensslDecrypt(cipher), plain + std::string(8, '\0'));

    EXPECT_FALSE(crypt.decrypt(file("enc"), file("dec"), key));
    EXPECT_EQ(peer::readFile(file("dec")), plain + std::string(8, '\0'));

    auto missing = crypt.encrypt(file("missing"), file("out"), key);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->domain, "NSPOSIXErrorDomain");
    auto noDest = crypt.encrypt(file("in"), root() / "no" / "such" / "dir", key);
    ASSERT_TRUE(noDest);
    EXPECT_EQ(noDest->domain, "Create dest file failed.");
    EXPECT_EQ(noDest->code, -1);
    auto uneven = crypt.decrypt(file("in"), file("dec2"), key);  // 1000 bytes: the last chunk fails
    ASSERT_TRUE(uneven);
    EXPECT_EQ(uneven->domain, "crypt failed.");
    EXPECT_EQ(uneven->code, 0);
}

TEST_F(CipherContainerTest, AesLayerRefusesWhatItCannotDo) {
    QZCryptUtil::IV iv{};
    auto& crypt = QZCryptUtil::shared();
    EXPECT_FALSE(crypt.AES128EncryptWithKey("short", iv, bytes("abc")));
    EXPECT_FALSE(crypt.AES128DecryptWithKey(std::string(16, 'k'), iv, bytes("fifteen bytes!!")));
    auto padded = crypt.AES128EncryptWithKey(std::string(16, 'k'), iv, bytes("abc"));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->size(), 16u);
    EXPECT_TRUE(std::equal(iv.begin(), iv.end(), padded->begin())) << "the IV moves to the last block";
}

}  // namespace
}  // namespace veskit::test
