// The common settings files that the managed applications' engines read: where
// each lands, in which form (read back by plistutil and OpenSSL), the edge
// cases of their writers and readers, bad files, and writers in two processes.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/Xlog.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/ThisProgram.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"
#include "veskit/filemanager/LockFile.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;

// App group identifier that SetUp hands to the shared file manager; groupContainer(kGroup) below
// resolves the folder under which every settings path of these tests lies.
constexpr const char* kGroup = "group.test.settings";
constexpr const char* kStart = "1767225600.000000";  // the manual clock's start, as "%f"

// A container's payload as an outside reader sees it: plistutil converts the
// plist, OpenSSL deciphers "data", and the padding must be well formed.
struct PeerPayload {
    std::string type;
    std::string text;
};

// Returns nothing when plistutil cannot read the container or its deciphered text is empty. The
// last byte gives the padding length, except that a final character '0' stands for a full block of
// 16. For example, "12.250000" is 9 bytes followed by seven bytes of 0x07, so cut is 7 and the
// text is "12.250000".
std::optional<PeerPayload> peerPayload(const fs::path& file) {
    auto container = peer::readWithPlistutil(file);
    if (!container || container->plain.empty()) return std::nullopt;
    const std::string& plain = container->plain;
    unsigned char last = static_cast<unsigned char>(plain.back());
    std::size_t cut = last == '0' ? 16 : last;
    // A final byte of 0x00, a length above one block, or a length longer than the whole plaintext
    // means the padding is malformed.
    if (cut == 0 || cut > 16 || cut > plain.size()) return std::nullopt;
    // Every byte of the padding must equal the length byte; a single mismatching byte makes the
    // payload unreadable.
    if (plain.substr(plain.size() - cut) != std::string(cut, static_cast<char>(last))) return std::nullopt;
    return PeerPayload{container->type, plain.substr(0, plain.size() - cut)};
}

// A plain plist as plistutil prints it, without the blanks between tags.
std::optional<std::string> peerPlainPlist(const fs::path& file) {
    // A non-zero exit status means plistutil could not parse the file at all.
    auto [status, xml] = peer::run("plistutil -f xml -i '" + file.string() + "' -o -");
    // A "data" key marks a ciphered container, so such a file does not count as a plain plist.
    if (status != 0 || xml.find("<key>data</key>") != std::string::npos) return std::nullopt;
    // Only newlines and tabs are removed, so the fragments the tests search for can span several
    // tags; spaces inside values stay.
    xml.erase(std::remove_if(xml.begin(), xml.end(), [](char c) { return c == '\n' || c == '\t'; }), xml.end());
    return xml;
}

// The bytes go through a binary file rather than a shell argument, so embedded NUL bytes and
// non-ASCII text are hashed exactly.
std::string opensslMd5(const fs::path& scratch, const std::string& bytes) {
    std::ofstream(scratch, std::ios::binary) << bytes;
    auto [status, out] = peer::run("openssl dgst -md5 -r '" + scratch.string() + "'");
    // With -r, openssl prints the hex digest first, so its first 32 characters are the lowercase
    // MD5. On failure, the marker string returned can never equal a stored digest.
    return status == 0 ? out.substr(0, 32) : "openssl failed";
}

class CommonSettingsTest : public VeskitTest {
protected:
    // The group identifier is set after the base SetUp, so every path the store computes in a test
    // lies inside groupContainer(kGroup).
    void SetUp() override {
        VeskitTest::SetUp();
        QZFileManager::shared().setAppGroupIdentifier(kGroup);
    }
    QZFileManager& store() { return QZFileManager::shared(); }
    // The group's tree: per-application folders such as tree()/"com.a" sit beside the shared
    // "common" folder.
    fs::path tree() { return groupContainer(kGroup) / "group" / "dir"; }
    fs::path common() { return tree() / "common" / "policy"; }
    // The store rewrites this file when the location changes; its content is a "%f" time like
    // kStart.
    std::string stamp() { return peer::readFile(common() / "last_update_time_stamp"); }
};

TEST_F(CommonSettingsTest, CipheredStringFilesHoldTheirTextForAnOutsideReader) {
    const struct {
        const char* file;
        std::function<bool()> write;
        std::string payload;
    } cases[] = {
        {"passcodetimestamp", [&] { return store().setAppLockTimestamp(12.25); }, "12.250000"},
        {"touchIDEnable", [&] { return store().setTouchIDEnable(true); }, "1"},
        {"timeOut", [&] { return store().setAppLockTimeOut(-9223372036854775807LL - 1); }, "-9223372036854775808"},
        {"isCheckMClient", [&] { return store().setManagementClientIsChecked(false); }, "0"},
        {"foregroundmonitor", [&] { return store().setForegroundMonitor(true); }, "YES"},
        {"encryption.json", [&] { return store().cleanEncryptionConfig(); }, ""},
        {"scheme", [&] { return store().setScheme("tavrixportal"); }, "tavrixportal"},
        {"remote_server", [&] { return store().setRemoteServer("https://emm.example.test:8443"); },
         "https://emm.example.test:8443"},
        {"managerAppId", [&] { return store().setManagerAppId("com.tavrix.portal"); }, "com.tavrix.portal"},
        {"username", [&] { return store().setUserNameFor("张三 li"); }, "张三 li"},
    };
    // Cases run in order against one store, so each write lands on whatever the earlier cases left
    // behind.
    for (const auto& c : cases) {
        ASSERT_TRUE(c.write()) << c.file;
        auto seen = peerPayload(common() / c.file);
        ASSERT_TRUE(seen) << c.file;
        EXPECT_EQ(seen->type, "NSString") << c.file;
        EXPECT_EQ(seen->text, c.payload) << c.file;
        // After each write, no lock file may be left next to the target, or later writers would
        // wait on it.
        EXPECT_FALSE(fs::exists(common() / (std::string(c.file) + ".lock"))) << c.file;
    }
    // The store's own readers must accept the same files the outside reader did.
    EXPECT_EQ(store().appLockTimestamp(), 12.25);
    EXPECT_TRUE(store().touchIDEnable());
    EXPECT_TRUE(store().isNeedForegroundMonitor());
    EXPECT_EQ(store().getUserNameFor(), "张三 li");
}

TEST_F(CommonSettingsTest, PasscodeIsStoredAsLowercaseMd5HexOfItsUtf8Bytes) {
    // The cases cover the empty passcode, multibyte UTF-8, a space with punctuation, and an
    // embedded NUL, which survives only because of the explicit length 3.
    for (const std::string& passcode : {std::string("1234"), std::string(), std::string("密码ä"), std::string("Pass Word!"),
                                        std::string("a\0b", 3)}) {
        ASSERT_TRUE(store().setAppLockPasscode(passcode));
        std::string expected = opensslMd5(root() / "scratch", passcode);
        auto seen = peerPayload(common() / "passcode");
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->text, expected);
        EXPECT_EQ(store().appLockPasscode(), expected);
        // The plaintext must not appear in the raw container bytes. The empty passcode is skipped
        // because an empty string is found at offset 0 in any file.
        if (!passcode.empty()) {
            EXPECT_EQ(peer::readFile(common() / "passcode").find(passcode), std::string::npos);
        }
    }
    // Passing no passcode deletes the file instead of storing the digest of an empty value.
    ASSERT_TRUE(store().setAppLockPasscode(std::nullopt));
    EXPECT_FALSE(fs::exists(common() / "passcode"));
    EXPECT_FALSE(store().appLockPasscode());
    // Removing an absent passcode still reports success.
    EXPECT_TRUE(store().setAppLockPasscode(std::nullopt)) << "nothing left to remove";
}

TEST_F(CommonSettingsTest, DictionaryPayloadsReadBackAsJson) {
    Value account = Value::dict({{qzKeyVPNAccount, "vpnuser"}, {qzKeyVPNPasscode, "s3cret"}, {qzKeyVPNPort, "443"}});
    ASSERT_TRUE(store().setVPNAccount(account));
    // A null toast value must be stored as an empty JSON object, as the second case below expects.
    ASSERT_TRUE(store().setEmmlibChineseToastData(Value()));
    ASSERT_TRUE(store().setEmmlibEnglishToastData(Value::dict({{"copy", "Copying is not allowed"}})));
    // The current toast is wrapped: its data goes under "toastData", and the flag goes beside it
    // as "enable".
    ASSERT_TRUE(store().setEmmlibCurrentToastData(Value(), true));
    ASSERT_TRUE(store().updateLocation(31.5, 121.25));
    ASSERT_TRUE(store().setPagesFileMD5("0cc175b9c0f1b6a831c399e269772661"));
    const struct {
        const char* file;
        nlohmann::json expected;
    } cases[] = {
        {"vpn", {{"__qzKeyVPNAccount", "vpnuser"}, {"__qzKeyVPNPasscode", "s3cret"}, {"__qzKeyVPNPort", "443"}}},
        {"emmlibChineseToast", nlohmann::json::object()},
        {"emmlibEnglishToast", {{"copy", "Copying is not allowed"}}},
        {"emmlibCurrentToast", {{"toastData", nlohmann::json::object()}, {"enable", true}}},
        {"common_location.json", {{"lat", 31.5}, {"lng", 121.25}}},
        {"Pages_FileMD5.json", {{"fileMD5", "0cc175b9c0f1b6a831c399e269772661"}}},
    };
    for (const auto& c : cases) {
        auto seen = peerPayload(common() / c.file);
        ASSERT_TRUE(seen) << c.file;
        EXPECT_EQ(seen->type, "NSDictionary") << c.file;
        // The deciphered text must parse as JSON and equal the expected object, not merely contain
        // its members.
        EXPECT_EQ(nlohmann::json::parse(seen->text), c.expected) << c.file;
    }
    EXPECT_EQ(store().getVPNAcountInfo(), account);
    EXPECT_EQ(store().getPagesFileMD5(), "0cc175b9c0f1b6a831c399e269772661") << "read in the form it was written";
    // The call returns nothing to check, so its effect is verified through the file and the
    // reader.
    store().removePagesFileMD5();
    EXPECT_FALSE(fs::exists(common() / "Pages_FileMD5.json"));
    EXPECT_FALSE(store().getPagesFileMD5());
    // The VPN passcode must not leak into the log through any of the writes or reads above.
    EXPECT_EQ(logText().find("s3cret"), std::string::npos);
}

TEST_F(CommonSettingsTest, PlainPlistsReadByPlistutil) {
    // The half second checks that the fraction survives the "%f" text form.
    ASSERT_TRUE(store().setSanboxAppLockTimestamp(1700000000.5));
    ASSERT_TRUE(store().setGesturesPasswordErrorCount(-3));
    ASSERT_TRUE(store().setNoTraceControlEnable(true, "com.a"));
    ASSERT_TRUE(store().setFirstLaunchedValue(Value(true), "__qzEnableLaunchedApp__"));
    ASSERT_TRUE(store().setAppForLaunched(false, "__qzEnableLaunchedForPotral__"));
    ASSERT_TRUE(store().setManagerAppName("门户 Portal"));
    // Valid-time settings go into the named application's own policy folder, not into the common
    // one.
    ASSERT_TRUE(store().setValidTimeEnable(true, 1800, 1767225600.5, "com.a"));
    const struct {
        fs::path file;
        std::string fragment;
    } cases[] = {
        {common() / "passcodetimestamp" / "timestamp.json", "<key>timestamp</key><string>1700000000.500000</string>"},
        {common() / "GP_errorCount.json", "<key>count</key><string>-3</string>"},
        {common() / "trace.plist", "<dict><key>com.a</key><true/></dict>"},
        {common() / "launched.plist", "<dict><key>__qzEnableLaunchedApp__</key><true/></dict>"},
        {common() / "launchedforApps.plist", "<dict><key>__qzEnableLaunchedForPotral__</key><false/></dict>"},
        {common() / "managerAppName.plist", "<dict><key>appName</key><string>门户 Portal</string></dict>"},
        {tree() / "com.a" / "policy" / "validTime.plist", "<key>ValidTimeEnable</key><true/>"},
        {tree() / "com.a" / "policy" / "validTime.plist", "<key>ValidOutTime</key><real>1800"},
        {tree() / "com.a" / "policy" / "validTime.plist", "<key>ValidUpdateTime</key><real>1767225600.5"},
    };
    for (const auto& c : cases) {
        auto xml = peerPlainPlist(c.file);
        ASSERT_TRUE(xml) << c.file;
        EXPECT_NE(xml->find(c.fragment), std::string::npos) << c.file << "\n" << *xml;
    }
    EXPECT_EQ(store().getSanboxAppLockTimestamp(), 1700000000.5);
    EXPECT_EQ(store().gesturesPasswordErrorCount(), -3);
    EXPECT_FALSE(fs::exists(common() / "managerAppName.plist.lock"));
    // An identifier containing ".." is refused, and nothing is written where it would have led,
    // one level above the application folders.
    EXPECT_FALSE(store().setValidTimeEnable(true, 1, 2, "../com.a")) << "refused identifier";
    EXPECT_FALSE(fs::exists(tree() / "validTime.plist"));
}

TEST_F(CommonSettingsTest, LockTimestampsThatAreNoFiniteNumberReadAsNone) {
    // As another application's engine may write them through the same writers: "nan", "inf", "-inf".
    const double notFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
    for (double seconds : notFinite) {
        // The write itself succeeds; only reading back folds a non-finite value to 0.
        ASSERT_TRUE(store().setSanboxAppLockTimestamp(seconds));
        EXPECT_EQ(store().getSanboxAppLockTimestamp(), 0) << seconds;
    }
    // The sandbox writes above left a folder at this path, while setAppLockTimestamp needs a plain
    // file by that name.
    fs::remove_all(common() / "passcodetimestamp");  // the folder and the file of that name exclude each other
    for (double seconds : notFinite) {
        ASSERT_TRUE(store().setAppLockTimestamp(seconds));
        EXPECT_EQ(store().appLockTimestamp(), 0) << seconds;
    }
}

// Run on a fresh sandbox before any write: each reader gives its empty value instead of failing.
TEST_F(CommonSettingsTest, MissingFilesReadAsTheirEmptyValues) {
    EXPECT_FALSE(store().appLockPasscode());
    EXPECT_EQ(store().appLockTimestamp(), 0);
    EXPECT_EQ(store().getSanboxAppLockTimestamp(), 0);
    EXPECT_FALSE(store().touchIDEnable());
    EXPECT_EQ(store().gesturesPasswordErrorCount(), 0);
    EXPECT_FALSE(store().getNoTraceControlStatusWithBundleIdentifier("com.a"));
    // Dictionary readers give a "nothing" value rather than an empty dictionary.
    EXPECT_TRUE(store().getLaunchedInfo().isNothing());
    EXPECT_TRUE(store().getPotralLaunchedInfo().isNothing());
    EXPECT_FALSE(store().isNeedForegroundMonitor());
    EXPECT_TRUE(store().getVPNAcountInfo().isNothing());
    EXPECT_FALSE(store().getUserNameFor());
    EXPECT_TRUE(store().getPagesDocuments().isNothing());
    EXPECT_FALSE(store().getPagesFileMD5());
    EXPECT_FALSE(QZSandboxSDK::enableLaunchedApp());
    EXPECT_FALSE(QZSandboxSDK::getPotralLaunchedInfo());
}

TEST_F(CommonSettingsTest, NoTraceFlagsMergeWithTheGivenEntryWinning) {
    // Each case lists writes in order and the exact map that trace.plist must hold afterwards.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, bool>> writes;
        std::map<std::string, bool> expected;
    } cases[] = {
        {"stored flag changed to NO", {{"com.a", true}, {"com.a", false}}, {{"com.a", false}}},
        {"stored flag changed to YES", {{"com.a", false}, {"com.a", true}}, {{"com.a", true}}},
        {"others stay", {{"com.a", true}, {"com.b", false}, {"com.c", true}},
         {{"com.a", true}, {"com.b", false}, {"com.c", true}}},
    };
    for (const auto& c : cases) {
        // Each case starts without the file, so entries from the previous case cannot bleed into
        // its counts.
        fs::remove(common() / "trace.plist");
        for (const auto& [id, flag] : c.writes) ASSERT_TRUE(store().setNoTraceControlEnable(flag, id)) << c.name;
        Value stored = *Value::fromPlist(peer::readFile(common() / "trace.plist"));
        // Comparing the count as well as each entry catches leftover or duplicated keys.
        EXPECT_EQ(stored.count(), c.expected.size()) << c.name;
        for (const auto& [id, flag] : c.expected) {
            EXPECT_EQ(stored[id], Value(flag)) << c.name << " " << id;
            EXPECT_EQ(store().getNoTraceControlStatusWithBundleIdentifier(id), flag) << c.name << " " << id;
        }
    }
    // Entries another writer left, in its own plist form, stay as they are.
    std::ofstream(common() / "trace.plist") << *Value::dict({{"com.engine", "1"}, {"com.x", 7}}).toBinaryPlist();
    ASSERT_TRUE(QZSandboxSDK::setNoTraceControlEnable(false, "com.new"));
    // The merge adds the new entry and keeps the foreign values with their original types; it does
    // not turn them into booleans.
    EXPECT_EQ(*Value::fromPlist(peer::readFile(common() / "trace.plist")),
              Value::dict({{"com.engine", "1"}, {"com.x", 7}, {"com.new", false}}));
    // The stored string "1" is expected to read as true.
    EXPECT_TRUE(QZSandboxSDK::getNoTraceControlStatusWithBundleIdentifier("com.engine"));
}

// Unlike trace.plist, the launch plists are rewritten with only the latest key, as the checks
// below expect.
TEST_F(CommonSettingsTest, LaunchFilesKeepOnlyTheLastEntry) {
    ASSERT_TRUE(store().setFirstLaunchedValue(Value("first"), "k1"));
    ASSERT_TRUE(store().setFirstLaunchedValue(Value(2), "k2"));
    EXPECT_EQ(store().getLaunchedInfo(), Value::dict({{"k2", 2}}));
    // A null value is refused, and the dictionary from the previous write stays unchanged.
    EXPECT_FALSE(store().setFirstLaunchedValue(Value(), "k3")) << "nil value";
    EXPECT_EQ(store().getLaunchedInfo(), Value::dict({{"k2", 2}}));

    ASSERT_TRUE(QZSandboxSDK::enableLaunchedApp(true));
    EXPECT_TRUE(QZSandboxSDK::enableLaunchedApp());
    ASSERT_TRUE(QZSandboxSDK::setAppLaunchedForPotral(true));
    EXPECT_TRUE(QZSandboxSDK::getPotralLaunchedInfo());
    ASSERT_TRUE(store().setAppForLaunched(true, "other"));
    // Writing any other key replaces the portal entry, so the portal reader falls back to false.
    EXPECT_FALSE(QZSandboxSDK::getPotralLaunchedInfo()) << "the portal entry was replaced";
}

TEST_F(CommonSettingsTest, ForegroundMonitorNeedsExactlyYes) {
    // The policy folder must exist before files are written into it directly below.
    ASSERT_TRUE(store().commonPolicyDirURL());
    // Near misses are listed: lowercase, a trailing blank, empty, and "1". None of them counts as
    // enabled.
    for (const std::string text : {"NO", "yes", "YES ", "", "1"}) {
        // The raw string writer bypasses the store's own writer, which would only ever produce
        // "YES".
        ASSERT_TRUE(NSStringqzwriteto::writeToFile(common() / "foregroundmonitor", text));
        EXPECT_FALSE(store().isNeedForegroundMonitor()) << text;
    }
    ASSERT_TRUE(QZSandboxSDK::setForegroundMonitor(true));
    EXPECT_TRUE(QZSandboxSDK::isNeedForegroundMonitor());
}

TEST_F(CommonSettingsTest, LockTimestampFileAndFolderExcludeEachOther) {
    ASSERT_TRUE(store().commonPolicyDirURL());
    // An empty payload at the file name has to read as 0, not as a parse error.
    ASSERT_TRUE(NSStringqzwriteto::writeToFile(common() / "passcodetimestamp", ""));
    EXPECT_EQ(store().appLockTimestamp(), 0) << "empty payload";
    ASSERT_TRUE(store().setAppLockTimestamp(5));
    // The sandbox writer needs a folder at this path; a plain file already occupies the name, so
    // the write fails.
    EXPECT_FALSE(store().setSanboxAppLockTimestamp(9)) << "a file holds the folder's name";
    EXPECT_EQ(store().getSanboxAppLockTimestamp(), 0);
    // The failed sandbox write leaves the other timestamp readable and unchanged.
    EXPECT_EQ(store().appLockTimestamp(), 5);
}

// The first three cases show that strings shorter than four bytes come back unchanged. The last
// case uses bytes above 0x7f, so a signed sum decides the pivot.
TEST(KeySwap, ScramblesAroundThePivotAndUndoesItself) {
    const struct {
        std::string in, out;
    } known[] = {
        {"", ""},
        {"a", "a"},
        {"abc", "abc"},
        {"abcd", "adcb"},                                 // sum 394, pivot 2
        {"abcde", "adcbe"},                               // sum 495 = 0 mod 5, pivot 5 / 2
        {std::string("\xff\x01\x02\x03", 4), std::string("\x02\x01\xff\x03", 4)},  // signed sum 5, pivot 1
    };
    for (const auto& c : known) {
        std::string buffer = c.in;
        doKeySwap(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        EXPECT_EQ(buffer, c.out) << c.in;
    }
    // Applying the swap twice must restore any key, including odd lengths and multibyte UTF-8.
    for (const std::string key : {"0123456789abcdef", "K3y!", "a much longer key of thirty-one", "密钥密钥"}) {
        std::string buffer = key;
        doKeySwap(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        doKeySwap(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        EXPECT_EQ(buffer, key);
    }
}

TEST_F(CommonSettingsTest, EncryptionConfigurationHoldsTheScrambledKey) {
    ASSERT_TRUE(QZSandboxSDK::setEncryptKey("0123456789abcdef", "AES256"));
    auto seen = peerPayload(common() / "encryption.json");
    ASSERT_TRUE(seen);
    EXPECT_NE(seen->text.find('\n'), std::string::npos) << "pretty-printed";
    auto config = nlohmann::json::parse(seen->text);
    // The timestamp is the manual clock's start as a whole number, not the "%f" text.
    EXPECT_EQ(config["timestamp"], 1767225600);
    EXPECT_EQ(config["encryptType"], "AES256");
    std::string key = config["encryptKey"];
    // The key is stored scrambled; one further swap recovers the plain key, as the next line
    // shows.
    EXPECT_NE(key, "0123456789abcdef");
    doKeySwap(key.data(), static_cast<std::uint32_t>(key.size()));
    EXPECT_EQ(key, "0123456789abcdef");

    // "ab中c" scrambles into bytes that are no UTF-8: nothing is written.
    ASSERT_TRUE(QZSandboxSDK::cleanEncryptionConfig());
    EXPECT_FALSE(store().setEncryptKey("ab中c", "AES256"));
    // The configuration stays as it was cleared, with no partial write.
    EXPECT_EQ(peerPayload(common() / "encryption.json")->text, "");
    // Neither the plain key nor its handling may appear in the log.
    EXPECT_EQ(logText().find("0123456789abcdef"), std::string::npos);
}

TEST_F(CommonSettingsTest, WritersGiveTheWriteRealResult) {
    ASSERT_TRUE(store().setVPNAccount(Value::dict({{qzKeyVPNAccount, "first"}})));
    // A null value and a non-dictionary value are both refused, and the first account stays
    // readable.
    EXPECT_FALSE(store().setVPNAccount(Value())) << "nil";
    EXPECT_FALSE(QZSandboxSDK::setVPNAccount(Value("text"))) << "no dictionary";
    EXPECT_EQ(store().getVPNAcountInfo()[qzKeyVPNAccount], Value("first"));

    // A lock another writer holds stays busy through the waits: the write is not made and says so.
    std::ofstream(common() / "vpn.lock") << 1767225600;
    // The counter is reset so that only the waits of the next write are counted.
    lockWaits_ = 0;
    EXPECT_FALSE(QZSandboxSDK::setVPNAccount(Value::dict({{qzKeyVPNAccount, "second"}})));
    // The writer gives up after exactly kLockWaits waits, not sooner and never endlessly.
    EXPECT_EQ(lockWaits_, kLockWaits);
    EXPECT_EQ(store().getVPNAcountInfo()[qzKeyVPNAccount], Value("first"));
    // Each of these files gets a held lock, so the following writers must report failure rather
    // than pretend success.
    for (const char* file : {"passcode", "touchIDEnable", "passcodetimestamp", "username"})
        std::ofstream(common() / (std::string(file) + ".lock")) << 1767225600;
    EXPECT_FALSE(QZAppUtil::setAppLockPasscode("1"));
    EXPECT_FALSE(QZAppUtil::setTouchIDEnable(true));
    EXPECT_FALSE(QZAppUtil::setAppLockTimestamp(1));
    EXPECT_FALSE(QZSandboxSDK::setUserNameFor("u"));
    // Passing no value is expected to fail as well.
    EXPECT_FALSE(store().setManagerAppId(std::nullopt));
}

TEST_F(CommonSettingsTest, WatermarkFormsReplaceEachOther) {
    // The first watermark form holds text, sizes, and colours as strings, with no time fields.
    ASSERT_TRUE(store().tavrixWatermark("机密", "14", "12", "#FF0000", "#00FF00", std::nullopt, "1"));
    Value first = *Value::fromPlist(peer::readFile(common() / "watermark"));
    EXPECT_EQ(first, Value::dict({{"text", "机密"}, {"fsize", "14"}, {"fesize", "12"}, {"fcolor", "#FF0000"},
                                  {"fecolor", "#00FF00"}, {"showtime", "1"}}));
    // A key that the first form does not set must be absent, not stored as empty.
    EXPECT_FALSE(first.has("rd"));

    // Moving the manual clock by 1.5 s makes the second form's update_date kStart plus 1.5, which
    // is 1767225601.5.
    advance(std::chrono::milliseconds(1500));
    ASSERT_TRUE(QZSandboxSDK::setWatermark(std::nullopt, 0.25f, 0.5f, 1.0f, 0.125f));
    Value second = *Value::fromPlist(peer::readFile(common() / "watermark"));
    // Equality of the whole dictionary shows that no key of the first form survives into the
    // second.
    EXPECT_EQ(second, Value::dict({{"text", ""}, {"rgb.r", 0.25}, {"rgb.g", 0.5}, {"rgb.b", 1.0},
                                   {"alpha", 0.125}, {"update_date", 1767225601.5}}));
    // The watermark is stored as a plain plist, with no ciphered "data" key.
    ASSERT_TRUE(peerPlainPlist(common() / "watermark"));
}

TEST_F(CommonSettingsTest, LocationBelowZeroRemovesTheFileWithoutTimestamp) {
    ASSERT_TRUE(QZSandboxSDK::updateLocation(0, 0));
    // Storing (0, 0) counts as a location: zero is not below zero, so the stamp is written.
    EXPECT_EQ(stamp(), kStart);
    EXPECT_EQ(NSMutableDictionaryqzwriteto::objectWithContentOfPath(common() / "common_location.json"),
              Value::dict({{"lat", 0.0}, {"lng", 0.0}}));
    // The clock moves 3 s, so any stamp written from here on would differ from kStart.
    advance(std::chrono::seconds(3));
    // A negative latitude or a negative longitude alone is enough to remove the file.
    for (auto [lat, lng] : {std::pair{-1.0, 5.0}, std::pair{5.0, -0.5}}) {
        // The removal reports success even though nothing is written.
        EXPECT_TRUE(store().updateLocation(lat, lng));
        EXPECT_FALSE(fs::exists(common() / "common_location.json"));
        // The stamp keeps its old value, so removing the location does not count as an update.
        EXPECT_EQ(stamp(), kStart);
    }
    ASSERT_TRUE(store().updateLocation(22.5, 114));
    // The next real location stamps the advanced clock: kStart plus 3 s.
    EXPECT_EQ(stamp(), "1767225603.000000");
}

TEST_F(CommonSettingsTest, DocumentRecordsAreReadFromTheirContainer) {
    ASSERT_TRUE(store().commonPolicyDirURL());
    Value documents = Value::array({Value::dict({{"name", "a.pages"}})});
    // The documents array is wrapped under a "documents" key inside a ciphered dictionary
    // container.
    ASSERT_TRUE(NSMutableDictionaryqzwriteto::writeToFileWithDictionary(
        common() / "Pages_Documents.json",
        NSMutableDictionaryqzwriteto::dictionaryDataWithObject(Value::dict({{"documents", documents}}))));
    // The SDK reader unwraps that key and returns only the array.
    EXPECT_EQ(QZSandboxSDK::getPagesDocuments(), documents);
}

TEST_F(CommonSettingsTest, CopyOfAnApplicationFolderReplacesTheDestination) {
    // savePolicy writes com.a/policy/policy.json, giving the application folder some content to
    // copy.
    ASSERT_TRUE(store().savePolicy("p", "com.a"));
    std::ofstream(tree() / "com.a" / "note.txt") << "note";
    fs::path destination = root() / "Documents" / "copy";
    // A pre-existing folder inside the destination shows whether the copy merges or replaces.
    fs::create_directories(destination / "old");
    ASSERT_TRUE(QZSandboxSDK::copySandboxFileFrom("com.a", destination.string()));
    EXPECT_FALSE(fs::exists(destination / "old"));
    EXPECT_EQ(peer::readFile(destination / "note.txt"), "note");
    EXPECT_EQ(NSStringqzwriteto::stringWithContentOfFile(destination / "policy" / "policy.json"), Value("p"));
    // No ".qzcopy" sibling may survive the copy.
    EXPECT_FALSE(fs::exists(destination.string() + ".qzcopy"));

    // Without an application folder nothing is copied and the destination is
    // removed all the same, a file as well as a folder.
    EXPECT_FALSE(store().copySandboxFileFrom("com.none", destination));
    EXPECT_FALSE(fs::exists(destination));
    std::ofstream(destination) << "a file";
    EXPECT_FALSE(QZSandboxSDK::copySandboxFileFrom("com.none", destination.string()));
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_NE(logText().find("the destination is removed"), std::string::npos);
    // A link at the destination is what goes; the folder it names stays.
    fs::path elsewhere = root() / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep.txt") << "keep";
    // The destination becomes a symbolic link to a folder outside the copy target.
    fs::create_directory_symlink(elsewhere, destination);
    EXPECT_FALSE(store().copySandboxFileFrom("com.none", destination));
    // symlink_status is used so that the link itself, not its target, is checked for existence.
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination)));
    EXPECT_EQ(peer::readFile(elsewhere / "keep.txt"), "keep");
    fs::create_directory_symlink(elsewhere, destination);
    // Copying onto a link replaces the link with a real folder instead of writing through it into
    // the linked folder.
    ASSERT_TRUE(store().copySandboxFileFrom("com.a", destination));
    EXPECT_FALSE(fs::is_symlink(destination));
    EXPECT_EQ(peer::readFile(destination / "note.txt"), "note");
    EXPECT_EQ(peer::readFile(elsewhere / "keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere / "note.txt"));

    const struct {
        std::string appId;
        fs::path destination;
    } refused[] = {
        {"..", root() / "x"},
        {"com.a/policy", root() / "x"},
        {"com.a", "relative/dir"},
        {"com.a", groupContainer(kGroup)},
        {"com.a", groupContainer(kGroup).parent_path()},
        {"com.a", root() / "Documents"},
        {"com.a", root() / "Documents" / ".." / "Documents" / ""},
        {"com.a", root()},
        {"com.a", tree() / "com.a"},
        {"com.a", tree() / "com.a" / "policy" / "inner"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(store().copySandboxFileFrom(c.appId, c.destination)) << c.appId << " " << c.destination;
    }
    // None of the refused copies may have removed the source or Documents.
    EXPECT_TRUE(fs::exists(tree() / "com.a" / "policy" / "policy.json"));
    EXPECT_TRUE(fs::is_directory(root() / "Documents"));

    // A root not yet known is not resolved for the copy; without it the
    // destination cannot be checked against the container and stays.
    foundation::SharedInstances::resetAll();
    EXPECT_FALSE(store().copySandboxFileFrom("com.a", root() / "Documents" / "copy2"));
    EXPECT_FALSE(fs::exists(root() / "Documents" / "copy2"));
    // An existing destination is kept when the root cannot be resolved, unlike the
    // missing-application case above.
    EXPECT_FALSE(store().copySandboxFileFrom("com.a", destination));
    EXPECT_TRUE(fs::exists(destination / "note.txt"));
}

TEST_F(CommonSettingsTest, BadFilesReadAsEmptyWithALogLineAndStayAsTheyWere) {
    // The 21 bytes include a leading NUL and a trailing 0xff, so they are neither text nor any
    // plist form.
    const std::string garbage("\x00\x01not a plist at all\xff", 21);
    // A valid username container is written first; the vpn case below reuses its bytes.
    ASSERT_TRUE(store().setUserNameFor("someone"));
    const struct {
        fs::path file;
        std::string bytes;
        std::function<bool()> readsEmpty;
    } cases[] = {
        {common() / "passcode", garbage, [&] { return !store().appLockPasscode(); }},
        {common() / "touchIDEnable", "1", [&] { return !store().touchIDEnable(); }},
        {common() / "GP_errorCount.json", garbage, [&] { return store().gesturesPasswordErrorCount() == 0; }},
        {common() / "trace.plist", *Value::array({Value("com.a")}).toXmlPlist(),
         [&] { return !store().getNoTraceControlStatusWithBundleIdentifier("com.a"); }},
        {common() / "launched.plist", garbage, [&] { return store().getLaunchedInfo().isNothing(); }},
        {common() / "passcodetimestamp" / "timestamp.json", garbage,
         [&] { return store().getSanboxAppLockTimestamp() == 0; }},
        {common() / "vpn", peer::readFile(common() / "username"),  // a text container where a dictionary belongs
         [&] { return store().getVPNAcountInfo().isNothing(); }},
        {common() / "Pages_FileMD5.json", *Value::dict({{"fileMD5", "plain"}}).toXmlPlist(),
         [&] { return !store().getPagesFileMD5(); }},
        {common() / "foregroundmonitor", garbage, [&] { return !store().isNeedForegroundMonitor(); }},
    };
    for (const auto& c : cases) {
        // The timestamp case needs its parent folder created first.
        fs::create_directories(c.file.parent_path());
        std::ofstream(c.file, std::ios::binary) << c.bytes;
        // The raw bytes are read back through the same helper, so that the comparison after the
        // read matches byte for byte.
        std::string before = peer::readFile(c.file);
        std::size_t logBefore = logText().size();
        EXPECT_TRUE(c.readsEmpty()) << c.file;
        // Reading a bad file must not repair, rewrite, or remove it.
        EXPECT_EQ(peer::readFile(c.file), before) << c.file;
        // Each bad file must add at least one log line.
        EXPECT_GT(logText().size(), logBefore) << "no log line for " << c.file;
    }
    // The bad vpn case borrowed the username bytes without changing the username file.
    EXPECT_EQ(store().getUserNameFor(), "someone");
}

TEST_F(CommonSettingsTest, LockSettingsThroughTheAppUtilEntries) {
    ASSERT_TRUE(QZAppUtil::setAppLockPasscode("2580"));
    // The AppUtil entry stores the same digest form as the store's writer.
    EXPECT_EQ(QZAppUtil::appLockPasscode(), opensslMd5(root() / "scratch", "2580"));
    ASSERT_TRUE(QZAppUtil::setSanboxAppLockTimestamp(100.5));
    EXPECT_EQ(QZAppUtil::getSanboxAppLockTimestamp(), 100.5);
    ASSERT_TRUE(QZAppUtil::setGesturesPasswordErrorCount(4));
    EXPECT_EQ(QZAppUtil::gesturesPasswordErrorCount(), 4);
    ASSERT_TRUE(QZAppUtil::setTouchIDEnable(false));
    EXPECT_FALSE(QZAppUtil::touchIDEnable());
    ASSERT_TRUE(QZAppUtil::setAppLockTimeOut(15));
    ASSERT_TRUE(QZAppUtil::setManagerAppId("com.tavrix.portal"));
    // No manager application name is refused, and no file is created.
    EXPECT_FALSE(QZSandboxSDK::setManagerAppName(std::nullopt));
    EXPECT_FALSE(fs::exists(common() / "managerAppName.plist"));
}

TEST_F(CommonSettingsTest, WithoutRootEveryWriterFailsAndReadersGiveEmpty) {
    // With the shared instances reset, no sandbox root is known, so no writer has a place to
    // write.
    foundation::SharedInstances::resetAll();
    QZFileManager::shared().setQZZidMode(9);
    const std::function<bool()> writers[] = {
        [] { return QZAppUtil::setAppLockPasscode("1"); },
        [] { return QZAppUtil::setSanboxAppLockTimestamp(1); },
        [] { return QZAppUtil::setGesturesPasswordErrorCount(1); },
        [] { return QZAppUtil::setAppLockTimeOut(1); },
        [] { return QZSandboxSDK::setNoTraceControlEnable(true, "com.a"); },
        [] { return QZSandboxSDK::setValidTimeEnable(true, 1, 2, "com.a"); },
        [] { return QZSandboxSDK::enableLaunchedApp(true); },
        [] { return QZSandboxSDK::setEncryptKey("k", "t"); },
        [] { return QZSandboxSDK::setVPNAccount(Value::dict({{"a", 1}})); },
        [] { return QZSandboxSDK::setWatermark("w", 1, 1, 1, 1); },
        [] { return QZSandboxSDK::setEmmlibCurrentToastData(Value(), false); },
        [] { return QZSandboxSDK::updateLocation(1, 1); },
        [] { return QZSandboxSDK::setPagesFileMD5("m"); },
        [] { return QZSandboxSDK::copySandboxFileFrom("com.a", "/tmp/never-made-by-this-test"); },
    };
    // The index in the message identifies which writer succeeded unexpectedly.
    for (std::size_t i = 0; i < std::size(writers); ++i) EXPECT_FALSE(writers[i]()) << "writer " << i;
    EXPECT_FALSE(QZAppUtil::appLockPasscode());
    EXPECT_FALSE(QZSandboxSDK::isNeedForegroundMonitor());
    // No writer or reader may have created the common policy folder as a side effect.
    EXPECT_FALSE(fs::exists(common()));
}

// Rounds per writer process; the reader makes four times as many reads.
constexpr int kRounds = 60;
constexpr const char* kWorkerVariable = "VESKIT_SETTINGS_WORKER";

// One process of TwoProcessesNeverTearOrLoseAWrite, started by it as this
// program afresh with the variable set to its part ('A' or 'B' a writer, 'R'
// the reader) and the sandbox root it works in; skipped when run on its own.
TEST_F(CommonSettingsTest, AProcessOfTwoProcessesNeverTearOrLoseAWrite) {
    // The variable's first character is the role, and the rest is the sandbox root path of the
    // starting process.
    const char* job = std::getenv(kWorkerVariable);
    if (!job || !*job) GTEST_SKIP() << "a process that TwoProcessesNeverTearOrLoseAWrite starts";
    // The worker adopts the starter's root, so all three processes share the same files.
    foundation::sandbox::setRoot(job + 1);
    // Shared instances are rebuilt under that root before the group identifier is set again.
    foundation::SharedInstances::resetAll();
    store().setAppGroupIdentifier(kGroup);
    // Logging is turned off so that three processes do not interleave output on a shared stream.
    sys::xlog::setLevel(sys::xlog::kNone);
    // Each lock wait sleeps 1 ms instead of the requested seconds, keeping retries under
    // contention quick.
    setLockWaiter([](std::chrono::seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    if (job[0] != 'R') {
        const char mark = job[0];
        for (int i = 0; i < kRounds; ++i) {
            std::string id = std::string("com.") + mark + "." + std::to_string(i);
            // A write that reports failure (a held lock) is simply retried until it succeeds, so
            // every round lands exactly once.
            while (!store().setNoTraceControlEnable(true, id)) {
            }
            // The username is 200 copies of the mark followed by the round number. For example,
            // "AAA…A59" is 202 bytes in the last round.
            while (!store().setUserNameFor(std::string(200, mark) + std::to_string(i))) {
            }
        }
        return;
    }
    // The trace path is rebuilt under the shared root from common()'s position relative to this
    // process's own root.
    const fs::path trace = fs::path(job + 1) / fs::relative(common(), root()) / "trace.plist";
    int torn = 0;
    bool seenName = false;
    for (int i = 0; i < 4 * kRounds; ++i) {
        auto name = store().getUserNameFor();
        if (name) {
            seenName = true;
            // A whole name has at least 201 bytes, and its first character that differs from the
            // leading mark is at offset 200, where the digits begin. Anything else is a mix of two
            // writes.
            if (name->size() < 201 || name->find_first_not_of(name->front()) != 200) ++torn;
        } else if (seenName) {
            // Once a name has been seen, a read that finds none means the file vanished during a
            // rewrite.
            ++torn;
        }
        // trace.plist, whenever present, must always parse completely.
        if (fs::exists(trace) && !Value::fromPlist(peer::readFile(trace)).has_value()) ++torn;
        // A short pause spreads the reads across the writers' whole run.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(torn, 0) << "reads that saw a torn file or a name gone";
}

// Two processes write the same settings files through the lock protocol while
// a third reads them: every read sees a whole file, and no write that reported
// success is lost.
TEST_F(CommonSettingsTest, TwoProcessesNeverTearOrLoseAWrite) {
    ASSERT_TRUE(store().commonPolicyDirURL());
    pid_t processes[3];
    for (int k = 0; k < 3; ++k) {
        // Each child gets its role letter, "A", "B", or "R", followed by this process's root, and
        // runs only the worker test.
        processes[k] = ::test::startThisProgram(kWorkerVariable, std::string(1, "ABR"[k]) + root().string(),
                                                {"--gtest_filter=CommonSettingsTest.AProcessOfTwoProcessesNeverTearOrLoseAWrite",
                                                 "--gtest_brief=1"});
        ASSERT_GT(processes[k], 0);
    }
    // A non-zero exit status means a worker's own expectations failed or the process did not
    // finish.
    for (pid_t process : processes) EXPECT_EQ(::test::exitStatusOf(process), 0) << "process " << process;
    Value trace = *Value::fromPlist(peer::readFile(common() / "trace.plist"));
    // Exactly 120 entries (2 × 60) mean no merge dropped another process's key and no extra key
    // appeared.
    EXPECT_EQ(trace.count(), 2u * kRounds);
    for (char mark : {'A', 'B'})
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(trace[std::string("com.") + mark + "." + std::to_string(i)], Value(true)) << mark << i;
    auto name = store().getUserNameFor();
    ASSERT_TRUE(name);
    // The last successful write from either writer must be its final round.
    EXPECT_TRUE(*name == std::string(200, 'A') + std::to_string(kRounds - 1) ||
                *name == std::string(200, 'B') + std::to_string(kRounds - 1));
    // After both writers have finished, no lock file may remain in the folder.
    for (const std::string& entry : foundation::files::listDirectory(common()))
        EXPECT_EQ(entry.find(".lock"), std::string::npos) << entry;
}

}  // namespace
}  // namespace veskit::test
