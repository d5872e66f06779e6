/*
 * Tests the Keychain's static calls, with items told apart by service, account and access group.
 * The cases check the returned statuses, listing a service's items, survival of items after
 * application data is wiped, and the two files on disk, a 32-byte key and a sealed items file,
 * both private and free of plain text. Altered or missing files must read as holding no items,
 * stay untouched by reads and be replaced by the next write. A final case has four threads adding
 * items at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using foundation::Data;
using security::Keychain;
using security::KeychainItemKey;
using security::KeychainStatus;

// Turns a string into the Data byte vector that copyItem returns, so results compare directly.
Data bytesOf(std::string_view s) { return Data(s.begin(), s.end()); }

// Masking with 07777 drops the file-type bits, leaving modes such as 0600 or 0700 to compare; a
// failed stat gives 0, which no expected mode equals.
unsigned fileMode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Both paths are worked out on each call under sandbox::keychain(), the folder the altered-files
// test moves per case with setRoot.
class KeychainTest : public test::LumenhallTest {
protected:
    fs::path itemsFile() { return foundation::sandbox::keychain() / "items.sealed"; }
    fs::path keyFile() { return foundation::sandbox::keychain() / "items.key"; }
};

// Keys whose service and account are the same string, with an empty access group.
const KeychainItemKey kUuid{"com.tavrix.ios.zid.uuid", "com.tavrix.ios.zid.uuid", ""};
const KeychainItemKey kPassword{"com.tavrix.zid.ios.password", "com.tavrix.zid.ios.password", ""};

// A missing item copies as nothing and fails update and delete with ItemNotFound; a second addItem
// is DuplicateItem and keeps "first", while updateItem and setItem replace the data.
TEST_F(KeychainTest, StatusesFollowThePlatform) {
    EXPECT_FALSE(Keychain::copyItem(kUuid));
    EXPECT_EQ(Keychain::updateItem(kUuid, bytesOf("x")), KeychainStatus::ItemNotFound);
    EXPECT_EQ(Keychain::deleteItem(kUuid), KeychainStatus::ItemNotFound);

    EXPECT_EQ(Keychain::addItem(kUuid, bytesOf("first")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::addItem(kUuid, bytesOf("second")), KeychainStatus::DuplicateItem);
    EXPECT_EQ(Keychain::copyItem(kUuid), bytesOf("first"));

    EXPECT_EQ(Keychain::updateItem(kUuid, bytesOf("updated")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::copyItem(kUuid), bytesOf("updated"));
    EXPECT_EQ(Keychain::setItem(kUuid, bytesOf("set")), KeychainStatus::Success);
    EXPECT_EQ(Keychain::copyItem(kUuid), bytesOf("set"));

    // Service, account and access group all tell items apart.
    const KeychainItemKey others[] = {
        {kUuid.service, "other account", ""}, {"other service", kUuid.account, ""}, {kUuid.service, kUuid.account, "group.shared"}};
    for (const auto& k : others) {
        EXPECT_FALSE(Keychain::copyItem(k)) << k.service << "/" << k.account << "/" << k.accessGroup;
        EXPECT_EQ(Keychain::setItem(k, bytesOf(k.service + k.account + k.accessGroup)), KeychainStatus::Success);
    }
    // Storing the three neighbours left kUuid's "set" in place, so no field alone decides which
    // item is meant.
    EXPECT_EQ(Keychain::copyItem(kUuid), bytesOf("set"));

    // Binary data, NUL bytes and the empty data come back unchanged.
    const Data binary{0, 1, 0, 255, 0};
    EXPECT_EQ(Keychain::setItem(kPassword, binary), KeychainStatus::Success);
    EXPECT_EQ(Keychain::copyItem(kPassword), binary);
    EXPECT_EQ(Keychain::setItem(kPassword, Data{}), KeychainStatus::Success);
    EXPECT_EQ(Keychain::copyItem(kPassword), Data{});

    EXPECT_EQ(Keychain::deleteItem(kUuid), KeychainStatus::Success);
    EXPECT_FALSE(Keychain::copyItem(kUuid));
    EXPECT_EQ(Keychain::deleteItem(kUuid), KeychainStatus::ItemNotFound);
    // Deleting kUuid did not touch the item that differs only by access group.
    EXPECT_EQ(Keychain::copyItem(others[2]), bytesOf(kUuid.service + kUuid.account + "group.shared"));
}

TEST_F(KeychainTest, ItemsOfAService) {
    ASSERT_EQ(Keychain::setItem({"svc", "b", "group.x"}, bytesOf("2")), KeychainStatus::Success);
    ASSERT_EQ(Keychain::setItem({"svc", "a", ""}, bytesOf("1")), KeychainStatus::Success);
    ASSERT_EQ(Keychain::setItem({"other", "a", ""}, bytesOf("3")), KeychainStatus::Success);

    // Without a group both svc items come back, from either group, and the "other" service's item
    // does not; a comes first though b was stored first.
    auto all = Keychain::copyItems("svc");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].account, "a");
    EXPECT_EQ(all[0].data, bytesOf("1"));
    EXPECT_EQ(all[1].account, "b");
    EXPECT_EQ(all[1].accessGroup, "group.x");

    // Naming an access group keeps only that group's item.
    auto grouped = Keychain::copyItems("svc", "group.x");
    ASSERT_EQ(grouped.size(), 1u);
    EXPECT_EQ(grouped[0].data, bytesOf("2"));
    EXPECT_TRUE(Keychain::copyItems("none").empty());
}

TEST_F(KeychainTest, SurvivesAReinstallThatDropsUserDefaults) {
    ASSERT_EQ(Keychain::setItem(kUuid, bytesOf("A1B2C3D4-0000-0000-0000-000000000000")), KeychainStatus::Success);
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.setObject("token", "__SessionToken"));
    ASSERT_TRUE(defaults.synchronize());

    // Both the application's data and every shared instance are dropped, as a reinstall would do.
    foundation::sandbox::wipeApplicationData();
    foundation::SharedInstances::resetAll();

    // The defaults lost the token while the keychain item came back unchanged.
    EXPECT_TRUE(defaults.objectForKey("__SessionToken").isNothing());
    EXPECT_EQ(Keychain::copyItem(kUuid), bytesOf("A1B2C3D4-0000-0000-0000-000000000000"));
}

TEST_F(KeychainTest, FilesAreSealedAndPrivate) {
    const std::string secret = "correct-horse-battery-staple";
    ASSERT_EQ(Keychain::setItem(kPassword, bytesOf(secret)), KeychainStatus::Success);
    auto keyBefore = files::readFile(keyFile());
    auto sealedBefore = files::readFile(itemsFile());
    ASSERT_TRUE(keyBefore && sealedBefore);
    // The key file holds exactly 32 bytes.
    EXPECT_EQ(keyBefore->size(), 32u);

    ASSERT_EQ(Keychain::setItem(kPassword, bytesOf(secret)), KeychainStatus::Success);
    EXPECT_EQ(files::readFile(keyFile()), keyBefore);           // the key is made once
    EXPECT_NE(files::readFile(itemsFile()), sealedBefore);      // a fresh nonce per write

    // Each file in the keychain folder is 0600 and holds neither the secret nor the service name
    // as plain bytes; the folder itself is 0700.
    for (const auto& name : files::listDirectory(foundation::sandbox::keychain())) {
        fs::path p = foundation::sandbox::keychain() / name;
        EXPECT_EQ(fileMode(p), 0600u) << name;
        auto bytes = files::readFile(p);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->find(secret), std::string::npos) << name;
        EXPECT_EQ(bytes->find(kPassword.service), std::string::npos) << name;  // names are sealed too
    }
    EXPECT_EQ(fileMode(foundation::sandbox::keychain()), 0700u);
}

TEST_F(KeychainTest, AlteredFilesReadAsNoItemsUntilTheNextWrite) {
    using Mutation = std::function<void(const fs::path& items, const fs::path& key)>;
    // XOR with 0x01 flips the lowest bit of one byte; a negative offset counts back from the end,
    // so -1 on a 100-byte file flips index 99.
    auto flipByteAt = [](long offsetFromStart) {
        return [offsetFromStart](const fs::path& items, const fs::path&) {
            auto bytes = *files::readFile(items);
            std::size_t at = offsetFromStart >= 0 ? static_cast<std::size_t>(offsetFromStart)
                                                  : bytes.size() - static_cast<std::size_t>(-offsetFromStart);
            bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
            ASSERT_TRUE(files::writeFileAtomic(items, bytes));
        };
    };
    const struct {
        const char* name;
        Mutation mutate;
    } cases[] = {
        {"header", flipByteAt(0)},
        {"nonce", flipByteAt(6)},
        {"ciphertext", flipByteAt(20)},
        {"tag", flipByteAt(-1)},
        {"truncated", [](const fs::path& items, const fs::path&) {
             auto bytes = *files::readFile(items);
             ASSERT_TRUE(files::writeFileAtomic(items, bytes.substr(0, bytes.size() - 20)));
         }},
        {"empty", [](const fs::path& items, const fs::path&) { ASSERT_TRUE(files::writeFileAtomic(items, "")); }},
        {"other key", [](const fs::path&, const fs::path& key) {
             ASSERT_TRUE(files::writeFileAtomic(key, std::string(32, 'k')));
         }},
        {"short key", [](const fs::path&, const fs::path& key) { ASSERT_TRUE(files::writeFileAtomic(key, "short")); }},
        {"key missing", [](const fs::path&, const fs::path& key) { fs::remove(key); }},
    };
    // A new temporary root per case, so each case starts from empty keychain files and none sees
    // the previous case's writes.
    for (const auto& c : cases) {
        test::TempDir caseRoot("keychain-case");
        foundation::sandbox::setRoot(caseRoot.path());
        ASSERT_EQ(Keychain::setItem(kPassword, bytesOf("secret password")), KeychainStatus::Success) << c.name;
        c.mutate(itemsFile(), keyFile());
        auto altered = files::readFile(itemsFile());

        // Damaged files read as no items at all: copy, listing and delete all find nothing.
        EXPECT_FALSE(Keychain::copyItem(kPassword)) << c.name;
        EXPECT_TRUE(Keychain::copyItems(kPassword.service).empty()) << c.name;
        EXPECT_EQ(Keychain::deleteItem(kPassword), KeychainStatus::ItemNotFound) << c.name;
        EXPECT_EQ(files::readFile(itemsFile()), altered) << c.name;  // reads leave the file alone

        // The next write starts afresh and is readable again.
        EXPECT_EQ(Keychain::addItem(kUuid, bytesOf("new")), KeychainStatus::Success) << c.name;
        EXPECT_EQ(Keychain::copyItem(kUuid), bytesOf("new")) << c.name;
        EXPECT_FALSE(Keychain::copyItem(kPassword)) << c.name;
    }
}

// Four threads each add ten items with their own accounts, such as "2-7" for thread 2's eighth
// item, and read each back at once; all 40 must be listed at the end, so no write was lost.
TEST_F(KeychainTest, ConcurrentWriters) {
    constexpr int kThreads = 4;
    constexpr int kItems = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kItems; ++i) {
                std::string account = std::to_string(t) + "-" + std::to_string(i);
                EXPECT_EQ(Keychain::addItem({"svc", account, ""}, bytesOf(account)), KeychainStatus::Success);
                EXPECT_EQ(Keychain::copyItem({"svc", account, ""}), bytesOf(account));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(Keychain::copyItems("svc").size(), static_cast<std::size_t>(kThreads * kItems));
}

}  // namespace
