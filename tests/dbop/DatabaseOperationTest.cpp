// The database-operation object: the device-data erase, clicks, time texts,
// query parsing, addresses, signing, caches, the answer to a calling
// application and the migration of the older application table.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/QZAppStatus.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/db/Connection.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

namespace fs = std::filesystem;
// A stored application status that names no screen.
constexpr std::int32_t kStatusOfNoScreen = 3;
using foundation::Value;
using Dictionary = Value::Dictionary;

// Sets the device zone to UTC for every test and restores the saved zone afterwards, so the time
// texts are predictable and no zone change leaks to later tests.
class DatabaseOperationTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        savedZone_ = foundation::deviceTimeZone();
        ASSERT_TRUE(foundation::setDeviceTimeZone("UTC"));
    }
    void TearDown() override {
        EXPECT_TRUE(foundation::setDeviceTimeZone(savedZone_));
        LumenhallTest::TearDown();
    }
    QZDatabaseOperation& op() { return QZDatabaseOperation::sharedInstance(); }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    std::string savedZone_;
};

// ---- erase

std::set<std::string> storedKeys() {
    // Every key the standard user defaults hold, in sorted order, for exact comparison after the
    // erase.
    std::set<std::string> keys;
    for (const auto& [key, value] : foundation::UserDefaults::standardUserDefaults().dictionaryRepresentation())
        keys.insert(key);
    return keys;
}

// Installs an H5 package and writes a cached page, so the erase can be seen to clear both the
// applications and the cache.
void installH5Package(const fs::path& folder) {
    fs::path file = folder / "h5.zip";
    ASSERT_TRUE(foundation::zip::writeArchive(
        file, {{"manifest.json", R"({"id":"com.x.h5","versionCode":"1","versionName":"1.0","index":"index.html"})"},
               {"index.html", "<html/>"}}));
    ASSERT_FALSE(sys::H5ApplicationManager::defaultManager().unzipFileAtPath(file.string(), "cn").isNothing());
    ASSERT_TRUE(foundation::files::writeFileAtomic(sys::H5ApplicationManager::cacheDirectory() / "page", "cached"));
}

// Sets values that must survive and values that must go, erases, restarts the defaults, and
// requires each kept value to read back unchanged and exactly the listed keys to remain.
TEST_F(DatabaseOperationTest, ClearDeviceDataKeepsExactlyTheListedValues) {
    auto& s = store();
    // Another user's push sequence number must not survive: only the current user's entry is written back.
    s.setClientUserId(std::string("u2"));
    s.setPushSequenceNo(std::string("99"));
    s.setGesWrongTimes(3);
    s.setClientUserId(std::string("u1"));
    s.setPushToken(std::string("push-token"));
    s.setVoipToken(std::string("voip-token"));
    s.setPushSequenceNo(std::string("41"));
    s.setClickedTime(Dictionary{{"btn", Value("2026-01-01 00:00:00")}});
    s.setLoginCompanyCode(std::string("C001"));
    s.setSessionToken(std::string("session-secret"));
    QZLocalPersistenceUtil::setTeachIntroduceShow(false);
    QZLocalPersistenceUtil::setTeachRcmdIntroduceShow(true);
    QZLocalPersistenceUtil::setObject(Value("https://emm.example:9070"), QZSettingsKey::IPTextField);
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::updateNotFirstLaunchnedTh);
    s.setIsReadTheProtocol(true);
    // Values that must go.
    s.setClientUserName(std::string("alice"));
    s.setUserLanguageSwitch(std::string("3"));
    s.setIsChangeLanguage(true);
    QZLocalPersistenceUtil::setLaunchIntroduceShow(true);
    s.setGestureLockOpen(true);
    s.setEmail(std::string("a@example.com"));
    s.setAppStatus(kStatusOfNoScreen);  // any status: the wipe leaves the login status
    s.setDeviceEraseToken(std::string("erase"));
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::FrameworkCallupProtal);
    installH5Package(root());

    // A name plus a reader, so each value is read the same way before and after the erase and
    // compared with itself.
    struct Kept {
        const char* name;
        std::function<std::string()> read;
    };
    const std::vector<Kept> kept = {
        {"clientUserId", [&] { return s.clientUserId().value_or("<none>"); }},
        {"pushToken", [&] { return s.pushToken().value_or("<none>"); }},
        {"voipToken", [&] { return s.voipToken().value_or("<none>"); }},
        {"pushSequenceNo", [&] { return s.pushSequenceNo().value_or("<none>"); }},
        {"clickedTime", [&] { return Value(s.clickedTime().value_or(Dictionary{})).toJson().value_or(""); }},
        {"loginCompanyCode", [&] { return s.loginCompanyCode().value_or("<none>"); }},
        {"sessionToken", [&] { return s.sessionToken(); }},
        {"teachIntroduceShow", [] { return std::to_string(QZLocalPersistenceUtil::teachIntroduceShow()); }},
        {"teachRcmdIntroduceShow", [] { return std::to_string(QZLocalPersistenceUtil::teachRcmdIntroduceShow()); }},
        {"__IPTextField", [] { return QZLocalPersistenceUtil::objectForKey(QZSettingsKey::IPTextField).stringValue(); }},
        {"updateNotFirstLaunchnedTh",
         [] { return std::to_string(QZLocalPersistenceUtil::boolForKey(QZSettingsKey::updateNotFirstLaunchnedTh)); }},
        {"isReadTheProtocol", [&] { return std::to_string(s.isReadTheProtocol()); }},
    };
    std::vector<std::string> before;
    for (const Kept& k : kept) before.push_back(k.read());

    op().clearDeviceData();
    // Everything kept reached the disk.
    foundation::UserDefaults::simulateRestartForTesting();

    // Compares against the values read before the erase, one by one, by name.
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].read(), before[i]) << kept[i].name;
    // The login status is written whatever status was stored before.
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(s.isEraseDevice(), "YES");
    EXPECT_FALSE(s.isChangeLanguage());
    EXPECT_FALSE(QZLocalPersistenceUtil::launchIntroduceShow());
    // Exactly these 16 keys, and any other stored key fails. __QZIsChangeLanguage and
    // qz_launchIntroduceNotShow remain stored even though they read false above.
    EXPECT_EQ(storedKeys(),
              (std::set<std::string>{"__SessionClientUserId", "__PushToken", "__VoIPToken", "__QZPushSequenceNo",
                                     "__QZClickedTime", "__QZIsChangeLanguage", "__LoginCompanyCode", "__SessionToken",
                                     "qz_launchIntroduceNotShow", "qz_teachIntroduceNotShow",
                                     "qz_teachRcmdIntroduceNotShow", "__IPTextField", "__MDMKeyAppStatus",
                                     "__QZIsEraseDevice", "__QZIsReadTheProtocol", "updateNotFirstLaunchnedTh"}));
    // The sequence numbers are kept as a dictionary keyed by user, and only the current user u1 is
    // left in it.
    Value sequence = foundation::UserDefaults::standardUserDefaults().objectForKey("__QZPushSequenceNo");
    EXPECT_EQ(sequence.keys(), std::vector<std::string>{"u1"});
    // The H5 host kept nothing.
    EXPECT_TRUE(sys::H5ApplicationManager::defaultManager().applicationListWithLocalLanguage("cn").empty());
    EXPECT_FALSE(fs::exists(sys::H5ApplicationManager::cacheDirectory() / "page"));
}

// Only a real name is stored beforehand. After the erase none of the text keys exist, the real
// name included, while the status and the erase flag are still written.
TEST_F(DatabaseOperationTest, ClearDeviceDataLeavesAbsentTextsAbsent) {
    store().setUserRealName(std::string("Alice"));
    op().clearDeviceData();
    foundation::UserDefaults::simulateRestartForTesting();
    auto keys = storedKeys();
    for (const char* key : {"__SessionClientUserId", "__SessionToken", "__PushToken", "__VoIPToken",
                            "__LoginCompanyCode", "__IPTextField", "__QZPushSequenceNo", "__QZUserRealName"})
        EXPECT_EQ(keys.count(key), 0u) << key;
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
    EXPECT_EQ(store().isEraseDevice(), "YES");
}

// ---- clicks and time

TEST_F(DatabaseOperationTest, ButtonClickTimesAreKeptPerButton) {
    // An entry for another button must survive. The test clock reads 2026-01-01 00:00:00 at first,
    // and advancing it 61 seconds gives 00:01:01 for "about".
    store().setClickedTime(Dictionary{{"other", Value("2025-12-31 23:00:00")}});
    op().recordButtonClickedTime("login");
    advance(std::chrono::seconds(61));
    op().recordButtonClickedTime("about");
    auto clicked = store().clickedTime().value_or(Dictionary{});
    EXPECT_EQ(clicked["other"].stringValue(), "2025-12-31 23:00:00");
    EXPECT_EQ(clicked["login"].stringValue(), "2026-01-01 00:00:00");
    EXPECT_EQ(clicked["about"].stringValue(), "2026-01-01 00:01:01");
}

// 86400 × 365 = 31,536,000 seconds, which lands on 1971-01-01 because 1970 has no leap day. An
// unparsable text gives 0.0. 2026-01-01 08:00 UTC is 1767225600 + 8 × 3600 = 1767254400.
TEST_F(DatabaseOperationTest, TimeTextsInTheDeviceZone) {
    EXPECT_EQ(QZDatabaseOperation::dataInAuthor_3(Value("0")), "1970-01-01 00:00:00");
    EXPECT_EQ(QZDatabaseOperation::dataInAuthor_2(Value(86400 * 365)), "1971-01-01");
    EXPECT_EQ(QZDatabaseOperation::getTimeStampByTimestamp("1970-01-01 00:00:00"), 0.0);
    EXPECT_EQ(QZDatabaseOperation::getTimeStampByTimestamp("abc"), 0.0);
    EXPECT_EQ(QZDatabaseOperation::dataInAuthor_1(), "1767225600");
    EXPECT_EQ(QZDatabaseOperation::timeSwitchTimestamp("2026/01/01 08", "yyyy/MM/dd HH"), 1767254400);

    // In a +8 hour zone, 0 prints as 08:00, and "1970-01-01 08:00:00" parses back to 0, so both
    // directions use the device zone.
    ASSERT_TRUE(foundation::setDeviceTimeZone("Asia/Shanghai"));
    EXPECT_EQ(QZDatabaseOperation::dataInAuthor_3(Value(0)), "1970-01-01 08:00:00");
    EXPECT_EQ(QZDatabaseOperation::getTimeStampByTimestamp("1970-01-01 08:00:00"), 0.0);
}

// ---- URLs

TEST_F(DatabaseOperationTest, QueryPairsOfAUrl) {
    // A pair without '=' is dropped, while "w=" keeps an empty value. A second '?', a missing or
    // empty query, an absent URL and an empty URL all give nullopt. "k=a=b" is dropped, and for a
    // repeated key the later value wins. "?&&" gives an empty dictionary rather than nullopt.
    struct Case {
        std::optional<std::string> url;
        std::optional<Dictionary> expected;
    } cases[] = {
        {"a://b?x=1&y&z=3&w=", Dictionary{{"x", Value("1")}, {"z", Value("3")}, {"w", Value("")}}},
        {"a://b?x=1?y=2", std::nullopt},
        {"a://b", std::nullopt},
        {"a://b?", std::nullopt},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"a://b?k=a=b&m=%41&m=2", Dictionary{{"m", Value("2")}}},
        {"a://b?&&", Dictionary{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.value_or("<none>"));
        EXPECT_EQ(op().dictionaryWithUrlString(c.url), c.expected);
    }
}

// A URL with no query also leaves a line in the log.
TEST_F(DatabaseOperationTest, QueryOfAUrlWithoutOneIsLogged) {
    test::TempDir logs("lumenhall-dbop-log");
    test::LogCapture log(logs.path());
    EXPECT_EQ(op().dictionaryWithUrlString(std::string("tavrixportal://host")), std::nullopt);
    EXPECT_NE(log.text().find("the URL has no query to read"), std::string::npos);
}

TEST_F(DatabaseOperationTest, InstallLinkEscapedFromPlistOn) {
    // Everything after ".plist" is escaped: '?' becomes %3F, '=' %3D and '&' %26. A link without
    // ".plist" gives nullopt.
    EXPECT_EQ(op().replaceURLCharacter("s://i?u=a.plist?k=v&w=1"), "s://i?u=a.plist%3Fk%3Dv%26w%3D1");
    EXPECT_EQ(op().replaceURLCharacter("s://i?u=a.txt&k=v"), std::nullopt);
}

// Opens "<scheme>://type=LogIn&code=<code>" and clears the FrameworkCallupProtal flag.
TEST_F(DatabaseOperationTest, AnswerToTheCallingApplication) {
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::FrameworkCallupProtal);
    op().backToTheUserAppWithCode("100", "tavrix010");
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"tavrix010://type=LogIn&code=100"});
    EXPECT_TRUE(QZLocalPersistenceUtil::objectForKey(QZSettingsKey::FrameworkCallupProtal).isNothing());

    // A scheme carrying "://" and '?' opens nothing, so the count stays at one.
    op().backToTheUserAppWithCode("100", "evil://x?");
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
}

// With no server stored, the address is an https one containing /rynserver. With a stored server,
// the company code "C&1" is encoded as C%261.
TEST_F(DatabaseOperationTest, FileServerAddress) {
    EXPECT_EQ(op().packageFileURL(Value()).rfind("https://", 0), 0u);
    EXPECT_NE(op().packageFileURL(Value()).find("/rynserver"), std::string::npos);
    store().setFileServerAddr(std::string("https://files.example/fs/download"));
    store().setClientUserId(std::string("77"));
    store().setLoginCompanyCode(std::string("C&1"));
    EXPECT_EQ(op().packageFileURL(Value(12345)),
              "https://files.example/fs/download?userId=77&companyCode=C%261&fId=12345");
}

// The one place that forms file-server addresses: packages, icons, photos and skins.
TEST_F(DatabaseOperationTest, FileDownloadAddressEncodesEachValue) {
    using Blanks = QZDatabaseOperation::Blanks;
    // Each case lists the three values, the blank rule and the query expected after '?'.
    const std::string server = "https://files.example/fs/download";
    struct Case {
        const char* userId;
        const char* companyCode;
        const char* fileId;
        Blanks blanks;
        const char* query;
    };
    // userId and companyCode escape '&', '=', '+', '#', spaces and non-ASCII UTF-8 bytes. fileId
    // keeps '?' and '/' but escapes '%' and spaces. Remove drops the blanks instead of encoding
    // them, and empty values still produce their pairs.
    const Case cases[] = {
        {"77", "C01", "12345", Blanks::Keep, "userId=77&companyCode=C01&fId=12345"},
        {"a&b=c", "x+y#z", "1?2/3", Blanks::Keep, "userId=a%26b%3Dc&companyCode=x%2By%23z&fId=1?2/3"},
        {"ann lee", "C 1", "f 9", Blanks::Keep, "userId=ann%20lee&companyCode=C%201&fId=f%209"},
        {"ann lee", "C 1", "f 9", Blanks::Remove, "userId=annlee&companyCode=C1&fId=f9"},
        {"张三", "café", "%41", Blanks::Keep, "userId=%E5%BC%A0%E4%B8%89&companyCode=caf%C3%A9&fId=%2541"},
        {"", "", "", Blanks::Keep, "userId=&companyCode=&fId="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(QZDatabaseOperation::fileDownloadURL(server, c.userId, c.companyCode, c.fileId, c.blanks),
                  server + "?" + c.query);
    }
    // Remove drops blanks in the server address too.
    EXPECT_EQ(QZDatabaseOperation::fileDownloadURL("https://files.example/fs /download", "1", "2", "3", Blanks::Remove),
              "https://files.example/fs/download?userId=1&companyCode=2&fId=3");

    // The package address takes the same form from the store.
    store().setFileServerAddr(server);
    store().setClientUserId(std::string("a&b=c"));
    store().setLoginCompanyCode(std::string("café 1"));
    EXPECT_EQ(op().packageFileURL(Value(7)), server + "?userId=a%26b%3Dc&companyCode=caf%C3%A9%201&fId=7");
}

// Unusable names remove nothing. A valid name removes only that folder in the group container, and
// a missing name is no error.
TEST_F(DatabaseOperationTest, CompanyFileOfOtherCompaniesRemovesOnlyThePackageFolder) {
    auto container = QZAppGroupUtil().containerURL();
    ASSERT_TRUE(container && !container->empty());
    ASSERT_TRUE(foundation::files::writeFileAtomic(*container / "com.x.app" / "appPolicy.pem", "policy"));
    ASSERT_TRUE(foundation::files::writeFileAtomic(*container / "keep.txt", "kept"));
    store().setLoginCompanyCode(std::string("C001"));

    for (const char* unusable : {"", "..", ".", "a/../..", "/"}) op().writeToAppGroupSecMail(unusable);
    EXPECT_TRUE(fs::exists(*container / "com.x.app" / "appPolicy.pem"));
    EXPECT_TRUE(fs::exists(*container / "keep.txt"));

    op().writeToAppGroupSecMail("com.x.app");
    EXPECT_FALSE(fs::exists(*container / "com.x.app"));
    EXPECT_TRUE(fs::exists(*container / "keep.txt"));
    op().writeToAppGroupSecMail("com.x.missing");  // nothing to remove
    EXPECT_TRUE(fs::exists(*container / "keep.txt"));
}

// Sets the Accept and Range headers on the shared image downloader.
TEST_F(DatabaseOperationTest, ImageDownloaderHeaders) {
    op().setImageDownloaderHeader();
    auto& downloader = net::ImageDownloader::shared();
    EXPECT_EQ(downloader.valueForHTTPHeaderField("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8");
    EXPECT_EQ(downloader.valueForHTTPHeaderField("Range"), "bytes=0-");
}

// ---- signing

TEST_F(DatabaseOperationTest, HmacSignatureAsOpensslComputesIt) {
    test::TempDir dir("lumenhall-hmac");
    struct Case {
        std::string key, text;
    } cases[] = {{"k3y", "userId=1&fId=2"}, {"file-secret", "文件/上传?x=1"}, {"k", std::string(300, 'a')}};
    for (const Case& c : cases) {
        // The text goes to openssl through a file, so non-ASCII bytes and '?' reach it unchanged
        // without shell quoting.
        fs::path input = dir.path() / "text";
        ASSERT_TRUE(foundation::files::writeFileAtomic(input, c.text));
        auto [status, out] =
            test::runCommand("openssl dgst -sha1 -hmac '" + c.key + "' -binary < '" + input.string() + "' | base64");
        ASSERT_EQ(status, 0);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        EXPECT_EQ(QZDatabaseOperation::hmac_sha1(c.key, c.text), out) << c.key;
    }
    std::string empty = QZDatabaseOperation::hmac_sha1("", "");
    EXPECT_EQ(empty, "+9sdGxiqbAgyS31ktx+3Y3BpDh0=");
}

// ---- addresses

TEST_F(DatabaseOperationTest, AddressChoiceOrderAndFallbacks) {
    using F = net::InterfaceAddress::Family;
    struct Case {
        const char* what;
        std::vector<net::InterfaceAddress> interfaces;
        bool preferIPv4;
        std::string expected;
    } cases[] = {
        {"only en0/ipv4", {{"en0", true, F::IPv4, "192.168.1.20"}}, true, "192.168.1.20"},
        {"nothing", {}, true, "0.0.0.0"},
        {"vpn before wifi",
         {{"en0", true, F::IPv4, "192.168.1.20"}, {"utun0", true, F::IPv4, "10.8.0.2"}},
         true,
         "10.8.0.2"},
        {"wifi before cellular",
         {{"pdp_ip0", true, F::IPv4, "100.64.0.9"}, {"en0", true, F::IPv4, "192.168.1.20"}},
         false,
         "192.168.1.20"},
        {"down interface skipped",
         {{"en0", false, F::IPv4, "192.168.1.20"}, {"pdp_ip0", true, F::IPv4, "100.64.0.9"}},
         true,
         "100.64.0.9"},
        {"no valid IPv4: the last key's IPv6",
         {{"en0", true, F::IPv6, "fe80::1"}, {"pdp_ip0", true, F::IPv6, "2001:db8::5"}},
         true,
         "2001:db8::5"},
        {"no valid IPv4 and nothing under the last key", {{"en0", true, F::IPv6, "fe80::1"}}, true, "0.0.0.0"},
        {"other interfaces ignored", {{"eth0", true, F::IPv4, "172.17.0.2"}}, true, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net::setInterfaceAddressesForTesting(c.interfaces);
        EXPECT_EQ(op().getIPAddress(c.preferIPv4), c.expected);
    }
    // With no interfaces at all, the address list is nullopt.
    net::setInterfaceAddressesForTesting(std::vector<net::InterfaceAddress>{});
    EXPECT_EQ(op().getIPAddresses(), std::nullopt);
}

TEST_F(DatabaseOperationTest, ReportedAddressFollowsTheNetwork) {
    using F = net::InterfaceAddress::Family;
    net::setInterfaceAddressesForTesting(std::vector<net::InterfaceAddress>{
        {"en0", true, F::IPv4, "192.168.1.20"}, {"en0", true, F::IPv4, "192.168.1.21"},
        {"pdp_ip0", true, F::IPv4, "100.64.0.9"}});
    auto& reachability = net::Reachability::shared();
    // Before monitoring starts, the status is unknown and the address is empty.
    EXPECT_EQ(op().getIPAdressInWifiOrMobileNet(), "");  // not monitoring: unknown
    reachability.startMonitoring();
    reachability.setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    // Of the two en0 IPv4 addresses, the later one, .21, is reported.
    EXPECT_EQ(op().getIPAdressInWifiOrMobileNet(), "192.168.1.21");
    reachability.setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    // Mobile data still reports en0's address, because the address choice is tried in the same
    // order for every network type.
    EXPECT_EQ(op().getIPAdressInWifiOrMobileNet(), "192.168.1.21");  // the address choice: en0 before pdp_ip0
    net::setInterfaceAddressesForTesting(
        std::vector<net::InterfaceAddress>{{"pdp_ip0", true, F::IPv4, "100.64.0.9"}, {"en0", true, F::IPv6, "fe80::2"}});
    // When en0 has only an IPv6 address, pdp_ip0's IPv4 address is reported.
    EXPECT_EQ(op().getIPAdressInWifiOrMobileNet(), "100.64.0.9");
    reachability.setNetworkStatus(net::ReachabilityStatus::NotReachable);
    EXPECT_EQ(op().getNetWorkReachabilityStatus(), 0);
    EXPECT_EQ(op().getIPAdressInWifiOrMobileNet(), "");

    net::setInterfaceAddressesForTesting(std::vector<net::InterfaceAddress>{});
    EXPECT_EQ(op().deviceIPAdress(), "0.0.0.1");
    EXPECT_EQ(op().getNetWorkStates(), 0u);  // not reachable
    EXPECT_EQ(op().netWorkState(), 0u);
    // The network type follows the reachability: Wi-Fi, mobile data of no known generation.
    reachability.setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    EXPECT_EQ(op().getNetWorkStates(), QZDatabaseOperation::kNetWiFi);
    reachability.setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    EXPECT_EQ(op().getNetWorkStates(), QZDatabaseOperation::kNetOther);
    EXPECT_EQ(op().netWorkState(), QZDatabaseOperation::kNetOther);
    reachability.stopMonitoring();
    EXPECT_EQ(op().getNetWorkStates(), QZDatabaseOperation::kNetNone);  // unknown
}

// Leading zeros are accepted, while a leading space, a wrong count of parts, an octet above 255
// and nullopt are all rejected.
TEST_F(DatabaseOperationTest, DottedIPv4Check) {
    for (const char* good : {"0.0.0.0", "255.255.255.255", "10.8.0.2", "01.2.3.4"})
        EXPECT_TRUE(QZDatabaseOperation::isValidatIP(std::string(good))) << good;
    for (const char* bad : {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "fe80::1", " 1.2.3.4", "a.b.c.d"})
        EXPECT_FALSE(QZDatabaseOperation::isValidatIP(std::string(bad))) << bad;
    EXPECT_FALSE(QZDatabaseOperation::isValidatIP(std::nullopt));
}

// ---- lists

TEST_F(DatabaseOperationTest, ListHelpers) {
    // Keeps the first record for each pkgName, in order and as the same object, so the five
    // records leave a, b, c.
    std::vector<std::shared_ptr<QZModelAppCommonInfo>> records;
    for (const char* name : {"a", "b", "a", "c", "b"}) {
        auto record = std::make_shared<QZModelAppCommonInfo>();
        record->pkgName = name;
        records.push_back(record);
    }
    auto first = records[0];
    QZDatabaseOperation::pickupTheSameElementInModelArray(records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], first);
    EXPECT_EQ(*records[1]->pkgName, "b");
    EXPECT_EQ(*records[2]->pkgName, "c");

    // Keeps the elements of the first list that are not in the second, duplicates included.
    // Matching is type-sensitive, so 1 stays although "1" is in the second list.
    Value::Array difference = QZDatabaseOperation::checkoutDifferentElementArr1(
        {Value("x"), Value(1), Value("y"), Value("x")}, {Value("y"), Value("1")});
    EXPECT_EQ(difference, (Value::Array{Value("x"), Value(1), Value("x")}));

    Value list = Value::array({Value::dict({{"id", Value(5)}}), Value::dict({{"id", Value("7")}})});
    // Here matching crosses types: "5" matches 5 and 7 matches "7". A missing key is not a match.
    EXPECT_TRUE(QZDatabaseOperation::compareDictionary(Value::dict({{"id", Value("5")}}), list, "id"));
    EXPECT_TRUE(QZDatabaseOperation::compareDictionary(Value::dict({{"id", Value(7)}}), list, "id"));
    EXPECT_FALSE(QZDatabaseOperation::compareDictionary(Value::dict({{"id", Value(8)}}), list, "id"));
    EXPECT_FALSE(QZDatabaseOperation::compareDictionary(Value::dict({}), list, "missing"));
}

// ---- caches

TEST_F(DatabaseOperationTest, CacheFilesRoundTripAndSize) {
    // A cache file and a cache folder share the name "apps" without clashing.
    EXPECT_FALSE(op().isHaveCache("apps"));
    EXPECT_EQ(op().getCacheWithName_Array("apps"), std::nullopt);
    Value::Array apps{Value("a"), Value::dict({{"n", Value(1)}})};
    ASSERT_TRUE(op().setCacheWithArray(apps, "apps"));
    ASSERT_TRUE(op().setCacheWithDictionaryFolder(Dictionary{{"k", Value("v")}}, "apps"));
    EXPECT_TRUE(op().isHaveCache("apps"));
    EXPECT_TRUE(op().isHaveCacheFolder("apps"));
    EXPECT_EQ(op().getCacheWithName_Array("apps"), apps);
    // Reading the name as a dictionary gives nullopt, because an array is stored there.
    EXPECT_EQ(op().getCacheWithName_Dictionary("apps"), std::nullopt);  // an array is stored there
    EXPECT_EQ(op().getCacheWithName_DictionaryFolder("apps"), (Dictionary{{"k", Value("v")}}));
    // Empty names, "..", names that climb out and names with a separator are refused, and nothing
    // lands outside the caches folder.
    for (const char* bad : {"../escape", "", "..", "a/b"}) {
        EXPECT_FALSE(op().setCacheWithDictionary(Dictionary{}, bad)) << bad;
        EXPECT_FALSE(op().isHaveCache(bad)) << bad;
    }
    EXPECT_FALSE(fs::exists(foundation::sandbox::caches() / "escape.dat"));

    fs::path folder = root() / "sized";
    ASSERT_TRUE(foundation::files::writeFileAtomic(folder / "one", std::string(1 << 20, 'x')));
    ASSERT_TRUE(foundation::files::writeFileAtomic(folder / "sub" / "two", std::string(1 << 20, 'y')));
    // Sizes are summed over subfolders in MiB: two 1 MiB files give 2.0, and a missing folder
    // gives 0.
    EXPECT_FLOAT_EQ(QZDatabaseOperation::fileSizeForDir(folder), 2.0f);
    EXPECT_EQ(QZDatabaseOperation::fileSizeForDir(root() / "missing"), 0.0f);
    ASSERT_TRUE(foundation::files::writeFileAtomic(op().getCachesDirectory() / "myFolder" / "big", std::string(1 << 19, 'z')));
    // A 512 KiB file in the caches folder reads "0.50".
    EXPECT_EQ(op().getCacheSize().substr(0, 4), "0.50");
}

// ---- interface

TEST_F(DatabaseOperationTest, AlertMessageAlignment) {
    // The title has the message's text too: only the message label changes.
    auto alert = ui::AlertController::create(std::string("Same"), std::string("Same"), ui::AlertControllerStyle::Alert);
    // Labels are collected in view-tree order, with the title first; only the message's alignment
    // changes.
    QZDatabaseOperation::setTheAlertViewController(alert, ui::TextAlignment::Left);
    std::vector<std::shared_ptr<ui::Label>> labels;
    std::function<void(const std::shared_ptr<ui::View>&)> walk = [&](const std::shared_ptr<ui::View>& view) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) labels.push_back(label);
        for (const auto& child : view->subviews()) walk(child);
    };
    walk(alert->view());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(labels[1]->textAlignment(), ui::TextAlignment::Left);

    auto bare = ui::AlertController::create(std::string("Title"), std::nullopt, ui::AlertControllerStyle::Alert);
    QZDatabaseOperation::setTheAlertViewController(bare, ui::TextAlignment::Left);  // no message: nothing to align
    // A null controller is accepted.
    QZDatabaseOperation::setTheAlertViewController(nullptr, ui::TextAlignment::Left);
}

// ---- table migration

// The application table of the older column layout, with two rows.
void makeOldTable(db::Connection& db, const std::string& table, bool withUrlScheme) {
    ASSERT_TRUE(db.open());
    std::string columns =
        "app_version_name text, app_abstract text, app_category text, app_description text, app_guard integer, "
        "app_icon_path text, appId integer, app_name text, app_icon_md5 text, app_size integer, app_sort text, "
        "app_file_path text, app_min_version text, modify_time integer, app_pkg_name text, publisher text, "
        "timestamp integer, app_version_code text, appPolicyConfig text, count integer, app_status integer";
    if (withUrlScheme) columns += ", URLScheme text";
    ASSERT_TRUE(db.execute("create table " + table + " (" + columns + ")"));
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(db.execute(
            "insert into " + table + " (app_version_name, app_icon_path, appId, app_icon_md5, app_file_path, " +
                "modify_time, app_pkg_name, app_status" + (withUrlScheme ? ", URLScheme" : "") +
                ") values (?, ?, ?, ?, ?, ?, ?, ?" + (withUrlScheme ? ", ?" : "") + ")",
            withUrlScheme ? db::SqlValues{"1." + std::to_string(i), "icon", i, "md5", "file", 1000 + i,
                                          "com.x.app" + std::to_string(i), 2, "tavrix00" + std::to_string(i)}
                          : db::SqlValues{"1." + std::to_string(i), "icon", i, "md5", "file", 1000 + i,
                                          "com.x.app" + std::to_string(i), 2}));
    }
}

// Every table name, sorted, so leftover temporary tables would show.
std::vector<std::string> tables(db::Connection& db) {
    std::vector<std::string> names;
    auto rows = db.query("select name from sqlite_master where type = 'table' order by name");
    while (rows && rows->next()) names.push_back(rows->columnText(0).value_or(""));
    return names;
}

// Each old column moves to its new name. For example, app_icon_path becomes iconFid, app_icon_md5
// appRebUrl and URLScheme urlScheme. Only appList7 remains afterwards.
TEST_F(DatabaseOperationTest, TableMigrationMovesRowsToTheNewColumns) {
    db::Connection db(root() / "zid.sqlite");
    makeOldTable(db, "appList7", true);
    ASSERT_TRUE(op().changeDBData(db, "appList7"));

    // Read back with the sqlite3 tool, an independent reader.
    auto [status, out] = test::runCommand("sqlite3 -separator '|' '" + (root() / "zid.sqlite").string() +
                                          "' \"select versionName, iconFid, appId, appRebUrl, appFid, modifiedTime, "
                                          "pkgName, urlScheme, appStatus from appList7 order by appId; "
                                          "select name from sqlite_master where type='table';\"");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out,
              "1.1|icon|1|md5|file|1001|com.x.app1|tavrix001|2\n"
              "1.2|icon|2|md5|file|1002|com.x.app2|tavrix002|2\n"
              "appList7\n");
}

// Without a URLScheme column the copy fails; the old table and both rows survive, and no other
// table is left behind.
TEST_F(DatabaseOperationTest, FailedTableMigrationKeepsTheOldTableAndRows) {
    db::Connection db(root() / "zid.sqlite");
    makeOldTable(db, "appList7", false);  // no URLScheme column: the copy fails
    EXPECT_FALSE(op().changeDBData(db, "appList7"));

    ASSERT_TRUE(db.open());
    EXPECT_EQ(tables(db), std::vector<std::string>{"appList7"});
    auto rows = db.query("select app_pkg_name from appList7 order by appId");
    std::vector<std::string> names;
    while (rows && rows->next()) names.push_back(rows->columnText(0).value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"com.x.app1", "com.x.app2"}));

    // A table name carrying extra SQL is refused, and the table is still there.
    EXPECT_FALSE(op().changeDBData(db, "appList7; drop table appList7"));
    ASSERT_TRUE(db.open());
    EXPECT_EQ(tables(db), std::vector<std::string>{"appList7"});
}

}  // namespace
