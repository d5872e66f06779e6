// The scrambled configuration store: merge rules and status codes, and files
// read and written by an XOR scramble of the test's own, with the constant
// taken from the framework's key resource.

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/veskit/VeskitTest.h"
#include "veskit/QZConfigUtil.h"
#include "veskit/QZEncipher.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// The app group the store uses in these tests; SetUp lists it in the profile, and config() builds
// every stored path under its container.
constexpr const char* kGroup = "group.config.test";

// K as an outside reader finds it in the key resource.
int resourceConstant() {
    // The key resource is read as raw text rather than parsed, and the number is taken from the
    // first "<integer>" tag after the key.
    std::string xml = peer::readFile(fs::path(LUMENHALL_SOURCE_DIR) / "veskit" / "resources" / "VeskitKeys.plist");
    std::size_t key = xml.find("<key>ConfigScrambleConstant</key>");
    std::size_t open = xml.find("<integer>", key);
    EXPECT_NE(key, std::string::npos);
    // A missing key fails the test through the check above and yields -1 instead of a parsed
    // value; otherwise 9 skips the length of "<integer>", and stoi stops at the closing tag.
    return key == std::string::npos ? -1 : std::stoi(xml.substr(open + 9));
}

// The scramble, written independently: every byte XOR ((length + K) mod 256).
std::string xorScramble(std::string bytes) {
    // The mask depends on the byte count, so the same text gets another mask at another length;
    // for example, a 10-byte and a 266-byte input share a mask because they differ by exactly 256.
    const unsigned mask = (static_cast<unsigned>(bytes.size()) + static_cast<unsigned>(resourceConstant())) % 256;
    // XOR with one mask undoes itself, and the length does not change, so this one function both
    // scrambles and unscrambles.
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ mask);
    return bytes;
}

class ConfigStoreTest : public VeskitTest {
protected:
    // The base fixture runs first, so the profile written for kGroup lands in its prepared
    // environment.
    void SetUp() override {
        VeskitTest::SetUp();
        writeProfile({kGroup});
    }
    // The folder holding global.plist and one "<identifier>.plist" per application.
    fs::path config() { return groupContainer(kGroup) / "group" / "config"; }
    // The stored dictionary as the independent reader sees it.
    Value peerRead(const fs::path& file) {
        // The whole file is unscrambled and parsed as JSON; a file that does not parse gives an
        // empty Value, so a comparison with a dictionary fails instead of throwing.
        auto parsed = Value::fromJson(xorScramble(peer::readFile(file)));
        return parsed ? *parsed : Value();
    }
    void peerWrite(const fs::path& file, const std::string& json) {
        // The folder is created first, because an ofstream on a missing directory opens nothing
        // and writes nothing.
        fs::create_directories(file.parent_path());
        // Binary mode keeps the byte count exact, and the byte count is what fixes the mask.
        std::ofstream(file, std::ios::binary) << xorScramble(json);
    }
    // One store shared by the steps of each test; the thread test gives each thread its own
    // instance.
    QZConfigUtil util;
};

TEST_F(ConfigStoreTest, PushesMergeAndTheFileReadsWithThePeerScramble) {
    // Status 1 means written; the second push adds b without dropping a, which shows that pushes
    // merge into the stored dictionary.
    EXPECT_EQ(util.pushToGlobal(Value::dict({{"a", 1}})), 1);
    EXPECT_EQ(util.pushToGlobal(Value::dict({{"b", 2}})), 1);
    EXPECT_EQ(peerRead(config() / "global.plist"), Value::dict({{"a", 1}, {"b", 2}}));
    // An existing key is replaced (a goes from 1 to 3), and a non-ASCII key and value survive the
    // round trip.
    EXPECT_EQ(util.pushToGlobal(Value::dict({{"a", 3}, {"名", "值"}})), 1);
    EXPECT_EQ(peerRead(config() / "global.plist"), Value::dict({{"a", 3}, {"b", 2}, {"名", "值"}}));
    EXPECT_EQ(util.pullFromGlobalForKey("a"), Value(3));
    EXPECT_EQ(util.pullFromGlobalForKey("名"), Value("值"));
    // An absent key gives a Nothing value rather than an error.
    EXPECT_TRUE(util.pullFromGlobalForKey("missing").isNothing());

    // The stored text is pretty-printed JSON, one member per line.
    std::string text = xorScramble(peer::readFile(config() / "global.plist"));
    // A compact rendering of this small dictionary would hold no newline, so finding one shows the
    // text is pretty-printed.
    EXPECT_NE(text.find("\n"), std::string::npos);

    // Application pushes go to "<identifier>.plist", here com.a.plist beside global.plist.
    EXPECT_EQ(util.pushToApp(Value::dict({{"k", "v"}}), std::string("com.a")), 1);
    EXPECT_EQ(peerRead(config() / "com.a.plist"), Value::dict({{"k", "v"}}));
    EXPECT_EQ(util.pullFromApp(std::string("com.a"), "k"), Value("v"));
    // Another identifier reads its own file, which does not exist, so values do not cross between
    // applications.
    EXPECT_TRUE(util.pullFromApp(std::string("com.b"), "k").isNothing());
}

TEST_F(ConfigStoreTest, FilesWrittenByThePeerAreRead) {
    // The file is written only through the test's own scramble, so a successful pull shows the
    // store applies the same mask rule.
    peerWrite(config() / "com.peer.plist", "{\"x\": [1, 2], \"y\": \"z\"}");
    EXPECT_EQ(util.pullFromApp(std::string("com.peer"), "x"), Value::array({1, 2}));
    // The push merges into the peer's file: x is kept and y is replaced.
    EXPECT_EQ(util.pushToApp(Value::dict({{"y", "new"}}), std::string("com.peer")), 1);
    EXPECT_EQ(peerRead(config() / "com.peer.plist"), Value::dict({{"x", Value::array({1, 2})}, {"y", "new"}}));

    // A file one byte longer or shorter has another mask and no longer reads.
    std::string bytes = peer::readFile(config() / "com.peer.plist");
    // With one byte fewer, the length and so the mask change, every byte decodes differently, and
    // the JSON no longer parses.
    std::ofstream(config() / "com.peer.plist", std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    EXPECT_TRUE(util.pullFromApp(std::string("com.peer"), "x").isNothing());
    // One byte more changes the mask the same way from the other side.
    std::ofstream(config() / "com.peer.plist", std::ios::binary) << bytes << ' ';
    EXPECT_TRUE(util.pullFromApp(std::string("com.peer"), "x").isNothing());

    // A file that does not unscramble counts as empty: the push keeps only its pairs.
    EXPECT_EQ(util.pushToApp(Value::dict({{"only", true}}), std::string("com.peer")), 1);
    // Before this push the file held the unreadable, lengthened bytes; the push treated it as
    // empty instead of failing, so x and y are gone.
    EXPECT_EQ(peerRead(config() / "com.peer.plist"), Value::dict({{"only", true}}));
    // So does JSON that is no object.
    peerWrite(config() / "com.array.plist", "[1, 2]");
    // The array parses as JSON but is no object, so a pull by "0" finds nothing, and the push that
    // follows replaces the array with a dictionary.
    EXPECT_TRUE(util.pullFromApp(std::string("com.array"), "0").isNothing());
    EXPECT_EQ(util.pushToApp(Value::dict({{"k", 1}}), std::string("com.array")), 1);
    EXPECT_EQ(peerRead(config() / "com.array.plist"), Value::dict({{"k", 1}}));
}

TEST_F(ConfigStoreTest, MaskTakesTheLowEightBitsOfTheLength) {
    // The constant is read from the resource, so the store's output is checked against the
    // published key rather than against its own code.
    const int k = resourceConstant();
    // The lengths straddle the wrap: 0 is empty, 255 and 256 sit on either side of 256, and 266
    // repeats the mask of 10.
    for (std::size_t length : {0u, 1u, 10u, 255u, 256u, 266u}) {
        // All-zero input makes each output byte equal to the mask itself, since 0 XOR m is m.
        foundation::Data plain(length, 0);
        foundation::Data scrambled = QZEncipher::encipherForData(plain);
        ASSERT_EQ(scrambled.size(), length);
        std::uint8_t mask = static_cast<std::uint8_t>((length + static_cast<std::size_t>(k)) % 256);
        for (std::uint8_t byte : scrambled) ASSERT_EQ(byte, mask) << length;
        // Enciphering twice restores the plain bytes, because the length and therefore the mask
        // stay the same.
        EXPECT_EQ(QZEncipher::encipherForData(scrambled), plain) << "the transform undoes itself";
    }
    // Both first bytes are 'a' XOR the same mask, since 10 and 266 leave the same remainder modulo
    // 256.
    EXPECT_EQ(QZEncipher::encipherForData(foundation::Data(10, 'a'))[0],
              QZEncipher::encipherForData(foundation::Data(266, 'a'))[0])
        << "10 and 266 bytes share the mask";

    // Text: scrambled by the peer, read back; a result that is no UTF-8 gives nothing.
    std::string peerBytes = xorScramble("hello 你好");
    // The peer-scrambled bytes, enciphered again, come back as the original UTF-8 text.
    EXPECT_EQ(QZEncipher::encipherData(foundation::Data(peerBytes.begin(), peerBytes.end())), "hello 你好");
    EXPECT_EQ(QZEncipher::encipherString(peerBytes), "hello 你好");
    // This finds the shortest non-empty length whose mask has its top bit set; the loop ends
    // within 256 steps, because the mask takes every value as the length grows.
    std::size_t highMask = 1;
    while ((highMask + static_cast<std::size_t>(k)) % 256 < 0x80) ++highMask;
    // Every output byte is 'a' (top bit clear) XOR such a mask, so all bytes are equal and 0x80 or
    // above; a run like that is never valid UTF-8, so the result is nullopt.
    EXPECT_EQ(QZEncipher::encipherString(std::string(highMask, 'a')), std::nullopt);
    auto dict = QZEncipher::encipherForDict(Value::dict({{"a", 1}}));
    ASSERT_TRUE(dict);
    // The dictionary form is unscrambled by the test's function and parses back to the same
    // dictionary.
    EXPECT_EQ(Value::fromJson(xorScramble(std::string(dict->begin(), dict->end()))), Value::dict({{"a", 1}}));
    EXPECT_FALSE(QZEncipher::encipherForDict(Value::array({1}))) << "no dictionary";
    // A dictionary holding raw Data has no JSON form, so nothing is produced.
    EXPECT_FALSE(QZEncipher::encipherForDict(Value::dict({{"d", foundation::Data{1}}}))) << "no JSON";
}

TEST_F(ConfigStoreTest, StatusCodes) {
    // Each case pairs a push with the status it must return: 2 when the value is no dictionary
    // (even when the identifier is also missing), -1 for a missing identifier or one holding "..",
    // 4 when JSON conversion fails, and 1 on a write.
    const struct {
        const char* label;
        std::function<std::int32_t()> push;
        std::int32_t status;
    } cases[] = {
        {"global without dictionary", [&] { return util.pushToGlobal(Value()); }, 2},
        {"global with an array", [&] { return util.pushToGlobal(Value::array({1})); }, 2},
        {"app without dictionary nor identifier", [&] { return util.pushToApp(Value(), std::nullopt); }, 2},
        {"app without identifier", [&] { return util.pushToApp(Value::dict({{"a", 1}}), std::nullopt); }, -1},
        {"app with a path for identifier",
         [&] { return util.pushToApp(Value::dict({{"a", 1}}), std::string("../escape")); }, -1},
        {"not JSON", [&] { return util.pushToGlobal(Value::dict({{"d", foundation::Data{1}}})); }, 4},
        {"written", [&] { return util.pushToGlobal(Value::dict({{"a", 1}})); }, 1},
    };
    // The cases run in order against the same store, and the only successful push comes last.
    for (const auto& c : cases) EXPECT_EQ(c.push(), c.status) << c.label;
    // The identifier "../escape" must not leave a file in the container root.
    EXPECT_FALSE(fs::exists(groupContainer(kGroup) / "escape.plist"));

    // The target is a folder: it cannot be written.
    fs::create_directories(config() / "com.dir.plist");
    // A folder already sits where the file should go, so the write fails, and that is reported as
    // 0.
    EXPECT_EQ(util.pushToApp(Value::dict({{"a", 1}}), std::string("com.dir")), 0);
    // "group/config" cannot be made: a file holds its name.
    fs::remove_all(config());
    // A plain file now holds the name "config", so the folder cannot be made, and that is reported
    // as 3.
    std::ofstream(config()) << "in the way";
    EXPECT_EQ(util.pushToGlobal(Value::dict({{"a", 1}})), 3);
}

TEST_F(ConfigStoreTest, PushesFromTwoThreadsLoseNoPair) {
    // Each thread uses its own store instance, so whatever keeps read-merge-write from losing
    // updates has to work across instances.
    auto pushMany = [](const std::string& prefix) {
        QZConfigUtil own;
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(own.pushToApp(Value::dict({{prefix + std::to_string(i), i}}), std::string("com.t")), 1);
    };
    // The prefixes a and b keep all keys distinct, so any lost update shows up as a smaller count.
    std::thread first(pushMany, "a"), second(pushMany, "b");
    first.join();
    second.join();
    // 40 pushes in each of 2 threads give 80 distinct keys.
    EXPECT_EQ(peerRead(config() / "com.t.plist").count(), 80u);
}

TEST_F(ConfigStoreTest, PullFromMissingFileLogsTheJsonFailure) {
    // No global.plist exists in this fresh fixture, so the pull gives nothing and logs the JSON
    // failure.
    EXPECT_TRUE(util.pullFromGlobalForKey("a").isNothing());
    EXPECT_NE(logText().find("json解析失败："), std::string::npos);
}

TEST_F(ConfigStoreTest, LocationsFollowTheFileStoreRoot) {
    // The root set here is ignored: rootGroupPath still reports the current group's container.
    util.setRootGroupPath("/somewhere/else");
    EXPECT_EQ(util.rootGroupPath(), groupContainer(kGroup).string());
    // After the group changes, the next push writes under the new group's container.
    QZSandboxSDK::setAppGroupIdentifier("group.config.second");
    EXPECT_EQ(util.pushToGlobal(Value::dict({{"a", 1}})), 1);
    EXPECT_TRUE(fs::exists(groupContainer("group.config.second") / "group" / "config" / "global.plist"));
}

// The plain base fixture writes no profile, so no group container is known.
TEST_F(VeskitTest, ConfigStoreWithoutContainer) {
    QZConfigUtil util;
    EXPECT_EQ(util.rootGroupPath(), std::nullopt);
    // Without a container the push reports 3, the same status as a config folder that cannot be
    // made.
    EXPECT_EQ(util.pushToGlobal(Value::dict({{"a", 1}})), 3);
    // With no container the pull has no file to read and gives nothing.
    EXPECT_TRUE(util.pullFromApp(std::string("com.a"), "a").isNothing());
}

}  // namespace
}  // namespace veskit::test
