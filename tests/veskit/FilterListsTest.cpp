// The keyword, replacement-word, URL and BSSID lists of the common policy
// folder: what each file holds for an outside reader (plistutil, OpenSSL,
// sqlite3), the fixed blocked address, the keyword store kept in step, and the
// common timestamp renewed only by a list change that was written.

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>

#include "platform/foundation/SharedInstances.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;
using nlohmann::json;

// Group this file's tests point the shared store at; common() builds on its container.
constexpr const char* kGroup = "group.test.filters";

// Builds a compact keyword document. info.column holds one row of version, 1, keyword count and
// "words", and content.column holds the keywords. For example, keywordDocument(2, {"one"}) carries
// version 2 and count 1.
std::string keywordDocument(int version, const std::vector<std::string>& keywords) {
    json document = {{"info", {{"schema", "ver integer, bw integer, count integer, desc text"},
                               {"column", {{version, 1, keywords.size(), "words"}}}}},
                     {"content", {{"schema", "key text"}, {"column", keywords}}}};
    return document.dump();
}

class FilterListsTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    QZFileManager& store() { return QZFileManager::shared(); }
    fs::path common() { return groupContainer(kGroup) / "group" / "dir" / "common" / "policy"; }
    // Reads the common stamp file raw, so tests compare its exact stored text.
    std::string stamp() { return peer::readFile(common() / "last_update_time_stamp"); }
    // The payload of a ciphered text file as plistutil and OpenSSL see it.
    std::optional<std::string> peerText(const fs::path& file) {
        auto container = peer::readWithPlistutil(file);
        // Only an NSString container with non-empty plain text counts; anything else reads as
        // nothing.
        if (!container || container->type != "NSString" || container->plain.empty()) return std::nullopt;
        unsigned char last = static_cast<unsigned char>(container->plain.back());
        // The last byte gives the number of trailing bytes to drop, with the character '0'
        // standing for 16. A last byte of 3 cuts three bytes, while a count above 16 or above the
        // text length yields nothing.
        std::size_t cut = last == '0' ? 16 : last;
        if (cut > 16 || cut > container->plain.size()) return std::nullopt;
        return container->plain.substr(0, container->plain.size() - cut);
    }
    // The stored keywords in row order, as the sqlite3 shell lists them.
    std::string storedKeywords() {
        // Runs the sqlite3 shell on keyword/keyword.sqlite. A failed run returns a prefixed
        // message, so the comparison fails and shows the shell's output.
        auto [status, out] =
            peer::run("sqlite3 '" + (common() / "keyword" / "keyword.sqlite").string() + "' 'select key from content order by id'");
        return status == 0 ? out : "sqlite3 failed: " + out;
    }
};

// additionUrls appends the fixed blocked address to a JSON object's black array and returns
// compact JSON. Other members stay, a black member that is not an array is left alone, and text
// that is not a JSON object comes back unchanged.
TEST_F(FilterListsTest, FixedAddressIsAppendedToTheBlackList) {
    // The address is read from the key settings rather than spelled out, so the cases hold
    // whatever value it has.
    const std::string fixed = QZCipherKeySettings::filterListBlockedURL();
    ASSERT_FALSE(fixed.empty());
    const struct {
        const char* name;
        std::string given;
        std::optional<json> expected;  // nothing: the text comes back as given
    } cases[] = {
        {"one address and a second member", R"({"black":["http://a.test"],"white":["http://w.test"]})",
         json{{"black", {"http://a.test", fixed}}, {"white", {"http://w.test"}}}},
        {"already holds the address", R"({"black":[")" + fixed + R"("]})", json{{"black", {fixed, fixed}}}},
        {"empty black list", R"({"black":[]})", json{{"black", {fixed}}}},
        {"no black member", R"({"white": ["x"], "mode": 2})", json{{"white", {"x"}}, {"mode", 2}}},
        {"black is no array", R"({"black":"x"})", json{{"black", "x"}}},
        {"not JSON", "black list please", std::nullopt},
        {"a JSON array", R"(["http://a.test"])", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    // A list that already holds the address gets it again, giving two copies.
    for (const auto& c : cases) {
        std::string result = store().additionUrls(c.given);
        if (!c.expected) {
            EXPECT_EQ(result, c.given) << c.name;
            continue;
        }
        EXPECT_EQ(json::parse(result), *c.expected) << c.name;
        // The rewritten text must contain no space anywhere.
        EXPECT_EQ(result.find(' '), std::string::npos) << c.name << ": compact";
    }
}

// Each list write stores its text in its own file of the common folder and renews the common
// stamp. The first write, made at the starting clock, stamps 1767225600.000000.
TEST_F(FilterListsTest, ListWritesStoreTheirTextAndRenewTheCommonTimestamp) {
    const std::string fixed = QZCipherKeySettings::filterListBlockedURL();
    // The SDK setter stores the list with the fixed address appended, the same result additionUrls
    // gives.
    ASSERT_TRUE(QZSandboxSDK::setBlackWhiteURLs(std::string(R"({"black":["http://a.test"],"n":1})")));
    EXPECT_EQ(json::parse(*peerText(common() / "common_url_blackwhite.json")),
              (json{{"black", {"http://a.test", fixed}}, {"n", 1}}));
    EXPECT_EQ(stamp(), "1767225600.000000");

    // Each case advances one second, writes, and then checks the file's payload and the stamp. A
    // non-JSON URL list is stored as given, and each remove call leaves an empty string.
    const struct {
        const char* file;
        std::function<bool()> write;
        std::string payload;
    } cases[] = {
        {"common_url_blackwhite.json", [] { return QZSandboxSDK::setBlackWhiteURLs(std::string("not json")); },
         "not json"},
        {"common_url_blackwhite.json", [] { return QZSandboxSDK::removeAllBlackWhiteURLs(); }, ""},
        {"common_bssid_blackwhite.json",
         [] { return QZSandboxSDK::setBlackWhiteBSSIDs(std::string(R"({"black":["00:11:22:33:44:55"]})")); },
         R"({"black":["00:11:22:33:44:55"]})"},
        {"common_bssid_blackwhite.json", [] { return QZSandboxSDK::removeAllBlckWhiteBSSIDs(); }, ""},
        {"keyword/common_keyword.json", [] { return QZSandboxSDK::removeAllFilterWeyWords(); }, ""},
    };
    // Counts the seconds advanced, so case n expects 1767225600 + n; the third case, for example,
    // expects 1767225603.000000.
    int second = 0;
    for (const auto& c : cases) {
        advance(std::chrono::seconds(1));
        ++second;
        ASSERT_TRUE(c.write()) << c.file;
        EXPECT_EQ(peerText(common() / c.file), c.payload) << c.file;
        EXPECT_EQ(stamp(), std::to_string(1767225600 + second) + ".000000") << c.file;
    }
    // A missing list is refused by each setter and leaves its file as it was: the BSSID file still
    // holds the empty text from its removal.
    EXPECT_FALSE(QZSandboxSDK::setBlackWhiteURLs(std::nullopt));
    EXPECT_FALSE(QZSandboxSDK::setBlackWhiteBSSIDs(std::nullopt));
    EXPECT_FALSE(QZSandboxSDK::setFilterKeyWords(std::nullopt));
    EXPECT_EQ(peerText(common() / "common_bssid_blackwhite.json"), "");
}

// While a .lock file sits next to the list, both set and remove fail. The file keeps "first", and
// the stamp keeps its first value even though the clock moved two seconds.
TEST_F(FilterListsTest, BusyListFileGivesFalseWithoutTimestamp) {
    ASSERT_TRUE(store().setBlackWhiteBSSIDs("first"));
    advance(std::chrono::seconds(2));
    // The lock is written holding the clock value after advance(2).
    std::ofstream(common() / "common_bssid_blackwhite.json.lock") << 1767225602;
    EXPECT_FALSE(store().setBlackWhiteBSSIDs("second"));
    EXPECT_FALSE(store().removeAllBlckWhiteBSSIDs());
    EXPECT_EQ(peerText(common() / "common_bssid_blackwhite.json"), "first");
    EXPECT_EQ(stamp(), "1767225600.000000");
}

// setFilterKeyWords stores the document and replaces the rows of keyword.sqlite with its
// content.column, in order.
TEST_F(FilterListsTest, KeywordStoreFollowsTheKeywordList) {
    const std::string first = keywordDocument(1, {"alpha", "beta"});
    ASSERT_TRUE(QZSandboxSDK::setFilterKeyWords(first));
    EXPECT_EQ(peerText(common() / "keyword" / "common_keyword.json"), first);
    EXPECT_EQ(storedKeywords(), "alpha\nbeta\n");

    // Non-ASCII keywords are stored and listed unchanged.
    const std::string second = keywordDocument(2, {"机密", "gamma"});
    ASSERT_TRUE(store().setFilterKeyWords(second));
    EXPECT_EQ(storedKeywords(), "机密\ngamma\n") << "replaced, not added";

    // A document the store refuses changes neither the store nor the file nor the timestamp.
    advance(std::chrono::seconds(4));
    // Two refused documents: text that is not JSON, and an info schema that embeds SQL statements.
    for (const std::string bad : {"not json", R"({"info":{"schema":"ver integer); drop table content; --"}})"}) {
        EXPECT_FALSE(store().setFilterKeyWords(bad)) << bad;
        EXPECT_EQ(storedKeywords(), "机密\ngamma\n") << bad;
        EXPECT_EQ(peerText(common() / "keyword" / "common_keyword.json"), second) << bad;
        EXPECT_EQ(stamp(), "1767225600.000000") << bad;
    }

    // Removal empties the file, drops both the info and content tables, and renews the stamp to
    // 1767225600 + 4.
    ASSERT_TRUE(store().removeAllFilterKeyWorkds());
    EXPECT_EQ(peerText(common() / "keyword" / "common_keyword.json"), "");
    auto [status, tables] = peer::run("sqlite3 '" + (common() / "keyword" / "keyword.sqlite").string() +
                                      "' \"select count(*) from sqlite_master where name in ('info','content')\"");
    EXPECT_EQ(tables, "0\n");
    EXPECT_EQ(stamp(), "1767225604.000000");
}

// saveKeywordFile copies the given file byte for byte, imports its keywords only when its version
// is newer, and writes no common stamp.
TEST_F(FilterListsTest, KeywordFileIsCopiedWholeAndImportedWhenNewer) {
    fs::path given = root() / "received.json";
    const std::string v2 = keywordDocument(2, {"one"});
    std::ofstream(given) << v2;
    ASSERT_TRUE(QZSandboxSDK::saveKeywordFile(given.string()));
    EXPECT_EQ(peer::readFile(common() / "keyword" / "common_keyword.json"), v2) << "a plain copy";
    EXPECT_EQ(storedKeywords(), "one\n");
    EXPECT_FALSE(fs::exists(common() / "last_update_time_stamp"));

    // With the same version 2 the import is refused, yet the check below shows the copied file was
    // still replaced.
    std::ofstream(given, std::ios::trunc) << keywordDocument(2, {"same version"});
    EXPECT_FALSE(store().saveKeywordFile(given)) << "not newer";
    EXPECT_EQ(storedKeywords(), "one\n");

    // A file that cannot be read leaves the earlier copy in place.
    const std::string earlier = peer::readFile(common() / "keyword" / "common_keyword.json");
    EXPECT_NE(earlier.find("same version"), std::string::npos);
    // A missing path and a directory both fail and leave the earlier copy in place.
    EXPECT_FALSE(store().saveKeywordFile(root() / "missing.json"));
    EXPECT_FALSE(store().saveKeywordFile(root()));
    EXPECT_EQ(peer::readFile(common() / "keyword" / "common_keyword.json"), earlier);
}

// The replacement word is stored as a plain property list under the key replaceWord, which
// plistutil reads without the cipher.
TEST_F(FilterListsTest, ReplacementWordIsAPlainPlist) {
    ASSERT_TRUE(QZSandboxSDK::saveReplaceKeywordText(std::string("***替换")));
    fs::path file = common() / "replaceKeyword" / "replaceKeyword.json";
    auto [status, xml] = peer::run("plistutil -f xml -i '" + file.string() + "' -o -");
    ASSERT_EQ(status, 0);
    EXPECT_NE(xml.find("<key>replaceWord</key>"), std::string::npos);
    EXPECT_NE(xml.find("<string>***替换</string>"), std::string::npos);
    // A missing word is stored as the text "(null)" rather than left out.
    ASSERT_TRUE(store().saveReplaceKeywordText(std::nullopt));
    EXPECT_EQ(*Value::fromPlist(peer::readFile(file)), Value::dict({{"replaceWord", "(null)"}}));
}

// With no hits recorded, the result still carries the content schema and zero rows.
TEST_F(FilterListsTest, KeywordHitsComeFromTheStore) {
    Value hits = QZSandboxSDK::getKeywordPhraes();
    EXPECT_EQ(hits["content"]["schema"], Value("p_i TEXT,k_h TEXT,t TEXT,t_s INTEGER"));
    EXPECT_EQ(hits["content"]["column"].count(), 0u);
}

// After resetAll, mode 9 leaves the shared store without a root, so every list call fails and the
// common folder is never created.
TEST_F(FilterListsTest, WithoutRootNoListIsWrittenAndNoTimestamp) {
    foundation::SharedInstances::resetAll();
    QZFileManager::shared().setQZZidMode(9);
    EXPECT_FALSE(QZSandboxSDK::setFilterKeyWords(keywordDocument(1, {"a"})));
    EXPECT_FALSE(QZSandboxSDK::removeAllFilterWeyWords());
    EXPECT_FALSE(QZSandboxSDK::setBlackWhiteURLs(std::string("{}")));
    EXPECT_FALSE(QZSandboxSDK::removeAllBlackWhiteURLs());
    EXPECT_FALSE(QZSandboxSDK::setBlackWhiteBSSIDs(std::string("{}")));
    EXPECT_FALSE(QZSandboxSDK::removeAllBlckWhiteBSSIDs());
    EXPECT_FALSE(QZSandboxSDK::saveKeywordFile((root() / "x.json").string()));
    EXPECT_FALSE(QZSandboxSDK::saveReplaceKeywordText(std::string("w")));
    EXPECT_FALSE(fs::exists(common()));
}

}  // namespace
}  // namespace veskit::test
