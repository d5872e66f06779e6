// Keychain items, the device identifier with its app-group mirror, the login
// credentials and the process-wide cached values.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "tests/localstate/AppGroupFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/uuid/QZGlobalValue.h"
#include "utility/uuid/QZKeychainManager.h"
#include "utility/uuid/QZPasswordTool.h"
#include "utility/uuid/UUID.h"

namespace {

using foundation::Value;
using localstate::readBytes;
using localstate::run;
namespace fs = std::filesystem;

// Upper-case version-4 UUID form: the third group starts with 4 and the fourth with 8, 9, A or B.
// A lower-case identifier would fail the match.
const std::regex kUuidForm("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");

// The helpers read the identifier from both places it is kept: the keychain item named
// UUID::kItemName, and the record file in the app group.
class DeviceIdentifierTest : public test::LumenhallTest {
protected:
    // The record's location; the tests use it to delete the record, write it by hand and compare
    // its write time.
    fs::path groupRecord() const { return *QZAppGroupUtil::uuidGroupPath(); }
    // Reads the identifier through the same archive layer the application uses, not as raw
    // keychain bytes.
    std::string keychainUuid() const { return QZKeychainManager::load(UUID::kItemName).stringValue(); }
    // A record that is absent or that fails to read gives an empty string, which never matches a
    // generated identifier.
    std::string groupUuid() const { return QZAppGroupUtil::readUuidFromGroup().value_or(""); }
    // What a reinstallation does: the application's data and every object in memory go.
    void reinstall() {
        // The keychain is not part of the wipe. The reinstall test relies on this when the
        // identifier and login come back afterwards.
        foundation::sandbox::wipeApplicationData();
        // Dropping the shared instances also drops QZGlobalValue's cached identifier, so the next
        // launch step reads storage again.
        foundation::SharedInstances::resetAll();
    }
};

// Saves a non-ASCII text and a nested dictionary and loads them back. It then checks how they are
// stored, that a second save replaces the first, and the delete rules.
TEST_F(DeviceIdentifierTest, KeychainItemsHoldArchivedTextsAndDictionaries) {
    const Value text("设备-ä");
    const Value dictionary = Value::dict({{"username", "dXNlcg=="}, {"nested", Value::dict({{"k", "v"}})}});
    QZKeychainManager::save("item.text", text);
    QZKeychainManager::save("item.dict", dictionary);
    EXPECT_EQ(QZKeychainManager::load("item.text"), text);
    EXPECT_EQ(QZKeychainManager::load("item.dict"), dictionary);

    // A generic-password item whose service and account are the name, holding a binary plist.
    auto raw = security::Keychain::copyItem({"item.dict", "item.dict", ""});
    ASSERT_TRUE(raw);
    // The first eight bytes are the binary property list header, so the item holds the archived
    // value rather than the plain string.
    EXPECT_EQ(std::string(raw->begin(), raw->begin() + 8), "bplist00");
    auto query = QZKeychainManager::getKeychainQuery("item.dict");
    EXPECT_EQ(query["kSecClass"], Value("kSecClassGenericPassword"));
    EXPECT_EQ(query["kSecAttrService"], Value("item.dict"));
    EXPECT_EQ(query["kSecAttrAccount"], Value("item.dict"));
    // With AfterFirstUnlock, the item can be read once the device has been unlocked after boot,
    // including while the app is in the background.
    EXPECT_EQ(query["kSecAttrAccessible"], Value("kSecAttrAccessibleAfterFirstUnlock"));

    QZKeychainManager::save("item.text", Value("second"));  // replaces
    EXPECT_EQ(QZKeychainManager::load("item.text"), Value("second"));
    QZKeychainManager::save("item.text", Value());  // nothing to archive: the old item is gone
    EXPECT_TRUE(QZKeychainManager::load("item.text").isNothing());
    QZKeychainManager::deleteItem("item.dict");
    EXPECT_TRUE(QZKeychainManager::load("item.dict").isNothing());
    // A name that was never saved reads as nothing, the same as a deleted one.
    EXPECT_TRUE(QZKeychainManager::load("never.stored").isNothing());
}

TEST_F(DeviceIdentifierTest, ItemThatDoesNotDecodeReadsAsNothingWithLogLine) {
    test::LogCapture log(root() / "logs");
    const std::string garbage = "bplist00 truncated";
    // Bytes that begin with the plist header but do not decode are written straight through the
    // keychain layer, bypassing the archiver.
    ASSERT_EQ(security::Keychain::setItem({UUID::kItemName, UUID::kItemName, ""},
                                          foundation::Data(garbage.begin(), garbage.end())),
              security::KeychainStatus::Success);
    // load answers nothing instead of failing, and it logs a line that names the item.
    EXPECT_TRUE(QZKeychainManager::load(UUID::kItemName).isNothing());
    EXPECT_NE(log.text().find(std::string("Unarchive of ") + UUID::kItemName + " failed:"), std::string::npos);

    // The identifier reads such an item as absent and makes a sound one in its place.
    std::string made = UUID::uuid();
    // The new identifier overwrites the item that did not decode.
    EXPECT_TRUE(std::regex_match(made, kUuidForm)) << made;
    EXPECT_EQ(keychainUuid(), made);
}

// uuid() creates the identifier on the first call, stores it in the keychain and answers the
// stored value after that. saveUUID only writes when no identifier is stored.
TEST_F(DeviceIdentifierTest, IdentifierIsMadeOnceInUpperCaseStandardForm) {
    std::string first = UUID::uuid();
    EXPECT_TRUE(std::regex_match(first, kUuidForm)) << first;
    EXPECT_EQ(UUID::uuid(), first);
    EXPECT_EQ(keychainUuid(), first);

    UUID::saveUUID("OTHER");  // an identifier is stored: nothing changes
    UUID::saveUUID("");
    EXPECT_EQ(UUID::uuid(), first);

    // The cache answers the old identifier for the rest of the process.
    EXPECT_EQ(QZGlobalValue::uuid(), first);
    // Deleting the keychain item does not reach the QZGlobalValue cache, which still answers
    // first.
    UUID::deleteUUID();
    EXPECT_TRUE(QZKeychainManager::load(UUID::kItemName).isNothing());
    EXPECT_EQ(QZGlobalValue::uuid(), first);
    UUID::saveUUID("");  // empty text is never stored
    EXPECT_TRUE(QZKeychainManager::load(UUID::kItemName).isNothing());
    // With the item gone, the given text is stored as it is, without a form check, and uuid()
    // answers it unchanged.
    UUID::saveUUID("GIVEN-ID");
    EXPECT_EQ(UUID::uuid(), "GIVEN-ID");

    UUID::deleteUUID();
    // After a delete, uuid() generates a new identifier and does not reuse either earlier value.
    std::string second = UUID::uuid();
    EXPECT_NE(second, first);
    EXPECT_NE(second, "GIVEN-ID");
}

// dealUuidAtLanchBeforeCreate reconciles the two copies at launch. Each case sets up both places,
// runs the step once and checks that both end up with the same identifier.
TEST_F(DeviceIdentifierTest, LaunchReconciliationLetsTheKeychainWin) {
    const std::string k = "11111111-2222-4333-8444-555555555555";
    const std::string g = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
    struct Case {
        const char* name;
        std::optional<std::string> keychain;  // nullopt: no item
        std::optional<std::string> group;     // nullopt: no record; "" an empty UTF-32 text
        std::string expected;                 // empty: a new identifier in both places
    };
    // Empty text counts as absent in either place: "empty keychain text, group" ends like "group
    // only". When both places are absent or empty, a new identifier goes into both.
    const Case cases[] = {
        {"both absent", std::nullopt, std::nullopt, ""},
        {"empty keychain text, empty group text", "", "", ""},
        {"group only", std::nullopt, g, g},
        {"empty keychain text, group", "", g, g},
        {"keychain only", k, std::nullopt, k},
        {"keychain, empty group text", k, "", k},
        {"different", k, g, k},
        {"equal", k, k, k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with neither an item nor a record, so nothing carries over from the
        // case before.
        UUID::deleteUUID();
        fs::remove(groupRecord());
        if (c.keychain) QZKeychainManager::save(UUID::kItemName, Value(*c.keychain));
        // The empty group text is written by hand as the byte-order mark alone, because
        // saveUuidInGroup refuses empty text.
        if (c.group && c.group->empty()) localstate::writeBytes(groupRecord(), std::string("\xFF\xFE\0\0", 4));
        if (c.group && !c.group->empty()) {
            ASSERT_TRUE(QZAppGroupUtil::saveUuidInGroup(*c.group));
        }
        // The record's write time before the call, or a default time when there is no record. Only
        // the "equal" case compares against it.
        auto groupBefore = fs::exists(groupRecord()) ? fs::last_write_time(groupRecord()) : fs::file_time_type();

        UUID::dealUuidAtLanchBeforeCreate();

        // For the generating cases, the expected value is whatever the call stored in the
        // keychain. It must still have the UUID form and also appear in the group record.
        std::string expected = c.expected.empty() ? keychainUuid() : c.expected;
        EXPECT_TRUE(std::regex_match(expected, kUuidForm)) << expected;
        EXPECT_EQ(keychainUuid(), expected);
        EXPECT_EQ(groupUuid(), expected);
        if (std::string(c.name) == "equal") {
            // When the two copies already agree, the record is not rewritten, so its write time
            // stays the same.
            EXPECT_EQ(fs::last_write_time(groupRecord()), groupBefore);
        }
    }
}

// The keychain survives reinstall() and the user defaults do not, so the identifier and the login
// come back from the keychain.
TEST_F(DeviceIdentifierTest, IdentifierAndCredentialsSurviveReinstall) {
    UUID::dealUuidAtLanchBeforeCreate();
    const std::string id = QZGlobalValue::uuid();
    ASSERT_TRUE(std::regex_match(id, kUuidForm)) << id;
    EXPECT_EQ(groupUuid(), id);
    // The two-argument form stores the user name and the password together, as the reads after
    // reinstall show.
    QZPasswordTool::saveUserName("dXNlcg==", "pa55-word");
    // A defaults value is stored only to prove that the reinstall wipes the defaults.
    ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value("session"), "__SessionToken"));
    ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().synchronize());

    reinstall();
    EXPECT_TRUE(foundation::UserDefaults::standardUserDefaults().objectForKey("__SessionToken").isNothing());
    UUID::dealUuidAtLanchBeforeCreate();
    EXPECT_EQ(QZGlobalValue::uuid(), id);
    EXPECT_EQ(QZPasswordTool::readUserName(), "dXNlcg==");
    EXPECT_EQ(QZPasswordTool::readPassWord(), "pa55-word");

    // Every application of the group removed as well: the keychain restores the mirror.
    fs::remove_all(root() / "AppGroups");
    // The reinstall also clears the cache. The launch step then reads the keychain and writes the
    // missing record again.
    reinstall();
    UUID::dealUuidAtLanchBeforeCreate();
    EXPECT_EQ(QZGlobalValue::uuid(), id);
    EXPECT_EQ(groupUuid(), id);

    // A device whose keychain lost the item takes the identifier back from the group.
    UUID::deleteUUID();
    // Now only the group record survives, and the launch step copies it back into the keychain.
    reinstall();
    UUID::dealUuidAtLanchBeforeCreate();
    EXPECT_EQ(QZGlobalValue::uuid(), id);
    EXPECT_EQ(keychainUuid(), id);
}

// The record holds the identifier wrapped by AES128Encrypt and stored as UTF-32 with a byte-order
// mark, so the outside iconv tool can decode it.
TEST_F(DeviceIdentifierTest, GroupRecordIsWrappedUtf32ThatIconvReads) {
    const std::string id = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0";
    ASSERT_TRUE(QZAppGroupUtil::saveUuidInGroup(id));
    fs::path path = groupRecord();
    EXPECT_EQ(path, foundation::sandbox::appGroupContainer("group.com.tavrix.lumenhall") / "rynInfoGroupIDs");

    auto wrapped = NSStringEncrypto::AES128Encrypt(id);
    ASSERT_TRUE(wrapped);
    std::string bytes = readBytes(path);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE\0\0", 4));  // mark, then little-endian
    // Four bytes of mark, then four bytes per character, which holds when each character of the
    // wrapped text is one byte. For example, 44 characters give 4 + 176 = 180 bytes.
    EXPECT_EQ(bytes.size(), 4 + 4 * wrapped->size());

    // Plain UTF-32 makes iconv choose the byte order from the mark and drop the mark, leaving
    // exactly the wrapped text.
    auto [status, decoded] = run("iconv -f UTF-32 -t UTF-8 " + localstate::quoted(path));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(decoded, *wrapped);
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(decoded), id);
    EXPECT_EQ(QZAppGroupUtil::readUuidFromGroup(), id);

    // A big-endian record, as another writer may leave it: the mark decides the order.
    fs::path source = root() / "plain.txt";
    localstate::writeBytes(source, *wrapped);
    auto [beStatus, bigEndian] = run("iconv -f UTF-8 -t UTF-32BE " + localstate::quoted(source));
    ASSERT_EQ(beStatus, 0);
    // The big-endian mark, followed by the same text encoded big-endian.
    localstate::writeBytes(path, std::string("\0\0\xFE\xFF", 4) + bigEndian);
    EXPECT_EQ(QZAppGroupUtil::readUuidFromGroup(), id);

    // An empty identifier is refused with false and does not touch the file.
    EXPECT_FALSE(QZAppGroupUtil::saveUuidInGroup(""));
    EXPECT_EQ(QZAppGroupUtil::readUuidFromGroup(), id);  // the old record stays
}

// Each of the three damaged records reads as nothing. The launch step then writes the record again
// from the keychain copy created at the start.
TEST_F(DeviceIdentifierTest, CorruptedGroupRecordReadsAsNothingAndIsRepaired) {
    test::LogCapture log(root() / "logs");
    const std::string id = UUID::uuid();
    // Valid UTF-32 of a text that does not unwrap, so only the unwrapping step fails.
    auto [status, notWrapped] = run("printf 'not base64!' | iconv -f UTF-8 -t UTF-32");
    ASSERT_EQ(status, 0);
    const struct {
        const char* name;
        std::string bytes;
    } records[] = {
        {"not whole UTF-32", std::string("\xFF\xFE\0\0A\0\0", 7)},
        {"no Unicode scalar", std::string("\xFF\xFE\0\0\0\xD8\0\0", 8)},
        {"no wrapped text", notWrapped},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        // Overwrites the record that the previous round repaired.
        localstate::writeBytes(groupRecord(), r.bytes);
        EXPECT_EQ(QZAppGroupUtil::readUuidFromGroup(), std::nullopt);
        UUID::dealUuidAtLanchBeforeCreate();  // the keychain copy is written over it
        EXPECT_EQ(groupUuid(), id);
    }
    std::string text = log.text();
    // Between them, the two log messages cover the decoding failures and the unwrapping failure.
    EXPECT_NE(text.find("is not UTF-32; read as empty"), std::string::npos);
    EXPECT_NE(text.find("rynInfoGroupIDs does not unwrap; read as empty"), std::string::npos);
}

// Each value is kept in its own keychain item as a dictionary with one key.
TEST_F(DeviceIdentifierTest, PasswordToolKeepsTheLastLogin) {
    EXPECT_EQ(QZPasswordTool::readUserName(), std::nullopt);
    EXPECT_EQ(QZPasswordTool::readPassWord(), std::nullopt);
    QZPasswordTool::saveUserName("5byg5LiJ");
    QZPasswordTool::savePassword("密码 with spaces");
    EXPECT_EQ(QZPasswordTool::readUserName(), "5byg5LiJ");
    EXPECT_EQ(QZPasswordTool::readPassWord(), "密码 with spaces");
    EXPECT_EQ(QZKeychainManager::load(QZPasswordTool::kUserNameItem), Value::dict({{"username", "5byg5LiJ"}}));
    EXPECT_EQ(QZKeychainManager::load(QZPasswordTool::kPasswordItem), Value::dict({{"password", "密码 with spaces"}}));

    // An item of another shape reads as nothing.
    QZKeychainManager::save(QZPasswordTool::kUserNameItem, Value("bare text"));
    // Reading expects the dictionary form, so a bare text in the same item is not taken as a user
    // name.
    EXPECT_EQ(QZPasswordTool::readUserName(), std::nullopt);

    QZPasswordTool::saveUserName("bmV3", "second");
    // Removes both items in one call.
    QZPasswordTool::deleteUsernamePassword();
    EXPECT_EQ(QZPasswordTool::readUserName(), std::nullopt);
    EXPECT_EQ(QZPasswordTool::readPassWord(), std::nullopt);
}

// QZGlobalValue caches the bundle's short version, and setters on the shared instance override the
// cached values.
TEST_F(DeviceIdentifierTest, GlobalValuesAreCachedAndAskedAgainWhenEmpty) {
    EXPECT_EQ(QZGlobalValue::appVersion(), foundation::bundle::infoValue("CFBundleShortVersionString").stringValue());
    EXPECT_EQ(QZGlobalValue::appVersion(), "1.0.0");
    QZGlobalValue::sharedInstance().setAppVersion("9.9");
    EXPECT_EQ(QZGlobalValue::appVersion(), "9.9");
    QZGlobalValue::sharedInstance().setUuid("SET-BY-CALLER");
    EXPECT_EQ(QZGlobalValue::uuid(), "SET-BY-CALLER");

    // A bundle without a version: nothing is kept, so a later call asks again.
    foundation::SharedInstances::resetAll();
    fs::path bundle = root() / "bare-bundle";
    fs::create_directories(bundle);
    foundation::bundle::setMainBundlePath(bundle);
    // The main bundle now points at a folder with no Info.plist. The answer is empty and nothing
    // is cached.
    EXPECT_EQ(QZGlobalValue::appVersion(), "");
    localstate::writeBytes(bundle / "Info.plist", *Value::dict({{"CFBundleShortVersionString", "2.3"}}).toXmlPlist());
    foundation::bundle::setMainBundlePath(bundle);
    // Because the empty answer was not kept, this call reads the newly written plist.
    EXPECT_EQ(QZGlobalValue::appVersion(), "2.3");
}

// Eight threads ask at the same moment while no identifier exists. All must get one value, the
// stored one, so only one identifier is ever created.
TEST_F(DeviceIdentifierTest, ThreadsAskingAtOnceGetOneIdentifier) {
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = QZGlobalValue::uuid(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], keychainUuid());

    // Second round: clear the cache and the keychain item, then race UUID::uuid() directly.
    foundation::SharedInstances::resetAll();
    UUID::deleteUUID();
    threads.clear();
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = UUID::uuid(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0], keychainUuid());
}

}  // namespace
