// The application detail screen's blocks: the information rows and the policy
// notice lines of both policy forms.

#include <gtest/gtest.h>

#include <filesystem>

#include "model/app/QZModelAppCommonInfo.h"
#include "model/policy/QZAppPermissionDocument.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "platform/system/LocalAuthentication.h"
#include "tests/support/LumenhallTest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;
using Lines = std::vector<std::string>;

Lines notices(std::initializer_list<const char*> suffixes) {
    Lines lines;
    for (const char* suffix : suffixes)
        lines.push_back(QZLocalizedString(std::string("QZNewAppDetailViewController_app_policy_") + suffix));
    return lines;
}

class DetailPolicySummaryTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        QZLocalPersistenceUtil::sharedInstance().setClientUserId("u1");
    }
    QZModelAppCommonInfo recordWithPolicy(std::optional<std::string> policy, std::optional<std::string> global = {}) {
        QZModelAppCommonInfo record;
        record.appPolicyConfig = std::move(policy);
        record.global = std::move(global);
        return record;
    }
};

TEST_F(DetailPolicySummaryTest, AppPermissionTemplates) {
    const Lines allOn = notices({"waterMark", "shots", "clipboard", "file", "vpn", "wifi", "mobile", "audio",
                                 "bluetooth", "camera", "location", "media_res", "print", "airdrop"});
    EXPECT_EQ(recordWithPolicy(QZAppPermissionDocument::allOnTemplate()).dealWithPolicyModel(), allOn);
    EXPECT_EQ(recordWithPolicy(QZAppPermissionDocument::allOffTemplate()).dealWithPolicyModel(), Lines());

    // Backslashes before the quotes: the same lines.
    std::string escaped;
    for (char c : QZAppPermissionDocument::allOnTemplate()) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    EXPECT_EQ(recordWithPolicy(escaped).dealWithPolicyModel(), allOn);
    // A text that is JSON as it stands keeps its backslashes.
    EXPECT_EQ(QZModelAppCommonInfo::jsonDealWithPolicyString(R"({"path":"a\\b"})")["path"], Value("a\\b"));

    for (const auto& text : {std::optional<std::string>(), std::optional<std::string>(""),
                             std::optional<std::string>("{not json")})
        EXPECT_FALSE(recordWithPolicy(text).dealWithPolicyModel()) << text.value_or("<none>");
    EXPECT_EQ(recordWithPolicy("[1,2]").dealWithPolicyModel(), Lines()) << "no object: no lines";
}

TEST_F(DetailPolicySummaryTest, LockLineOnlyWithTheUsersOwnLock) {
    const std::string policy =
        R"({"content":{"permission":{"applock":{"ctl":"2","act":{"level":2}},"watermark":"not a section"}}})";
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto& biometry = sys::LocalAuthentication::shared();
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), Lines());
    store.setGestureLockOpen(true);
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), notices({"protal_lock"}));
    store.setGestureLockOpen(false);
    store.setIsSetFingerVerification(true);
    biometry.setBiometryState(sys::BiometryState::NotEnrolled);
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), Lines()) << "Touch ID on but nothing enrolled";
    biometry.setBiometryState(sys::BiometryState::Available);
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), notices({"protal_lock"}));
    EXPECT_EQ(recordWithPolicy(R"({"content":{"permission":{"applock":{"ctl":2,"act":{"level":0}}}}})")
                  .dealWithPolicyModel(),
              Lines());
}

TEST_F(DetailPolicySummaryTest, ControlForm) {
    const std::string policy = R"({"config":{"watermark":{"ctl":"2"},"window":{"ctl":"2","shots":"1"},
        "vpn":{"ctl":"2"},"net":{"ctl":"2","wifi":"2","mobile":"1"},
        "data_protect":{"ctl":"2","sms":"2","airdrop":"2","print":"1","mail":2}}})";
    const Lines base = notices({"waterMark", "wifi", "airdrop", "mail", "sms"});
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), base);
    EXPECT_EQ(recordWithPolicy(policy, R"({"vpn":{"open_vpn":"1"}})").dealWithPolicyModel(), base);
    EXPECT_EQ(recordWithPolicy(policy, R"({\"vpn\":{\"open_vpn\":\"2\"}})").dealWithPolicyModel(),
              notices({"waterMark", "vpn", "wifi", "airdrop", "mail", "sms"}));
    EXPECT_EQ(recordWithPolicy(R"({"config":{"data_protect":{"ctl":"1","sms":"2"}}})").dealWithPolicyModel(), Lines());
    EXPECT_EQ(recordWithPolicy(R"({"config":"no object"})").dealWithPolicyModel(), Lines());
    EXPECT_EQ(recordWithPolicy(R"({"level":"1"})").dealWithPolicyModel(), Lines());
}

TEST_F(DetailPolicySummaryTest, InformationRows) {
    QZModelAppCommonInfo record;
    record.appCategoryName = "Office";
    record.versionName = "2.1.0#qze3.4";
    record.pkgName = "com.acme.mail";
    record.modifiedTime = 1699963200000;  // 2023-11-14 12:00 UTC: that day in any zone within 11 hours
    record.publisher = "Acme";
    record.minVersion = "11.0";
    record.downloadCount = "12";
    auto information = record.appInformation();
    const Value titles = Value::array(
        {Value(QZLocalizedString("QZNewAppDetailViewController_app_kinds")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_version")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_pkgName")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_deliver_date")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_update_time")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_promulgator")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_compatibility")),
         Value(QZLocalizedString("QZNewAppDetailViewController_app_downLoad_count"))});
    EXPECT_EQ(information["title"], titles);
    ASSERT_EQ(information["info"].asArray()->size(), 8u);
    EXPECT_EQ(information["info"][0], Value("Office"));
    EXPECT_EQ(information["info"][1], Value("v2.1.0"));
    EXPECT_EQ(information["info"][2], Value("com.acme.mail"));
    EXPECT_EQ(information["info"][3], Value("2023-11-14"));
    EXPECT_EQ(information["info"][5], Value("Acme"));
    EXPECT_EQ(information["info"][6], Value("iOS 11.0"));
    EXPECT_EQ(information["info"][7], Value("12" + QZLocalizedString("QZNewAppDetailViewController_app_times")));

    // The gateway version of the package, when the framework's file has one, is the third row.
    veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.lumenhall.detail");
    auto path = veskit::QZSandboxSDK::getGateWayVersionFile();
    ASSERT_TRUE(path);
    ASSERT_TRUE(foundation::files::writeFileAtomic(
        *path, *Value::dict({{"com.acme.mail", Value("5.0.1")}, {"com.other", Value("1")}}).toXmlPlist()));
    information = record.appInformation();
    ASSERT_EQ(information["info"].asArray()->size(), 9u);
    EXPECT_EQ(information["title"][2], Value(QZLocalizedString("QZNewAppDetailViewController_app_vrnVersion")));
    EXPECT_EQ(information["info"][1], Value("v2.1.0"));
    EXPECT_EQ(information["info"][2], Value("5.0.1"));
    EXPECT_EQ(information["info"][3], Value("com.acme.mail"));

    // Missing values: empty texts, the day of instant 0, no downloads.
    ASSERT_TRUE(foundation::files::writeFileAtomic(*path, "garbage"));
    const Value empty = QZModelAppCommonInfo().appInformation();
    ASSERT_EQ(empty["info"].asArray()->size(), 8u);
    EXPECT_EQ(empty["info"][0], Value(""));
    EXPECT_EQ(empty["info"][1], Value("v"));
    EXPECT_TRUE(empty["info"][3].stringValue() == "1970-01-01" || empty["info"][3].stringValue() == "1969-12-31");
    EXPECT_EQ(empty["info"][7], Value("0" + QZLocalizedString("QZNewAppDetailViewController_app_times")));
}

}  // namespace
