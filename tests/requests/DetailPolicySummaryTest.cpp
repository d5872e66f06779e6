// The application detail screen's blocks: the information rows and the policy
// notice lines of both policy forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "model/app/QZModelAppCommonInfo.h"
#include "model/policy/QZAppPermissionDocument.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "platform/system/LocalAuthentication.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;
using Lines = std::vector<std::string>;

// The written notice lines, by suffix of their key, in the order of the app-permission document.
struct Notice {
    const char* suffix;
    const char* zhHans;
    const char* zhHant;
    const char* en;
};
// The table order is the order in which dealWithPolicyModel emits lines for the content form, as
// checked in full by EveryNoticeLineInEachLanguage. A suffix missing from this table makes
// notices() fail.
constexpr Notice kNotices[] = {
    {"waterMark", "界面显示水印", "畫面顯示浮水印", "Screens show a watermark"},
    {"protal_lock", "打开应用需通过门户解锁", "開啟應用需透過入口網站解鎖", "Opening the application requires the portal's unlock"},
    {"shots", "禁止截屏", "禁止截圖", "Screenshots are blocked"},
    {"clipboard", "禁止复制到其他应用", "禁止複製到其他應用", "Copying to other applications is blocked"},
    {"file", "文件已加密", "檔案已加密", "Files are encrypted"},
    {"vpn", "网络访问经由VPN", "網路存取經由VPN", "Network access goes through the VPN"},
    {"wifi", "禁止使用Wi-Fi网络", "禁止使用Wi-Fi網路", "Wi-Fi networks are blocked"},
    {"mobile", "禁止使用移动数据", "禁止使用行動數據", "Mobile data is blocked"},
    {"audio", "禁止录音", "禁止錄音", "Audio recording is blocked"},
    {"bluetooth", "禁止使用蓝牙", "禁止使用藍牙", "Bluetooth is blocked"},
    {"camera", "禁止使用相机", "禁止使用相機", "The camera is blocked"},
    {"location", "禁止获取位置", "禁止取得位置", "Location access is blocked"},
    {"media_res", "禁止访问照片和媒体", "禁止存取照片和媒體", "Access to photos and media is blocked"},
    {"print", "禁止打印", "禁止列印", "Printing is blocked"},
    {"mail", "禁止发送邮件", "禁止傳送郵件", "Sending mail is blocked"},
    {"sms", "禁止发送短信", "禁止傳送簡訊", "Sending text messages is blocked"},
    {"airdrop", "禁止向附近设备投送", "禁止向附近裝置傳送", "Sending to nearby devices is blocked"},
    {"other_app", "禁止分享到其他应用", "禁止分享到其他應用", "Sharing to other applications is blocked"},
};

// The simplified Chinese lines of the given suffixes, in that order.
Lines notices(std::initializer_list<std::string_view> suffixes) {
    Lines lines;
    for (auto suffix : suffixes) {
        // An unknown suffix records a failure and adds no line, so a typo shows up as an error
        // instead of silently shortening the expected list.
        const auto* notice = std::find_if(std::begin(kNotices), std::end(kNotices),
                                          [&](const Notice& n) { return n.suffix == suffix; });
        EXPECT_NE(notice, std::end(kNotices)) << suffix;
        if (notice != std::end(kNotices)) lines.push_back(notice->zhHans);
    }
    return lines;
}

// The language choices of the settings store.
constexpr const char* kSimplified = "1";
// Values are stored as text, the same form setUserLanguageSwitch takes in every test.
constexpr const char* kTraditional = "2";
constexpr const char* kEnglish = "3";

class DetailPolicySummaryTest : public test::LumenhallTest {
protected:
    // Every test starts as user "u1" with simplified Chinese chosen, because notices() builds its
    // expected lines from the simplified column.
    void SetUp() override {
        LumenhallTest::SetUp();
        QZLocalPersistenceUtil::sharedInstance().setClientUserId("u1");
        QZLocalPersistenceUtil::sharedInstance().setUserLanguageSwitch(kSimplified);
    }
    // The record carries only the policy text and, optionally, the global configuration text;
    // every other field keeps its default.
    QZModelAppCommonInfo recordWithPolicy(std::optional<std::string> policy, std::optional<std::string> global = {}) {
        QZModelAppCommonInfo record;
        record.appPolicyConfig = std::move(policy);
        record.global = std::move(global);
        return record;
    }
};

TEST_F(DetailPolicySummaryTest, AppPermissionTemplates) {
    // The all-on template gives these fourteen lines. protal_lock, mail, sms and other_app are not
    // among them.
    const Lines allOn = notices({"waterMark", "shots", "clipboard", "file", "vpn", "wifi", "mobile", "audio",
                                 "bluetooth", "camera", "location", "media_res", "print", "airdrop"});
    EXPECT_EQ(recordWithPolicy(QZAppPermissionDocument::allOnTemplate()).dealWithPolicyModel(), allOn);
    // The all-off template parses, so it gives an empty list rather than no value.
    EXPECT_EQ(recordWithPolicy(QZAppPermissionDocument::allOffTemplate()).dealWithPolicyModel(), Lines());

    // Backslashes before the quotes: the same lines.
    std::string escaped;
    // A backslash goes before every quote, the form the policy takes when it was escaped inside
    // another JSON string. The parser must still find the same fourteen lines.
    for (char c : QZAppPermissionDocument::allOnTemplate()) {
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    EXPECT_EQ(recordWithPolicy(escaped).dealWithPolicyModel(), allOn);
    // A text that is JSON as it stands keeps its backslashes.
    EXPECT_EQ(QZModelAppCommonInfo::jsonDealWithPolicyString(R"({"path":"a\\b"})")["path"], Value("a\\b"));

    // An absent, empty or unparseable policy gives no value at all.
    for (const auto& text : {std::optional<std::string>(), std::optional<std::string>(""),
                             std::optional<std::string>("{not json")})
        EXPECT_FALSE(recordWithPolicy(text).dealWithPolicyModel()) << text.value_or("<none>");
    // A policy that parses but is not an object gives an empty list, which is distinct from no
    // value.
    EXPECT_EQ(recordWithPolicy("[1,2]").dealWithPolicyModel(), Lines()) << "no object: no lines";
}

TEST_F(DetailPolicySummaryTest, LockLineOnlyWithTheUsersOwnLock) {
    // Here applock's ctl is the text "2" and its level is 2. The watermark member is a text rather
    // than a section, and it must be skipped without breaking the other lines.
    const std::string policy =
        R"({"content":{"permission":{"applock":{"ctl":"2","act":{"level":2}},"watermark":"not a section"}}})";
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto& biometry = sys::LocalAuthentication::shared();
    // With neither the gesture lock nor fingerprint verification on, the policy's lock request
    // adds no line.
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), Lines());
    store.setGestureLockOpen(true);
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), notices({"protal_lock"}));
    store.setGestureLockOpen(false);
    store.setIsSetFingerVerification(true);
    // Fingerprint verification that is switched on counts only while the device's biometry is
    // available; NotEnrolled leaves the line out.
    biometry.setBiometryState(sys::BiometryState::NotEnrolled);
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), Lines()) << "Touch ID on but nothing enrolled";
    biometry.setBiometryState(sys::BiometryState::Available);
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), notices({"protal_lock"}));
    // Level 0 gives no line, even though fingerprint verification is still on and biometry is
    // available. Levels 2 and 3, used in these tests, are accepted.
    EXPECT_EQ(recordWithPolicy(R"({"content":{"permission":{"applock":{"ctl":2,"act":{"level":0}}}}})")
                  .dealWithPolicyModel(),
              Lines());
}

TEST_F(DetailPolicySummaryTest, ControlForm) {
    // In the "config" form a section counts only when its ctl is "2". Inside window, net and
    // data_protect, each switch also counts only at 2, given as text or as a number, as mail
    // shows. shots, mobile and print are "1" here, so they add no line. vpn has ctl "2" but adds
    // nothing without a global setting.
    const std::string policy = R"({"config":{"watermark":{"ctl":"2"},"window":{"ctl":"2","shots":"1"},
        "vpn":{"ctl":"2"},"net":{"ctl":"2","wifi":"2","mobile":"1"},
        "data_protect":{"ctl":"2","sms":"2","airdrop":"2","print":"1","mail":2}}})";
    // airdrop comes before mail and sms here, unlike the kNotices order, so the config form emits
    // its lines in an order of its own.
    const Lines base = notices({"waterMark", "wifi", "airdrop", "mail", "sms"});
    EXPECT_EQ(recordWithPolicy(policy).dealWithPolicyModel(), base);
    // A global open_vpn of "1" keeps the VPN line out.
    EXPECT_EQ(recordWithPolicy(policy, R"({"vpn":{"open_vpn":"1"}})").dealWithPolicyModel(), base);
    // The global text's quotes carry backslashes and it is still read. An open_vpn of "2" inserts
    // the VPN line right after the watermark line.
    EXPECT_EQ(recordWithPolicy(policy, R"({\"vpn\":{\"open_vpn\":\"2\"}})").dealWithPolicyModel(),
              notices({"waterMark", "vpn", "wifi", "airdrop", "mail", "sms"}));
    // A section ctl of "1" silences every switch inside it, even a switch set to "2".
    EXPECT_EQ(recordWithPolicy(R"({"config":{"data_protect":{"ctl":"1","sms":"2"}}})").dealWithPolicyModel(), Lines());
    // A config that is not an object, or a policy with neither config nor content, parses and so
    // gives an empty list.
    EXPECT_EQ(recordWithPolicy(R"({"config":"no object"})").dealWithPolicyModel(), Lines());
    EXPECT_EQ(recordWithPolicy(R"({"level":"1"})").dealWithPolicyModel(), Lines());
}

TEST_F(DetailPolicySummaryTest, EveryNoticeLineInEachLanguage) {
    // Every control on, the lock level in range and the user's own lock on: all eighteen lines, in order.
    const std::string allOn = R"({"content":{"permission":{
        "watermark":{"ctl":2},"applock":{"ctl":2,"act":{"level":3}},"window":{"shots":2},"clipboard":{"ctl":2},
        "file":{"ctl":2},"vpn":{"ctl":2},"net":{"wifi":2,"mobile":2},"audio":{"ctl":2},"bluetooth":{"use":2},
        "camera":{"ctl":2},"location":{"ctl":2},"media_res":{"ctl":2},"print":{"ctl":2},"mail":{"ctl":2},
        "sms":{"send":2},"third":{"airdrop":2},"share":{"ctl":2}}}})";
    // Opening the gesture lock lets the applock section, at level 3, add its portal-unlock line.
    QZLocalPersistenceUtil::sharedInstance().setGestureLockOpen(true);
    // Each entry pairs a stored language choice with a member pointer into Notice, so the same
    // table yields the expected lines in that language.
    const struct {
        const char* choice;
        const char* Notice::*text;
    } languages[] = {{kSimplified, &Notice::zhHans}, {kTraditional, &Notice::zhHant}, {kEnglish, &Notice::en}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.choice);
        QZLocalPersistenceUtil::sharedInstance().setUserLanguageSwitch(language.choice);
        Lines expected;
        for (const auto& notice : kNotices) expected.push_back(notice.*language.text);
        EXPECT_EQ(recordWithPolicy(allOn).dealWithPolicyModel(), expected);
    }
}

TEST_F(DetailPolicySummaryTest, InformationRows) {
    QZModelAppCommonInfo record;
    record.appCategoryName = "Office";
    // The version shows as "v2.1.0": the text from '#' onwards is dropped and a "v" is put in
    // front.
    record.versionName = "2.1.0#qze3.4";
    record.pkgName = "com.acme.mail";
    record.modifiedTime = 1699963200000;  // 2023-11-14 12:00 UTC: that day in any zone within 11 hours
    record.publisher = "Acme";
    record.minVersion = "11.0";
    record.downloadCount = "12";

    // The row titles, the downloads row and the gateway title, as written in each language.
    const struct {
        const char* choice;
        std::vector<std::string> titles;
        const char* downloads;
        const char* gateway;
    } languages[] = {
        {kSimplified, {"分类", "版本", "包名", "发布日期", "更新时间", "发布者", "兼容性", "下载次数"}, "12次", "网关版本"},
        {kTraditional, {"分類", "版本", "套件名稱", "發佈日期", "更新時間", "發佈者", "相容性", "下載次數"}, "12次", "閘道版本"},
        {kEnglish,
         {"Category", "Version", "Package name", "Release date", "Last updated", "Publisher", "Compatibility", "Downloads"},
         "12 times",
         "Gateway version"},
    };
    // Without a gateway file there are eight rows. Row 4, the update time, is not checked; rows 6
    // and 7 gain the "iOS " prefix and the language's download suffix.
    for (const auto& language : languages) {
        SCOPED_TRACE(language.choice);
        QZLocalPersistenceUtil::sharedInstance().setUserLanguageSwitch(language.choice);
        const auto information = record.appInformation();
        Value::Array titles;
        for (const auto& title : language.titles) titles.push_back(Value(title));
        EXPECT_EQ(information["title"], Value(std::move(titles)));
        ASSERT_EQ(information["info"].asArray()->size(), 8u);
        EXPECT_EQ(information["info"][0], Value("Office"));
        EXPECT_EQ(information["info"][1], Value("v2.1.0"));
        EXPECT_EQ(information["info"][2], Value("com.acme.mail"));
        EXPECT_EQ(information["info"][3], Value("2023-11-14"));
        EXPECT_EQ(information["info"][5], Value("Acme"));
        EXPECT_EQ(information["info"][6], Value("iOS 11.0"));
        EXPECT_EQ(information["info"][7], Value(language.downloads));
    }

    // The gateway version of the package, when the framework's file has one, is the third row.
    veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.lumenhall.detail");
    auto path = veskit::QZSandboxSDK::getGateWayVersionFile();
    ASSERT_TRUE(path);
    ASSERT_TRUE(foundation::files::writeFileAtomic(
        *path, *Value::dict({{"com.acme.mail", Value("5.0.1")}, {"com.other", Value("1")}}).toXmlPlist()));
    // When the file lists this record's package, a ninth row is inserted at index 2, right after
    // Version, and the package name moves to index 3. Other packages in the file, such as
    // "com.other", do not matter.
    for (const auto& language : languages) {
        SCOPED_TRACE(language.choice);
        QZLocalPersistenceUtil::sharedInstance().setUserLanguageSwitch(language.choice);
        const auto information = record.appInformation();
        ASSERT_EQ(information["info"].asArray()->size(), 9u);
        EXPECT_EQ(information["title"][1], Value(language.titles[1]));
        EXPECT_EQ(information["title"][2], Value(language.gateway));
        EXPECT_EQ(information["title"][3], Value(language.titles[2]));
        EXPECT_EQ(information["info"][1], Value("v2.1.0"));
        EXPECT_EQ(information["info"][2], Value("5.0.1"));
        EXPECT_EQ(information["info"][3], Value("com.acme.mail"));
    }

    // Missing values: empty texts, the day of instant 0, no downloads.
    ASSERT_TRUE(foundation::files::writeFileAtomic(*path, "garbage"));
    // A default record gives an empty category and a bare "v" for its empty version. Its
    // modifiedTime of 0 gives the epoch day, which reads 1969-12-31 in zones west of UTC.
    const Value empty = QZModelAppCommonInfo().appInformation();
    ASSERT_EQ(empty["info"].asArray()->size(), 8u);
    EXPECT_EQ(empty["info"][0], Value(""));
    EXPECT_EQ(empty["info"][1], Value("v"));
    EXPECT_TRUE(empty["info"][3].stringValue() == "1970-01-01" || empty["info"][3].stringValue() == "1969-12-31");
    EXPECT_EQ(empty["info"][7], Value("0 times"));  // the last language chosen above
}

}  // namespace
