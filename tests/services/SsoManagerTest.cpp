// Credential sharing: what a sibling application reads from the shared
// keychain group and the app-group record, and that no password reaches the
// shared container.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Sandbox.h"
#include "platform/security/Keychain.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/sso/QZSsoManager.h"

namespace {

namespace fs = std::filesystem;

class SsoManagerTest : public test::LumenhallTest {
protected:
    // Dereferences the container path at once, so the app group must resolve in the test sandbox.
    fs::path container() { return *QZAppGroupUtil().containerURL(); }
    fs::path record() { return container() / "rynSDKInfomation"; }

    // Reads an item the way a sibling application of the same group does.
    std::optional<std::string> siblingReads(const std::string& item) {
        // The item is looked up by its name in the shared keychain group; nullopt means nothing is
        // stored under it.
        auto data = security::Keychain::copyItem({item, item, "group.com.tavrix.lumenhall"});
        if (!data) return std::nullopt;
        // The stored data is a property list whose "ryn.com.tavrix.portal" entry holds AES-wrapped
        // text; the three bracketed strings tell a bad archive, a missing text and a failed unwrap
        // apart from an absent item.
        auto archived = foundation::Value::fromPlist(std::string(data->begin(), data->end()));
        if (!archived) return std::string("<no archive>");
        const auto* wrapped = (*archived)["ryn.com.tavrix.portal"].asString();
        if (!wrapped) return std::string("<no text>");
        return NSStringEncrypto::AES128Decrypt(*wrapped).value_or("<does not unwrap>");
    }

    // Every byte under the app-group folder.
    std::string everythingShared() {
        std::string all;
        // Walks the whole AppGroups tree and joins the bytes of every regular file, so one search
        // covers all shared files.
        for (const auto& entry : fs::recursive_directory_iterator(foundation::sandbox::root() / "AppGroups")) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            all += bytes.str();
        }
        return all;
    }
};

TEST_F(SsoManagerTest, SiblingReadsNameAndPasswordFromTheSharedGroupOnly) {
    QZSsoManager::saveUserName("alice", "s3cret-pw", "", "", true);

    EXPECT_EQ(siblingReads(QZSsoManager::kUserName), "alice");
    EXPECT_EQ(siblingReads(QZSsoManager::kPassword), "s3cret-pw");
    EXPECT_EQ(siblingReads(QZSsoManager::kCompanyCode), std::nullopt);
    EXPECT_EQ(siblingReads(QZSsoManager::kToken), std::nullopt);
    // The saving application reads the plain password back too.
    EXPECT_EQ(QZSsoManager::readSharedItem(QZSsoManager::kPassword), "s3cret-pw");

    // The record: the user name and the way, nothing secret.
    auto plain = QZSsoManager::readFromAppGroupRynSDKInfoEdition();
    EXPECT_EQ(plain, (foundation::Value::Dictionary{{"ryn.com.tavrix.portal.username", "alice"},
                                                    {"ryn.com.tavrix.portal.way", "GROUP"}}));
    const auto shared = everythingShared();
    // Neither the plain password, its AES-wrapped form nor a password key appears in any shared
    // file.
    EXPECT_EQ(shared.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(shared.find(*NSStringEncrypto::AES128Encrypt("s3cret-pw")), std::string::npos);
    EXPECT_EQ(shared.find("ryn.com.tavrix.portal.password"), std::string::npos);

    // An outside tool reads the record as a property list.
    auto [status, out] = test::runCommand("plistutil -i '" + record().string() + "' -f xml");
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("ryn.com.tavrix.portal.way"), std::string::npos);
}

TEST_F(SsoManagerTest, LaterSaveReplacesItemsAndRecord) {
    QZSsoManager::saveUserName("bob", "pw1", "ACME", "tok", false);
    EXPECT_EQ(siblingReads(QZSsoManager::kCompanyCode), "ACME");
    EXPECT_EQ(siblingReads(QZSsoManager::kToken), "tok");
    auto first = QZSsoManager::readFromAppGroupRynSDKInfoEdition();
    EXPECT_EQ(first["ryn.com.tavrix.portal.way"], foundation::Value("KEYCHAIN"));
    EXPECT_EQ(first["ryn.com.tavrix.portal.companycode"], foundation::Value("ACME"));
    // The token goes to the keychain only, never into the record.
    EXPECT_FALSE(first.contains("ryn.com.tavrix.portal.token"));

    // A nullopt password and empty company code and token remove the earlier items, and the record
    // shrinks back to user name and way.
    QZSsoManager::saveUserName("carol", std::nullopt, "", "", true);
    EXPECT_EQ(siblingReads(QZSsoManager::kUserName), "carol");
    EXPECT_EQ(siblingReads(QZSsoManager::kPassword), std::nullopt);
    EXPECT_EQ(siblingReads(QZSsoManager::kCompanyCode), std::nullopt);
    EXPECT_EQ(siblingReads(QZSsoManager::kToken), std::nullopt);
    auto second = QZSsoManager::readFromAppGroupRynSDKInfoEdition();
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(second["ryn.com.tavrix.portal.way"], foundation::Value("GROUP"));
}

TEST_F(SsoManagerTest, MissingOrForeignRecordReadsEmpty) {
    EXPECT_TRUE(QZSsoManager::readFromAppGroupRynSDKInfoEdition().empty());
    fs::create_directories(container());
    // Bytes that do not parse as a property list read as an empty record, as a missing file does.
    std::ofstream(record()) << "not a plist";
    EXPECT_TRUE(QZSsoManager::readFromAppGroupRynSDKInfoEdition().empty());
    // A record name that climbs out with ".." is refused, and nothing appears beside the
    // container.
    EXPECT_FALSE(QZSsoManager::writeDataToAppGroup(foundation::Value::dict({{"a", "b"}}), "../escape"));
    EXPECT_FALSE(fs::exists(container().parent_path() / "escape"));
}

}  // namespace
