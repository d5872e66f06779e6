// The application's app-group records under a write that fails at one step
// (injected through the file seam): the old record stays whole, as an outside
// reader (plistutil) sees it, and the writer answers false.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/foundation/FileFaults.h"
#include "tests/localstate/AppGroupFixture.h"
#include "tests/support/LumenhallTest.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appGroup/QZSaveGetAppGroupUtilMes.h"
#include "utility/sso/QZSsoManager.h"

namespace {

namespace fs = std::filesystem;
namespace files = foundation::files;
using files::FileOp;
using foundation::Value;

// Identifier of the group container; the records lie under root()/AppGroups/ followed by this
// name.
constexpr const char* kGroup = "group.com.tavrix.lumenhall";

class FailedRecordWriteTest : public test::LumenhallTest {
protected:
    fs::path container() const { return root() / "AppGroups" / kGroup; }
    // Converts the record with the outside plistutil tool, so the check reads the file as another
    // process would and not through the application's own reader.
    std::string plistutil(const fs::path& path) {
        auto [status, xml] = localstate::run("plistutil -i " + localstate::quoted(path) + " -f xml -o -");
        EXPECT_EQ(status, 0) << path;
        return xml;
    }
};

// Each of the four writers first saves "105". Then, for every write step in turn, a fault makes a
// save of "106" fail. The file must keep its bytes, still read as "105", and leave no temporary
// file behind.
TEST_F(FailedRecordWriteTest, FailedStepKeepsTheOldRecord) {
    const struct {
        const char* record;
        fs::path file;
        std::function<bool(const Value&)> write;
    } writers[] = {
        {"versions", container() / "rynInfoEdition",
         [](const Value& v) { return QZAppGroupUtil().writeDataToAppGroup(v); }},
        {"application policy", container() / "com.example.mail" / "appPolicy.pem",
         [](const Value& v) { return QZAppGroupUtil().writeDataToAppGroup(v, Value("com.example.mail")); }},
        {"sdk information", container() / "rynSDKInfo",
         [](const Value& v) { return QZSaveGetAppGroupUtilMes::writeDataToAppGroup(v); }},
        {"shared sign-in", container() / "rynSDKInfomation",
         [](const Value& v) { return QZSsoManager::writeDataToAppGroup(v, QZSsoManager::kRecordFileName); }},
    };
    for (const auto& w : writers) {
        // A first save without a fault creates the record.
        ASSERT_TRUE(w.write(Value::dict({{"com.example.mail", "105"}}))) << w.record;
        std::string before = localstate::readBytes(w.file);
        for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
            const fs::path target = w.file;
            // For the rename, the fault matches the record path exactly. For every other step it
            // matches any path that begins with the record's path, which includes a temporary file
            // named after it.
            files::testing::failNext(op, [target, op](const fs::path& p) {
                return op == FileOp::Rename ? p == target : p.string().rfind(target.string(), 0) == 0;
            });
            EXPECT_FALSE(w.write(Value::dict({{"com.example.mail", "106"}}))) << w.record << ", " << files::testing::opName(op);
            // A pending count of zero shows the fault was used, so the write really reached that
            // step.
            EXPECT_EQ(files::testing::pendingFaults(), 0u) << w.record << ", " << files::testing::opName(op) << " was never reached";
            EXPECT_EQ(localstate::readBytes(w.file), before) << w.record << ", " << files::testing::opName(op);
            std::string xml = plistutil(w.file);
            EXPECT_NE(xml.find("<string>105</string>"), std::string::npos) << w.record << ", " << files::testing::opName(op) << xml;
            // No leftover file with ".tmp." in its name may remain in the record's folder.
            for (const auto& entry : fs::directory_iterator(w.file.parent_path()))
                EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
                    << w.record << ", " << files::testing::opName(op) << ": " << entry.path().filename();
        }
    }
}

// The shared sign-in record as the sibling applications read it: a save that
// fails midway leaves the names of the earlier save.
TEST_F(FailedRecordWriteTest, FailedSignInRecordKeepsTheEarlierNames) {
    // The first save stores alice with the company ACME.
    ASSERT_TRUE(QZSsoManager::saveTheInfoDicwithUserName("alice", std::nullopt, "ACME", std::nullopt, true));
    const fs::path record = container() / QZSsoManager::kRecordFileName;
    const std::string before = localstate::readBytes(record);
    for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Rename}) {
        files::testing::failNext(op, [record](const fs::path& p) { return p.string().rfind(record.string(), 0) == 0; });
        // Saves bob with an empty company code. The successful save at the end shows that an empty
        // code removes the key.
        EXPECT_FALSE(QZSsoManager::saveTheInfoDicwithUserName("bob", std::nullopt, "", std::nullopt, false)) << files::testing::opName(op);
        EXPECT_EQ(files::testing::pendingFaults(), 0u) << files::testing::opName(op);
        EXPECT_EQ(localstate::readBytes(record), before) << files::testing::opName(op);
        auto names = QZSsoManager::readFromAppGroupRynSDKInfoEdition();
        EXPECT_EQ(names[QZSsoManager::kUserName], Value("alice")) << files::testing::opName(op);
        EXPECT_EQ(names[QZSsoManager::kCompanyCode], Value("ACME")) << files::testing::opName(op);
    }
    ASSERT_TRUE(QZSsoManager::saveTheInfoDicwithUserName("bob", std::nullopt, "", std::nullopt, false));
    auto names = QZSsoManager::readFromAppGroupRynSDKInfoEdition();
    EXPECT_EQ(names[QZSsoManager::kUserName], Value("bob"));
    EXPECT_FALSE(names.contains(QZSsoManager::kCompanyCode));
}

// The mirror fails only at the rename, and the earlier identifier stays readable.
TEST_F(FailedRecordWriteTest, FailedIdentifierMirrorKeepsTheOldIdentifier) {
    ASSERT_TRUE(QZAppGroupUtil::saveUuidInGroup("11111111-2222-3333-4444-555555555555"));
    auto path = QZAppGroupUtil::uuidGroupPath();
    ASSERT_TRUE(path);
    std::string before = localstate::readBytes(*path);
    files::testing::failNext(FileOp::Rename, [target = *path](const fs::path& p) { return p == target; });
    EXPECT_FALSE(QZAppGroupUtil::saveUuidInGroup("99999999-2222-3333-4444-555555555555"));
    EXPECT_EQ(files::testing::pendingFaults(), 0u);
    EXPECT_EQ(localstate::readBytes(*path), before);
    EXPECT_EQ(QZAppGroupUtil::readUuidFromGroup(), "11111111-2222-3333-4444-555555555555");
}

}  // namespace
