// The application's records in the app-group container, the legacy group's
// records, the group information read through the framework's container
// class, and the small holders beside them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "platform/foundation/BackupAttribute.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "tests/localstate/AppGroupFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appGroup/QZDirUtility.h"
#include "utility/appGroup/QZSaveGetAppGroupUtilMes.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;
using localstate::readBytes;
using localstate::run;
using localstate::writeBytes;
namespace fs = std::filesystem;

constexpr const char* kGroup = "group.com.tavrix.lumenhall";
constexpr const char* kLower = "group.com.pellora.emmcontroller";

class AppGroupTest : public test::LumenhallTest {
protected:
    fs::path container() const { return root() / "AppGroups" / kGroup; }
    fs::path lower() const { return root() / "AppGroups" / kLower; }
    // The application entitled to its own group and the legacy one.
    void grantLegacyGroup() { localstate::useBundleWithGroups(root(), {kGroup, kLower}); }
    void installLegacyController() {
        writeBytes(lower() / "group/dir/common/policy/launchedforApps.plist",
                   *Value::dict({{"__qzEnableLaunchedForPotral__", false}}).toXmlPlist());
    }
    // What the outside tool makes of a property-list file, as XML.
    std::string plistutil(const fs::path& path) {
        auto [status, xml] = run("plistutil -i " + localstate::quoted(path) + " -f xml -o -");
        EXPECT_EQ(status, 0) << path;
        return xml;
    }
};

// Each record here is written and read back, then inspected on disk so that the format can be
// checked as well as the round trip.
TEST_F(AppGroupTest, ApplicationRecordsLiveAtTheirPaths) {
    QZAppGroupUtil util;
    // The container is root()/AppGroups/<kGroup>, so every later path in these tests is built from
    // container() rather than asked of util.
    ASSERT_EQ(util.containerURL(), container());

    Value versions = Value::dict({{"com.example.mail", "105"}, {"com.example.docs", "7"}});
    // With no second argument the dictionary goes to the rynInfoEdition record at the top of the
    // container.
    ASSERT_TRUE(util.writeDataToAppGroup(versions));
    EXPECT_EQ(util.readFromAppGroup(), versions);
    // The outside tool parsing the file shows that it is a real property list, not only something
    // the same code can read back.
    std::string xml = plistutil(container() / "rynInfoEdition");
    EXPECT_NE(xml.find("<key>com.example.mail</key>"), std::string::npos);
    EXPECT_EQ(readBytes(container() / "rynInfoEdition").rfind("<?xml", 0), 0u);  // written as XML

    versions.set("com.example.docs", "8");  // the read-modify-write of the callers
    // Fresh instances for both the write and the read show that the record lives in the file and
    // that a new instance does not start from an empty state.
    ASSERT_TRUE(QZAppGroupUtil().writeDataToAppGroup(versions));
    EXPECT_EQ(QZAppGroupUtil().readFromAppGroup(), versions);

    Value config = Value::dict({{"vpn", Value::dict({{"ctl", 2}})}, {"name", "邮件"}});
    // A string second argument names a package folder: the dictionary is written to
    // <container>/<name>/appPolicy.pem, and it is a property list despite the .pem name.
    ASSERT_TRUE(util.writeDataToAppGroup(config, Value("com.example.mail")));
    EXPECT_EQ(Value::fromPlist(readBytes(container() / "com.example.mail" / "appPolicy.pem")), config);
    // readFromAppGroup takes a path relative to the container, so it also reaches the per-package
    // record.
    EXPECT_EQ(util.readFromAppGroup("com.example.mail/appPolicy.pem"), config);

    // The static helper keeps its own record, rynSDKInfo, in the same container, and reports the
    // same group and team as QZAppGroupUtil.
    ASSERT_TRUE(QZSaveGetAppGroupUtilMes::writeDataToAppGroup(Value::dict({{"sdk", "1"}})));
    EXPECT_EQ(Value::fromPlist(readBytes(container() / "rynSDKInfo")), Value::dict({{"sdk", "1"}}));
    EXPECT_EQ(QZSaveGetAppGroupUtilMes::readFromAppGroup(), Value::dict({{"sdk", "1"}}));
    EXPECT_EQ(QZSaveGetAppGroupUtilMes::appGroupIdentifier(), kGroup);
    EXPECT_EQ(QZSaveGetAppGroupUtilMes::teamIdentifier(), QZAppGroupUtil::teamIdentifier());
}

TEST_F(AppGroupTest, UnsafeOrMissingNamesWriteNothing) {
    test::LogCapture log(root() / "logs");
    QZAppGroupUtil util;
    const Value config = Value::dict({{"k", "v"}});
    // The names include no value, null, empty, a separator, both dot segments, a backslash, an
    // embedded zero byte (a three-byte string) and a number, so each must be refused before any
    // path is built.
    const Value names[] = {Value(), Value::null(), Value(""), Value("a/b"), Value(".."), Value("."),
                           Value("a\\b"), Value(std::string("a\0b", 3)), Value(12)};
    // stringValue is streamed only to show which name failed.
    for (const Value& name : names) EXPECT_FALSE(util.writeDataToAppGroup(config, name)) << name.stringValue();
    // A valid package name with no data fails, and so does data that is not a dictionary.
    EXPECT_FALSE(util.writeDataToAppGroup(Value(), Value("com.example.mail")));
    EXPECT_FALSE(util.writeDataToAppGroup(Value("no dictionary")));
    // Nothing at all may reach the container, so an empty listing shows that no refused call wrote
    // part of a record.
    EXPECT_TRUE(foundation::files::listDirectory(container()).empty());
    EXPECT_FALSE(fs::exists(root() / "AppGroups" / "a"));

    // Even "./rynInfoEdition", which names a real record, is refused, so only plain relative paths
    // without dot segments are read. A path such as "com.example.mail/appPolicy.pem" is still
    // accepted.
    for (const char* path : {"../outside.plist", "/etc/hosts", "a/../../b", "", "./rynInfoEdition"})
        EXPECT_EQ(util.readFromAppGroup(path), std::nullopt) << path;
    // The refusals are logged with fixed texts. The test finds them with find, so the wording must
    // stay as it is.
    EXPECT_NE(log.text().find("package configuration refused: not one path component"), std::string::npos);
    EXPECT_NE(log.text().find("record path refused"), std::string::npos);
}

TEST_F(AppGroupTest, CorruptedOrWrongTypeRecordsReadAsNothingWithLogLine) {
    test::LogCapture log(root() / "logs");
    QZAppGroupUtil util;
    // The XML is cut off inside its dict, so the record cannot be parsed.
    writeBytes(container() / "rynInfoEdition", "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    EXPECT_EQ(util.readFromAppGroup(), std::nullopt);
    // A valid binary property list that holds an array still reads as nothing, because only a
    // dictionary is accepted.
    writeBytes(container() / "rynSDKInfo", *Value::array({"not", "a", "dictionary"}).toBinaryPlist());
    EXPECT_EQ(QZSaveGetAppGroupUtilMes::readFromAppGroup(), std::nullopt);
    EXPECT_EQ(util.readFromAppGroup("missing.plist"), std::nullopt);
    std::string text = log.text();
    EXPECT_NE(text.find("record rynInfoEdition is no property list; read as empty"), std::string::npos);
    EXPECT_NE(text.find("record rynSDKInfo holds no dictionary; read as empty"), std::string::npos);
    // A missing file reads as nothing without any log line, unlike the two broken files above.
    EXPECT_EQ(text.find("missing.plist"), std::string::npos);  // a missing record is no fault

    // A corrupted record is replaced whole by the next write.
    ASSERT_TRUE(util.writeDataToAppGroup(Value::dict({{"com.example.mail", "1"}})));
    EXPECT_EQ(util.readFromAppGroup(), Value::dict({{"com.example.mail", "1"}}));
}

TEST_F(AppGroupTest, VersionRecordIsWrittenOnlyWhenItChanges) {
    fs::path path = container() / "kqAppStoreVersion";
    // The first save writes the current application version, "1.0.0", as UTF-32 text, so the
    // outside iconv tool is used to decode it.
    ASSERT_TRUE(QZAppGroupUtil::saveVersinInGroup());
    auto [status, text] = run("iconv -f UTF-32 -t UTF-8 " + localstate::quoted(path));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(text, "1.0.0");
    // The file starts with the UTF-32 little-endian byte-order mark.
    EXPECT_EQ(readBytes(path).substr(0, 4), std::string("\xFF\xFE\0\0", 4));

    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(QZAppGroupUtil::saveVersinInGroup());  // same version: no write
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The test takes an unchanged inode as the sign that the second save did not replace the file.
    EXPECT_EQ(after.st_ino, before.st_ino);

    // Changing the shared version makes the next save write again.
    QZGlobalValue::sharedInstance().setAppVersion("2.0.1");
    ASSERT_TRUE(QZAppGroupUtil::saveVersinInGroup());
    EXPECT_EQ(run("iconv -f UTF-32 -t UTF-8 " + localstate::quoted(path)).second, "2.0.1");
}

TEST_F(AppGroupTest, VoipTokenExpiryGoesIntoTheFrameworkPolicyFolder) {
    fs::path folder = container() / "group/dir/common/policy";
    fs::path path = folder / "tavrix_voipTokenExpiredTime.plist";
    // With the policy folder absent the call writes nothing and does not make the folder.
    QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(86400);
    EXPECT_FALSE(fs::exists(folder)) << "the framework's folder is never made here";

    fs::create_directories(folder);
    const double now = 1767225600;  // the manual clock's wall time
    // Lifetimes below 3600 (1800, and 3599.9 just under the limit) are stored as 259200. From 3600
    // upward the lifetime is stored as given, so the limit itself is kept.
    const struct { double lifetime; double expected; } cases[] = {{1800, 259200}, {3599.9, 259200}, {3600, 3600}, {86400, 86400}};
    for (const auto& c : cases) {
        QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(c.lifetime);
        // lastDate is the clock's time at the call and expiredDate is the lifetime after the rule
        // above. Both are compared as doubles.
        EXPECT_EQ(Value::fromPlist(readBytes(path)), Value::dict({{"lastDate", now}, {"expiredDate", c.expected}}))
            << c.lifetime;
    }
    std::string xml = plistutil(path);
    EXPECT_NE(xml.find("<real>86400"), std::string::npos) << "doubles, as the readers expect: " << xml;
    EXPECT_NE(xml.find("<real>1767225600"), std::string::npos) << xml;
    // Moving the manual clock by 90 seconds moves lastDate by 90, which shows that each call
    // stamps the current time.
    advance(std::chrono::seconds(90));
    QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(1800);
    EXPECT_EQ((*Value::fromPlist(readBytes(path)))["lastDate"], Value(now + 90));
}

TEST_F(AppGroupTest, LegacyGroupIsLeftAloneWithoutItsEntitlement) {
    // Without the legacy entitlement each legacy call either reads as empty or does nothing, and
    // none of them makes the legacy folder.
    EXPECT_FALSE(QZAppGroupUtil::isInstalledLowerRYN());
    EXPECT_EQ(QZAppGroupUtil::getTheLowerAppMesInAppGroup(), Value::array());
    EXPECT_TRUE(QZAppGroupUtil::getTheGroupPolicyFilesOfZidController().empty());
    EXPECT_FALSE(QZAppGroupUtil::writeDataToLowerAppGroup(Value::dict({{"appBundles", Value::array({"a"})}})));
    EXPECT_EQ(QZAppGroupUtil::readFromLowerAppGroup(), std::nullopt);
    QZAppGroupUtil::setValidTimeForPotralWithLowerRYNWithBundleID("com.example.mail");
    QZAppGroupUtil::deleteTheMarkOfLowerRYN();
    EXPECT_FALSE(fs::exists(lower()));
}

TEST_F(AppGroupTest, LegacyControllerRecords) {
    grantLegacyGroup();
    EXPECT_EQ(QZAppGroupUtil::appGroupIdentifier(), kGroup);  // sorted: legacy first, ours second
    EXPECT_FALSE(QZAppGroupUtil::isInstalledLowerRYN());
    EXPECT_EQ(QZAppGroupUtil::getTheLowerAppMesInAppGroup(), Value::array());
    // Before the legacy controller counts as installed, the validity call writes nothing.
    QZAppGroupUtil::setValidTimeForPotralWithLowerRYNWithBundleID("com.example.mail");
    EXPECT_FALSE(fs::exists(lower() / "group/dir/com.example.mail"));

    // An empty launched-for-portal record does not count as installed.
    writeBytes(lower() / "group/dir/common/policy/launchedforApps.plist", *Value::dict({}).toXmlPlist());
    // An empty dictionary in launchedforApps.plist does not count as installed, while
    // installLegacyController's dictionary with a false flag does.
    EXPECT_FALSE(QZAppGroupUtil::isInstalledLowerRYN());
    installLegacyController();
    ASSERT_TRUE(QZAppGroupUtil::isInstalledLowerRYN());

    // The "common" and "(null)" folders are not application folders and must be left out of the
    // list.
    for (const char* name : {"com.example.mail", "com.example.docs", "common", "(null)"})
        fs::create_directories(lower() / "group/dir" / name);
    const std::vector<std::string> folders = {"com.example.docs", "com.example.mail"};
    // The folder names come back sorted, so docs comes before mail.
    EXPECT_EQ(QZAppGroupUtil::getTheGroupPolicyFilesOfZidController(), folders);
    // With no rynLowerInfoEdition record, the legacy application list is taken from those folder
    // names.
    EXPECT_EQ(QZAppGroupUtil::getTheLowerAppMesInAppGroup(), Value::array({"com.example.docs", "com.example.mail"}));

    Value record = Value::dict({{"appBundles", Value::array({"com.example.crm"})}});
    ASSERT_TRUE(QZAppGroupUtil::writeDataToLowerAppGroup(record));
    // The record is written at the top of the legacy container, not under group/dir.
    EXPECT_EQ(Value::fromPlist(readBytes(lower() / "rynLowerInfoEdition")), record);
    EXPECT_EQ(QZAppGroupUtil::readFromLowerAppGroup(), record);
    // Once the record has appBundles, its list is used instead of the folder names.
    EXPECT_EQ(QZAppGroupUtil::getTheLowerAppMesInAppGroup(), Value::array({"com.example.crm"}));
    ASSERT_TRUE(QZAppGroupUtil::writeDataToLowerAppGroup(Value::dict({{"other", 1}})));
    // A record without appBundles gives nothing at all, not the folder list.
    EXPECT_TRUE(QZAppGroupUtil::getTheLowerAppMesInAppGroup().isNothing());

    // The validity record of an application whose policy folder is not there yet.
    QZAppGroupUtil::setValidTimeForPotralWithLowerRYNWithBundleID("com.example.new");
    fs::path valid = lower() / "group/dir/com.example.new/policy/validTime.plist";
    // The validity record holds the flag true, a fixed lifetime of 86400.0 and the manual clock's
    // time as the update time.
    EXPECT_EQ(Value::fromPlist(readBytes(valid)),
              Value::dict({{"ValidTimeEnable", true}, {"ValidOutTime", 86400.0}, {"ValidUpdateTime", 1767225600.0}}));
    std::string xml = plistutil(valid);
    EXPECT_NE(xml.find("<true/>"), std::string::npos);
    EXPECT_NE(xml.find("<real>86400"), std::string::npos);

    // Clearing removes the whole package folder, not only its policy file.
    QZAppGroupUtil::clearThePolicyOfLowerRYNWithBundleID("com.example.new");
    EXPECT_FALSE(fs::exists(lower() / "group/dir/com.example.new"));
    // Empty, dot and separator names must change nothing for either call, so no legacy folder or
    // file can be removed or made outside group/dir.
    for (const char* bad : {"", ".", "..", "a/b", "../AppGroups"}) {
        QZAppGroupUtil::clearThePolicyOfLowerRYNWithBundleID(bad);
        QZAppGroupUtil::setValidTimeForPotralWithLowerRYNWithBundleID(bad);
    }
    EXPECT_TRUE(fs::exists(lower() / "group/dir/com.example.mail")) << "the legacy folder itself stays";
    EXPECT_TRUE(fs::exists(lower() / "rynLowerInfoEdition"));
    EXPECT_FALSE(fs::exists(lower() / "group/policy"));

    // With the mark removed the controller no longer counts as installed, and the list reads as
    // empty again.
    QZAppGroupUtil::deleteTheMarkOfLowerRYN();
    EXPECT_FALSE(QZAppGroupUtil::isInstalledLowerRYN());
    EXPECT_EQ(QZAppGroupUtil::getTheLowerAppMesInAppGroup(), Value::array());
}

TEST_F(AppGroupTest, GroupInfoReadsTheFrameworksCipheredRecords) {
    // With no group/info folder the result is empty and no error is raised.
    EXPECT_TRUE(QZAppGroupUtil::groupInfo().empty());  // no folder yet

    test::LogCapture log(root() / "logs");
    fs::path info = container() / "group" / "info";
    fs::create_directories(info);
    // Records as a managed application's engine leaves them, written by another process.
    auto engineWrites = [&](const std::string& name, const char* kind, const std::string& payload) {
        // The writer runs as a separate process with LUMENHALL_HOME set to root(). The kind names
        // how the payload is stored, and the payload is passed inside single quotes. ASSERT here
        // only leaves the lambda.
        auto [status, output] = run("LUMENHALL_HOME=" + localstate::quoted(root()) + " " VESKIT_RECORD_WRITER " " +
                                    localstate::quoted(info / name) + " " + kind + " '" + payload + "'");
        ASSERT_EQ(status, 0) << name << output;
    };
    const Value mail = Value::dict({{"CFBundleIdentifier", "com.example.mail"},
                                    {"CFBundleShortVersionString", "1.2#qze3.4"},
                                    {"CFBundleDisplayName", "邮件"},
                                    {"CFBundleURLSchemes", Value::array({"mail"})}});
    // The mail record holds the whole dictionary as JSON and is marked as needed with "YES".
    engineWrites("com.example.mail.xml", "dictionary", *mail.toJson());
    engineWrites("com.example.mail_need.json", "string", "YES");
    // The docs record holds its dictionary as a JSON string.
    engineWrites("com.example.docs.xml", "string", R"({"CFBundleIdentifier":"com.example.docs","n":2})");
    engineWrites("com.example.docs_need.json", "string", "NO");
    // array.xml is a valid record whose JSON is not a dictionary. plain.xml is an unciphered
    // property list and broken.xml is not a record at all.
    engineWrites("array.xml", "string", "[1,2]");
    writeBytes(info / "plain.xml", *Value::dict({{"CFBundleIdentifier", "com.example.plain"}}).toXmlPlist());
    writeBytes(info / "broken.xml", "\x01\x02 not a record");
    ASSERT_NE(readBytes(info / "com.example.mail.xml").find("<key>data</key>"), std::string::npos);
    // The payload is in a data key and its text does not appear in the file, so the reader must
    // decipher it.
    ASSERT_EQ(readBytes(info / "com.example.mail.xml").find("com.example.mail"), std::string::npos) << "ciphered";

    const Value::Array expected = {Value::dict({{"CFBundleIdentifier", "com.example.docs"}, {"n", 2}}), mail};
    // Only docs and mail give entries, docs first. The array, the plain property list and the
    // broken file give nothing.
    EXPECT_EQ(QZAppGroupUtil::groupInfo(), expected);
    // The JSON text of the docs record is logged under tempObj.
    EXPECT_NE(log.text().find("tempObj {\"CFBundleIdentifier\":\"com.example.docs\""), std::string::npos);
}

TEST_F(AppGroupTest, LaunchedForPortalFlagReachesTheFrameworkAndTheLegacyController) {
    fs::path ours = container() / "group/dir/common/policy/launchedforApps.plist";
    // Unlike the VoIP record, this call makes the policy folder in the application's own
    // container.
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
    EXPECT_EQ(Value::fromPlist(readBytes(ours)), Value::dict({{"__qzEnableLaunchedForPotral__", true}}));
    EXPECT_FALSE(fs::exists(lower()));

    // Shared instances are reset before the new bundle is used, so that the next calls read its
    // entitlements.
    foundation::SharedInstances::resetAll();
    grantLegacyGroup();
    // With the legacy entitlement but no installed controller, the legacy file is not written.
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);  // legacy controller not installed
    EXPECT_FALSE(fs::exists(lower() / "group/dir/common/policy/launchedforApps.plist"));
    installLegacyController();
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
    fs::path legacy = lower() / "group/dir/common/policy/launchedforApps.plist";
    EXPECT_EQ(Value::fromPlist(readBytes(legacy)), Value::dict({{"__qzEnableLaunchedForPotral__", true}}));
    // The legacy file is written as XML.
    EXPECT_EQ(readBytes(legacy).rfind("<?xml", 0), 0u);
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(false);
    EXPECT_EQ(Value::fromPlist(readBytes(legacy)), Value::dict({{"__qzEnableLaunchedForPotral__", false}}));
    // A false flag also reaches both files.
    EXPECT_EQ(Value::fromPlist(readBytes(ours)), Value::dict({{"__qzEnableLaunchedForPotral__", false}}));
}

TEST_F(AppGroupTest, DirectoryHelperMakesMarkedFoldersInDocuments) {
    // true asks for a folder under documents() that is excluded from backup.
    auto path = QZDirUtility::directoryOfName("downloads", true);
    ASSERT_TRUE(path);
    EXPECT_EQ(fs::path(*path), foundation::sandbox::documents() / "downloads");
    EXPECT_TRUE(fs::is_directory(*path));
    EXPECT_TRUE(foundation::files::isExcludedFromBackup(*path));

    auto plain = QZDirUtility::directoryOfName("cache/images", false);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(fs::is_directory(*plain));
    EXPECT_FALSE(foundation::files::isExcludedFromBackup(*plain));
    // A folder that already exists is returned as it is. It is not marked, even when marking is
    // asked for.
    EXPECT_EQ(QZDirUtility::directoryOfName("cache/images", true), plain);  // existing: left as it is
    EXPECT_FALSE(foundation::files::isExcludedFromBackup(*plain));

    // Empty, parent, absolute and dot-segment names give nothing, so only plain relative paths
    // under documents() are made.
    for (const char* bad : {"", "..", "../outside", "/abs", "a/./b"}) EXPECT_EQ(QZDirUtility::directoryOfName(bad, true), std::nullopt) << bad;
    // Marking a path that does not exist fails.
    EXPECT_FALSE(QZDirUtility::addSkipBackupAttributeToItemAtURL((root() / "missing").string()));
}

}  // namespace
