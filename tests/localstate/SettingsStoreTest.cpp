// The settings store: its storage forms, per-user values, clearing, the
// first-launch test, synchronisation, sealed secrets and bad stored data.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "common/QZAppStatus.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Keychain.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/uuid/QZPasswordTool.h"

namespace {

using foundation::Value;
namespace fs = std::filesystem;

// Exercises the settings store singleton on top of the standard user defaults and the keychain. It
// checks both the getters and the raw record under each key for every storage form: plain values,
// text wrapped with a fixed AES key, values sealed with an install key, flags and their text
// forms, dictionaries keyed by client user id or company code, keychain values and memory-only
// values. The fixture plants or reads records directly through the defaults. restart() resets all
// shared instances, so later reads see only synchronised data. Further tests cover first launch,
// erasing, migration of older records, damaged data and the key table.
class SettingsStoreTest : public test::LumenhallTest {
protected:
    // After restart() the tests take a new reference instead of reusing one taken before it.
    static QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
    // Every fixture helper goes through these defaults directly and bypasses the store.
    static foundation::UserDefaults defaults() { return foundation::UserDefaults::standardUserDefaults(); }
    // What is stored under a key right now (synchronised or not).
    static Value raw(std::string_view key) { return defaults().objectForKey(key); }
    // Writes and synchronises at once. A planted record therefore survives restart() and looks to
    // the store as if an older install or another code path wrote it.
    static void setRaw(std::string_view key, Value v) {
        EXPECT_TRUE(defaults().setObject(std::move(v), key));
        EXPECT_TRUE(defaults().synchronize());
    }
    // The process ends and starts again: unsynchronised writes and memory values are gone.
    static void restart() { foundation::SharedInstances::resetAll(); }
    // The defaults' backing plist in the sandbox preferences directory. Tests read it to see what
    // is on disk, or overwrite it with damaged text.
    static fs::path defaultsFile() {
        return foundation::sandbox::preferences() / (defaults().domainName() + ".plist");
    }
    // The fixed-key AES form used by wrapped records. The dereference expects encryption to yield
    // a value for every text passed here, the empty text included.
    static std::string wrap(const std::string& text) { return *NSStringEncrypto::AES128Encrypt(text); }
};

// ---- Storage forms -------------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, EveryFormReadsItsEmptyValueOnAFreshInstall) {
    auto& s = store();
    EXPECT_EQ(s.clientUserId(), std::nullopt);                   // wrapped
    EXPECT_EQ(s.sessionToken(), "");                             // wrapped, empty text when nothing
    EXPECT_EQ(s.deviceId(), "");
    EXPECT_EQ(s.deviceName(), std::nullopt);                     // plain
    EXPECT_EQ(s.batchNumbers(), std::nullopt);
    EXPECT_EQ(s.lastRemindDate(), std::nullopt);
    EXPECT_EQ(s.updateRemindIndex(), std::nullopt);
    EXPECT_FALSE(s.isCertCorrect());                             // flag
    EXPECT_EQ(s.appStatus(), storedAppStatus(QZAppStatus::NotSet));  // integer
    EXPECT_FALSE(s.isFromGesLogIn());                            // yes/no text
    EXPECT_EQ(s.oldUnlockStatus(), 0);                           // decimal text
    EXPECT_TRUE(QZLocalPersistenceUtil::launchIntroduceShow());  // inverted flags
    EXPECT_TRUE(QZLocalPersistenceUtil::teachIntroduceShow());
    EXPECT_TRUE(QZLocalPersistenceUtil::teachRcmdIntroduceShow());
    EXPECT_EQ(s.SkinResourceTimestamp(), std::nullopt);          // company-keyed
    EXPECT_EQ(s.loginUserName(), std::nullopt);                  // keychain
    EXPECT_EQ(s.tempSessionToken(), std::nullopt);               // memory
    EXPECT_FALSE(s.isInGestureLockView());
    EXPECT_EQ(s.unlockMarkStatus(), 0);
    // Per-user and user-id keys without a user id.
    EXPECT_EQ(s.userPhoneNumber(), std::nullopt);
    // Without a client user id, the per-user getters give false, 0 or no value.
    EXPECT_FALSE(s.gestureLockOpen());
    EXPECT_EQ(s.gesWrongTimes(), 0);
    EXPECT_EQ(s.pageCount(), std::nullopt);
    EXPECT_FALSE(s.isCommonUser());
    // The getters must not create records for missing keys, so after all these reads the defaults
    // are still empty.
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty()) << "reading wrote something";
}

// Each form: what a setter stores under the key, and what the getter reads back.
TEST_F(SettingsStoreTest, EachFormStoresItsFormAndReadsItBack) {
    // Per-user cases below expect entries keyed u1, and company-keyed ones c1, so both ids are set
    // before any case runs.
    auto& s = store();
    s.setClientUserId("u1");
    s.setLoginCompanyCode("c1");

    // One row per storage form. write calls a setter or plants a raw record; stored is the exact
    // raw value expected under key afterwards; readBack is what the getter then returns.
    struct Case {
        const char* form;
        std::function<void()> write;
        std::string key;
        Value stored;  // expected under the key
        std::function<Value()> read;
        Value readBack;
    };
    // Rows run in order on one store and see each other's results. The three push-token rows go
    // from a wrapped value, to an empty text kept unwrapped, to removal. The second inverted-flag
    // row undoes the first by storing false. A negative count after the count 3 removes u1's entry
    // and leaves an empty dictionary. A stored number 4711 reads back as text, and lowercase yes
    // reads false.
    const Case cases[] = {
        {"plain text", [&] { s.setDeviceName("设备 1"); }, "__SynchronizationDeviceName", "设备 1",
         [&] { return Value(*s.deviceName()); }, "设备 1"},
        {"plain text read as text", [&] { setRaw("__QZPortraitId", 4711); }, "__QZPortraitId", 4711,
         [&] { return Value(*s.portraitId()); }, "4711"},
        {"plain array", [&] { s.setBatchNumbers(Value::Array{"b1", 2}); }, "__BatchNumbers", Value::array({"b1", 2}),
         [&] { return Value(*s.batchNumbers()); }, Value::array({"b1", 2})},
        {"plain date", [&] { s.setLastRemindDate(foundation::Date{1700000000}); }, "__QZLastRemindDate",
         foundation::Date{1700000000}, [&] { return Value(*s.lastRemindDate()); }, foundation::Date{1700000000}},
        {"plain number", [&] { s.setUpdateRemindIndex(3); }, "__QZUpdateRemindIndex", 3,
         [&] { return Value(*s.updateRemindIndex()); }, 3},
        {"plain dictionary, nothing stores an empty one", [&] { s.setClickedTime(std::nullopt); }, "__QZClickedTime",
         Value::dict(), [&] { return Value(*s.clickedTime()); }, Value::dict()},
        {"flag", [&] { s.setIsCertCorrect(true); }, "__QZIsCertCorrect", true, [&] { return Value(s.isCertCorrect()); },
         true},
        {"integer", [&] { s.setAppStatus(storedAppStatus(QZAppStatus::GestureUnlock)); }, "__MDMKeyAppStatus", 11,
         [&] { return Value(s.appStatus()); }, 11},
        {"yes/no text", [&] { s.setIsFromGesLogIn(true); }, "__QZIsFromGesLogIn", "YES",
         [&] { return Value(s.isFromGesLogIn()); }, true},
        {"yes/no text, only YES is true", [&] { setRaw("__QZIsFromGesLogIn", "yes"); }, "__QZIsFromGesLogIn", "yes",
         [&] { return Value(s.isFromGesLogIn()); }, false},
        {"decimal text", [&] { s.setOldUnlockStatus(-12); }, "__QZOldUnlockStatus", "-12",
         [&] { return Value(s.oldUnlockStatus()); }, -12},
        {"inverted flag", [&] { QZLocalPersistenceUtil::setTeachIntroduceShow(false); }, "qz_teachIntroduceNotShow",
         true, [&] { return Value(QZLocalPersistenceUtil::teachIntroduceShow()); }, false},
        {"inverted flag set back", [&] { QZLocalPersistenceUtil::setTeachIntroduceShow(true); },
         "qz_teachIntroduceNotShow", false, [&] { return Value(QZLocalPersistenceUtil::teachIntroduceShow()); }, true},
        {"wrapped", [&] { s.setPushToken("a1b2"); }, "__PushToken", wrap("a1b2"),
         [&] { return Value(*s.pushToken()); }, "a1b2"},
        {"wrapped, empty text unchanged", [&] { s.setPushToken(""); }, "__PushToken", "",
         [&] { return Value(*s.pushToken()); }, ""},
        {"wrapped, nothing removes", [&] { s.setPushToken(std::nullopt); }, "__PushToken", Value(),
         [&] { return s.pushToken() ? Value(*s.pushToken()) : Value(); }, Value()},
        {"per-user", [&] { s.setUserPhoneNumber("13800000000"); }, "__QZUserPhoneNumber",
         Value::dict({{"u1", "13800000000"}}), [&] { return Value(*s.userPhoneNumber()); }, "13800000000"},
        {"per-user wrapped", [&] { s.setClientUserFileName("useru1"); }, "__clientUserFileName",
         Value::dict({{"u1", wrap("useru1")}}), [&] { return Value(*s.clientUserFileName()); }, "useru1"},
        {"per-user wrapped, empty text wrapped", [&] { s.setUserAppListName(""); }, "__QZUserAppListName",
         Value::dict({{"u1", wrap("")}}), [&] { return Value(*s.userAppListName()); }, ""},
        {"per-user wrapped, empty text kept", [&] { s.setPushSequenceNo(""); }, "__QZPushSequenceNo",
         Value::dict({{"u1", ""}}), [&] { return Value(*s.pushSequenceNo()); }, ""},
        {"per-user yes/no", [&] { s.setGestureLockOpen(true); }, "__QZGesturelockStatus", Value::dict({{"u1", "YES"}}),
         [&] { return Value(s.gestureLockOpen()); }, true},
        {"per-user count", [&] { s.setGesWrongTimes(3); }, "__QZGesWrongTimes", Value::dict({{"u1", 3}}),
         [&] { return Value(s.gesWrongTimes()); }, 3},
        {"per-user count below 1 removes", [&] { s.setGesWrongTimes(-2); }, "__QZGesWrongTimes", Value::dict(),
         [&] { return Value(s.gesWrongTimes()); }, 0},
        {"company-keyed", [&] { s.setSkinResourceTimestamp("20240101"); }, "__QZSkinResourceTimestamp",
         Value::dict({{"c1", wrap("20240101")}}), [&] { return Value(*s.SkinResourceTimestamp()); }, "20240101"},
        {"user-id key", [&] { s.setIsCommonUser(true); }, "u1_commonuser", true, [&] { return Value(s.isCommonUser()); },
         true},
    };
    // SCOPED_TRACE adds the row's form name to any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        c.write();
        EXPECT_EQ(raw(c.key), c.stored);
        EXPECT_EQ(c.read(), c.readBack);
    }
}

// Changing company hides t1. Writing t2 replaces the whole dictionary, so no c1 entry remains
// beside c2. Clearing then leaves an empty dictionary, not a missing key.
TEST_F(SettingsStoreTest, CompanyKeyedValueKeepsOnlyTheCurrentCompany) {
    auto& s = store();
    s.setLoginCompanyCode("c1");
    s.setSkinResourceTimestamp("t1");
    s.setLoginCompanyCode("c2");
    EXPECT_EQ(s.SkinResourceTimestamp(), std::nullopt);
    s.setSkinResourceTimestamp("t2");
    EXPECT_EQ(raw("__QZSkinResourceTimestamp"), Value::dict({{"c2", wrap("t2")}}));
    s.setSkinResourceTimestamp(std::nullopt);
    EXPECT_EQ(raw("__QZSkinResourceTimestamp"), Value::dict());
}

TEST_F(SettingsStoreTest, KeychainAndMemoryForms) {
    auto& s = store();
    // Name and password go to the keychain. The name is kept Base64-encoded there, which the
    // password tool and the store's static reader both report.
    s.setLoginUserName("张三");
    s.setLoginPassword("pa55");
    EXPECT_EQ(QZPasswordTool::readUserName(), NSStringEncrypto::encodeBase64("张三"));  // kept Base64-encoded
    EXPECT_EQ(QZLocalPersistenceUtil::readUserName(), NSStringEncrypto::encodeBase64("张三"));
    EXPECT_EQ(s.loginUserName(), "张三");
    EXPECT_EQ(s.loginPassword(), "pa55");

    s.setIsInGestureLockView(true);
    s.setUnlockMarkStatus(1);
    s.setIsJailBreak("no");
    // These setters keep values in memory only; the empty-defaults check below confirms that.
    s.setBundleIdSchemeId(Value::Dictionary{{"com.example", "ex"}});
    s.setSecurityId(std::nullopt);
    // A 36-character value fits the hyphenated UUID text of 32 characters and four hyphens.
    const std::string uuid = *s.securityId();
    EXPECT_EQ(uuid.size(), 36u);  // the device identifier, not the kept value
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty()) << "a memory value was persisted";

    // After restart the memory values read as false, 0 or nothing, while the keychain name and the
    // security id are unchanged.
    restart();
    auto& after = store();
    EXPECT_FALSE(after.isInGestureLockView());
    EXPECT_EQ(after.unlockMarkStatus(), 0);
    EXPECT_EQ(after.isJailBreak(), std::nullopt);
    EXPECT_EQ(after.bundleIdSchemeId(), std::nullopt);
    EXPECT_EQ(after.loginUserName(), "张三");  // the keychain outlives the process
    EXPECT_EQ(after.securityId(), uuid);
}

// ---- Per-user values -----------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, PerUserValuesFollowTheClientUserIdAndComeBack) {
    // Alice's values are kept in dictionaries keyed by her user id. Switching to bob hides them
    // without deleting them.
    auto& s = store();
    s.setClientUserId("alice");
    s.setEmail("alice@example.com");
    s.setIsNeedModifyPwd(true);
    s.setGesWrongTimes(2);
    s.setVpnPassword("vpn-a");
    s.setGesturePassword(Value::Array{1, 5, 9});
    s.setPageCount(3);

    s.setClientUserId("bob");
    EXPECT_EQ(s.email(), std::nullopt);
    EXPECT_FALSE(s.isNeedModifyPwd());
    EXPECT_EQ(s.gesWrongTimes(), 0);
    EXPECT_EQ(s.vpnPassword(), std::nullopt);
    EXPECT_EQ(s.gesturePassword(), std::nullopt);
    EXPECT_EQ(s.pageCount(), std::nullopt);
    s.setEmail("bob@example.com");

    s.setClientUserId("alice");
    EXPECT_EQ(s.email(), "alice@example.com");
    EXPECT_TRUE(s.isNeedModifyPwd());
    EXPECT_EQ(s.gesWrongTimes(), 2);
    EXPECT_EQ(s.vpnPassword(), "vpn-a");
    EXPECT_EQ(s.gesturePassword(), (Value::Array{1, 5, 9}));
    EXPECT_EQ(s.pageCount(), 3);
    // Both users' emails sit side by side in one dictionary under the email key.
    EXPECT_EQ(raw("__QZUserQZUserEmail"), Value::dict({{"alice", "alice@example.com"}, {"bob", "bob@example.com"}}));

    // A user id written by another path is seen at once.
    setRaw("__SessionClientUserId", wrap("bob"));
    EXPECT_EQ(s.email(), "bob@example.com");
}

TEST_F(SettingsStoreTest, PerUserWritesWithoutAUserIdChangeNothing) {
    auto& s = store();
    // These per-user and user-id-keyed writes happen before any user id exists.
    s.setCountRecordTime("2024-01-01 10:00:00");
    s.setPushSequenceNo("7");
    s.setIsLoginByPhone(true);
    s.setIsNotFirstShowSpringBoard(true);
    s.setClientUserId("");  // an empty user id is no user id
    s.setEmail("x@example.com");
    s.setGesWrongTimes(4);
    // None of the writes leaves a record, not even an empty dictionary.
    for (auto key : {"__QZCountRecordTime", "__QZPushSequenceNo", "__QZIsLoginByPhoneSetted", "__QZUserQZUserEmail",
                     "__QZGesWrongTimes", "_isNotFirstShowSpringBoard"})
        EXPECT_EQ(raw(key), Value()) << key;
    EXPECT_FALSE(s.isLoginByPhone());
    EXPECT_EQ(s.email(), std::nullopt);
}

TEST_F(SettingsStoreTest, RemovingOneEntryAndClearingEveryUser) {
    auto& s = store();
    // Both users get the same five values; u2 is still the current user when the loop ends.
    for (const char* user : {"u1", "u2"}) {
        s.setClientUserId(user);
        s.setGesturePassword(Value::Array{0, 4, 8});
        s.setCountRecordTime("2024-01-01 10:00:00");
        s.setWallpaperNameSelected("sea.png");
        s.setAppLockTime("2");
        s.setRynAndSandBoxAppLockTime("300.000000");
    }
    s.setGesturePassword(std::nullopt);  // u2's pattern only
    s.setCountRecordTime("");            // the empty text removes
    // Only u2's entries are gone. Switching back to u1 shows u1's values untouched.
    EXPECT_EQ(s.gesturePassword(), std::nullopt);
    EXPECT_EQ(s.countRecordTime(), std::nullopt);
    s.setClientUserId("u1");
    EXPECT_EQ(s.gesturePassword(), (Value::Array{0, 4, 8}));
    EXPECT_EQ(s.countRecordTime(), "2024-01-01 10:00:00");

    // These three setters clear the entry of every user at once. The record stays as an empty
    // dictionary, and no user reads a value.
    s.setWallpaperNameSelected(std::nullopt);
    s.setAppLockTime(std::nullopt);
    s.setRynAndSandBoxAppLockTime(std::nullopt);
    for (auto key : {"__QZWallpaperNameSeleted_", "__QZAppLockTime", "__QZRynAndSandBoxAppLockTime"})
        EXPECT_EQ(raw(key), Value::dict()) << key;
    for (const char* user : {"u1", "u2"}) {
        s.setClientUserId(user);
        EXPECT_EQ(s.wallpaperNameSelected(), std::nullopt);
        EXPECT_EQ(s.appLockTime(), std::nullopt);
        EXPECT_EQ(s.rynAndSandBoxAppLockTime(), std::nullopt);
    }
}

// The page count and the springboard flag once shared the bare user-id key;
// setting the flag replaced the page count.
TEST_F(SettingsStoreTest, PageCountAndSpringBoardFlagNoLongerOverwriteEachOther) {
    auto& s = store();
    s.setClientUserId("u1");
    s.setPageCount(3);
    s.setIsNotFirstShowSpringBoard(true);
    EXPECT_EQ(s.pageCount(), 3);
    EXPECT_TRUE(s.isNotFirstShowSpringBoard());
    // Clearing the page count leaves the flag set, and nothing is stored under the bare u1 key.
    s.setPageCount(std::nullopt);
    EXPECT_TRUE(s.isNotFirstShowSpringBoard());
    EXPECT_EQ(raw("u1"), Value());
}

TEST_F(SettingsStoreTest, SharedSpringBoardKeyOfAnOlderInstallIsSplitOnce) {
    setRaw("u1", 2);     // a page count stored by an older install
    setRaw("u2", true);  // the flag, which had replaced u2's page count
    // The store is first taken after the older records are planted.
    auto& s = store();
    s.setClientUserId("u1");
    // u1's numeric record reads as both the page count 2 and a set flag, and the bare key is gone
    // afterwards.
    EXPECT_TRUE(s.isNotFirstShowSpringBoard());
    EXPECT_EQ(s.pageCount(), 2);
    EXPECT_EQ(raw("u1"), Value());
    s.setIsNotFirstShowSpringBoard(false);  // no second migration brings it back
    EXPECT_FALSE(s.isNotFirstShowSpringBoard());
    EXPECT_EQ(s.pageCount(), 2);

    // u2's Boolean record yields only the flag and no page count, and its bare key is removed as
    // well.
    s.setClientUserId("u2");
    EXPECT_EQ(s.pageCount(), std::nullopt);
    EXPECT_TRUE(s.isNotFirstShowSpringBoard());
    EXPECT_EQ(raw("u2"), Value());
}

// ---- First launch, clearing and synchronisation ------------------------------------------------------

TEST_F(SettingsStoreTest, IsFirstLaunchedTestsTheSessionInOrder) {
    test::LogCapture log(root() / "logs");
    auto& s = store();
    s.setClientUserId("u1");
    // Steps build on each other in order, and the first-launch check runs after each one.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool firstLaunched;
    };
    // The check reads false only with a session token, a non-empty client password and phone
    // binding finished for the current user. Binding is per user, so switching to u2 gives true
    // again and returning to u1 gives false.
    const Step steps[] = {
        {"no session token", [] {}, true},
        {"token but no password", [&] { s.setSessionToken("tok"); }, true},
        {"empty password", [&] { s.setClientPassword(""); }, true},
        {"password but phone binding not done", [&] { s.setClientPassword("pw"); }, true},
        {"binding done for this user", [&] { s.setIsFirstLoginFinishedSetPhoneForLogin(true); }, false},
        {"another user has not done it", [&] { s.setClientUserId("u2"); }, true},
        {"back to the first user", [&] { s.setClientUserId("u1"); }, false},
        {"token removed", [&] { s.deleteSessionToken(); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(QZLocalPersistenceUtil::isFirstLaunched(), step.firstLaunched);
    }
    std::string text = log.text();
    // The not-first-launch message must appear in the log, but the token and password texts must
    // not.
    EXPECT_NE(text.find("isFirstLaunched -- 返回不是第一次启动"), std::string::npos);
    EXPECT_EQ(text.find("tok"), std::string::npos);
    EXPECT_EQ(text.find("pw"), std::string::npos);
}

TEST_F(SettingsStoreTest, HandleEraseDataEndsTheSessionButKeepsUserAndCompany) {
    test::LogCapture log(root() / "logs");
    auto& s = store();
    s.setClientUserId("u1");
    s.setLoginCompanyCode("acme");
    s.setClientPassword("pw");
    s.setSessionToken("tok");
    s.setEncryptKey("k");
    s.setDataTransmissionInterval("30");
    s.setEmail("u1@example.com");
    // Fills the keychain entries, which the erase must clear as well.
    s.saveUserName("dTE=", "pw");

    // Erasing clears the password, token, encrypt key, interval and keychain entries. The user id,
    // company code and per-user email survive.
    QZLocalPersistenceUtil::handleEraseData();
    EXPECT_EQ(s.clientPassword(), std::nullopt);
    EXPECT_EQ(s.sessionToken(), "");
    EXPECT_EQ(s.encryptKey(), std::nullopt);
    EXPECT_EQ(s.dataTransmissionInterval(), std::nullopt);
    EXPECT_EQ(QZPasswordTool::readUserName(), std::nullopt);
    EXPECT_EQ(QZPasswordTool::readPassWord(), std::nullopt);
    EXPECT_EQ(s.clientUserId(), "u1");
    EXPECT_EQ(s.loginCompanyCode(), "acme");
    EXPECT_EQ(s.email(), "u1@example.com");
    EXPECT_NE(log.text().find("handleEraseData --- 缓存内容全部删除"), std::string::npos);
}

TEST_F(SettingsStoreTest, OnlySynchronisingSettersSurviveARestart) {
    auto& s = store();
    s.setClientUserId("u1");
    // The token, session UUID, time stamp and temp token all survive the restart below, so these
    // setters synchronise.
    s.setSessionToken("tok");
    s.setSessionUUID("uuid-1");
    s.setTimeSp("1700000000");
    s.setTempSessionToken("tmp");

    // The next four changes are not synchronised, and neither are the deletions that follow.
    s.setIsChangeLanguage(true);
    s.setIsSetLanguageSwitch(true);
    s.setIsNotFirstLogIn(true);
    s.setUserLanguageSwitch("");  // the empty choice is not synchronised
    s.deleteSessionToken();
    s.deleteSessionUUID();
    s.deleteTimeStamp();
    s.deleteTempSessionToken();
    s.deleteClientUserId();
    // The restart drops every unsynchronised change. The language flags read false again, and the
    // deleted session values come back.
    restart();
    {
        auto& after = store();
        EXPECT_FALSE(after.isChangeLanguage());
        EXPECT_FALSE(after.isSetLanguageSwitch());
        EXPECT_FALSE(after.isNotFirstLogIn());
        EXPECT_EQ(after.userLanguageSwitch(), std::nullopt);
        EXPECT_EQ(after.sessionToken(), "tok");
        EXPECT_EQ(after.sessionUUID(), "uuid-1");
        EXPECT_EQ(after.timeSp(), "1700000000");
        EXPECT_EQ(after.tempToken(), "tmp");
        EXPECT_EQ(after.clientUserId(), "u1");
    }

    // A later synchronising write carries the earlier unsynchronised ones.
    store().setIsChangeLanguage(true);
    // This setter synchronises, which writes the earlier language flag along with it, so both
    // survive.
    store().setIsReadTheProtocol(true);
    restart();
    EXPECT_TRUE(store().isChangeLanguage());
    EXPECT_TRUE(store().isReadTheProtocol());
}

TEST_F(SettingsStoreTest, TempSessionValuesAreWrittenOnlyWhenTheyChange) {
    auto& s = store();
    s.setTempSessionToken("t1");
    s.setTempSessionUUID("id1");
    EXPECT_EQ(s.tempToken(), "t1");
    EXPECT_EQ(s.tempSessionToken(), "t1");
    // The raw records are overwritten without the store's knowledge, which shows whether the next
    // setters write anything.
    setRaw("__tempSessionToken", "other");
    setRaw("__tempSessionUUID", "other");
    s.setTempSessionToken("t1");  // the value in memory: nothing is written
    s.setTempSessionUUID("id1");
    // Nothing as the token writes nothing either, so both raw records still read other.
    s.setTempSessionToken(std::nullopt);
    EXPECT_EQ(raw("__tempSessionToken"), Value("other"));
    EXPECT_EQ(raw("__tempSessionUUID"), Value("other"));
    // A changed value updates both getters.
    s.setTempSessionToken("t2");
    EXPECT_EQ(s.tempToken(), "t2");
    EXPECT_EQ(s.tempSessionToken(), "t2");
}

// ---- Generic operations --------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, GenericOperationsAndApplicationInfoBackup) {
    // Generic setters take a key enum, while the readers below take the stored key text, such as
    // __IPTextField.
    QZLocalPersistenceUtil::setObject("https://emm.example.com", QZSettingsKey::IPTextField);
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::updateNotFirstLaunchnedTh);
    QZLocalPersistenceUtil::setMyServerToken("tok", "__SomeServerToken");
    // The generic setters synchronise, since their values survive this restart.
    restart();
    EXPECT_EQ(QZLocalPersistenceUtil::objectForKey("__IPTextField"), Value("https://emm.example.com"));
    EXPECT_TRUE(QZLocalPersistenceUtil::boolForKey("updateNotFirstLaunchnedTh"));
    // A key that was never written reads false.
    EXPECT_FALSE(QZLocalPersistenceUtil::boolForKey("networkLose"));
    // Setting null removes the record.
    QZLocalPersistenceUtil::setObject(Value::null(), QZSettingsKey::IPTextField);
    EXPECT_EQ(QZLocalPersistenceUtil::objectForKey("__IPTextField"), Value());

    auto& s = store();
    const Value info = Value::dict({{"scheme", "mailapp"}, {"version", "1.2"}});
    s.setGroupAppInfoBackupWithPkgName("com.example.mail", info);
    restart();
    // The backup is stored under the package name followed by info.
    EXPECT_EQ(raw("com.example.mailinfo"), info);
    EXPECT_EQ(store().getGroupAppInfoBackupWithPkgName("com.example.mail"), *info.asDict());
    EXPECT_EQ(store().getSchemeFromeGroupAppInfoBackupWithPkgName("com.example.mail"), "mailapp");

    // Plants the key an empty package name would produce, to show that invalid names never touch
    // it.
    setRaw("info", Value::dict({{"scheme", "wrong"}}));
    // A missing, null, empty or numeric name is refused by set, remove and both getters.
    for (const Value& name : {Value(), Value::null(), Value(""), Value(7)}) {
        SCOPED_TRACE(name.stringValue());
        store().setGroupAppInfoBackupWithPkgName(name, info);
        store().removeGroupAppInfoBackupWithPkgName(name);
        EXPECT_EQ(store().getGroupAppInfoBackupWithPkgName(name), std::nullopt);
        EXPECT_EQ(store().getSchemeFromeGroupAppInfoBackupWithPkgName(name), std::nullopt);
    }
    EXPECT_EQ(raw("info"), Value::dict({{"scheme", "wrong"}}));

    // Removal also synchronises, so the record is still gone after restart.
    store().removeGroupAppInfoBackupWithPkgName("com.example.mail");
    restart();
    EXPECT_EQ(raw("com.example.mailinfo"), Value());
}

// ---- Secrets at rest -----------------------------------------------------------------------------------

namespace {

// Collects every text in a value, walking into array items and dictionary values; dictionary keys
// are not collected.
void collectTexts(const Value& v, std::vector<std::string>& out) {
    if (v.isString()) out.push_back(*v.asString());
    if (const auto* a = v.asArray())
        for (const auto& item : *a) collectTexts(item, out);
    if (const auto* d = v.asDict())
        for (const auto& [k, item] : *d) collectTexts(item, out);
}

}  // namespace

TEST_F(SettingsStoreTest, SecretsAreNotInTheFileInAFormTheFixedKeyOpens) {
    auto& s = store();
    s.setClientUserId("u1");
    s.setClientPassword("Secret-Password-1");
    s.setSessionToken("Secret-Session-Token");
    s.setVpnPassword("Secret-Vpn-Pass");
    s.setUpnPassword("Secret-Upn-Pass");
    s.setGesturePassword(Value::Array{"Secret-Point-0", "Secret-Point-4"});
    s.setTempSessionToken("Secret-Temp-Token");
    // The push token is the only value here that is not a secret.
    s.setPushToken("ordinary-push-token");

    // Reading the file from disk checks what is persisted, not what the store holds in memory.
    const std::string file = foundation::files::readFile(defaultsFile()).value_or("");
    ASSERT_FALSE(file.empty());
    // No secret appears in plain anywhere in the file.
    EXPECT_EQ(file.find("Secret-"), std::string::npos);
    std::vector<std::string> texts;
    collectTexts(*Value::fromPlist(file), texts);
    // Counts the texts the fixed AES key can open; none of them may contain a secret.
    int openedByFixedKey = 0;
    for (const auto& text : texts) {
        auto opened = NSStringEncrypto::AES128Decrypt(text);
        if (!opened) continue;
        ++openedByFixedKey;
        EXPECT_EQ(opened->find("Secret-"), std::string::npos) << *opened;
    }
    EXPECT_EQ(openedByFixedKey, 2);  // the user id and push token stay in the fixed-key form
    EXPECT_EQ(NSStringEncrypto::AES128Decrypt(raw("__PushToken").stringValue()), "ordinary-push-token");

    // Every secret still reads back after restart, so the sealed forms open with the install's
    // key.
    restart();
    auto& after = store();
    EXPECT_EQ(after.clientPassword(), "Secret-Password-1");
    EXPECT_EQ(after.sessionToken(), "Secret-Session-Token");
    EXPECT_EQ(after.vpnPassword(), "Secret-Vpn-Pass");
    EXPECT_EQ(after.upnPassword(), "Secret-Upn-Pass");
    EXPECT_EQ(after.gesturePassword(), (Value::Array{"Secret-Point-0", "Secret-Point-4"}));
    EXPECT_EQ(after.tempToken(), "Secret-Temp-Token");
}

TEST_F(SettingsStoreTest, FixedKeyValuesOfAnOlderInstallAreReadAndSealedOnTheNextWrite) {
    // Plants records the way an older install wrote them: user id, password, token and per-user
    // VPN password wrapped with the fixed key, with the gesture array and temp token stored plain.
    setRaw("__SessionClientUserId", wrap("u1"));
    setRaw("__SessionClientPassword", wrap("old-password"));
    setRaw("__SessionToken", wrap("old-token"));
    setRaw("__QZVpnPassword", Value::dict({{"u1", wrap("old-vpn")}}));
    setRaw("__QZGesturePassword", Value::dict({{"u1", Value::array({0, 1, 2})}}));
    setRaw("__tempSessionToken", "old-temp");

    auto& s = store();
    // All of them read back in their old forms.
    EXPECT_EQ(s.clientPassword(), "old-password");
    EXPECT_EQ(s.sessionToken(), "old-token");
    EXPECT_EQ(s.vpnPassword(), "old-vpn");
    EXPECT_EQ(s.gesturePassword(), (Value::Array{0, 1, 2}));
    EXPECT_EQ(s.tempToken(), "old-temp");

    // Writing each value back unchanged stores it sealed with the sealed:v1: prefix; the gesture
    // array also becomes a single sealed text.
    s.setClientPassword(s.clientPassword());
    s.setSessionToken(s.sessionToken());
    s.setVpnPassword(s.vpnPassword());
    s.setGesturePassword(s.gesturePassword());
    for (const Value& stored : {raw("__SessionClientPassword"), raw("__SessionToken"), raw("__QZVpnPassword")["u1"],
                                raw("__QZGesturePassword")["u1"]}) {
        ASSERT_TRUE(stored.isString());
        EXPECT_EQ(stored.asString()->rfind("sealed:v1:", 0), 0u) << *stored.asString();
    }
    EXPECT_EQ(s.clientPassword(), "old-password");
    EXPECT_EQ(s.gesturePassword(), (Value::Array{0, 1, 2}));
}

TEST_F(SettingsStoreTest, SealedValuesOpenOnlyUnderTheirKeyAndInstall) {
    test::LogCapture log(root() / "logs");
    auto& s = store();
    s.setClientUserId("u1");
    s.setSessionToken("tok");
    s.setClientPassword("pw");
    s.setVpnPassword("vpn");
    // A sealed value moved to another key, or to another user, does not open.
    setRaw("__SessionClientPassword", raw("__SessionToken"));
    // u1's sealed VPN password moved under u2 does not open for u2.
    setRaw("__QZVpnPassword", Value::dict({{"u2", raw("__QZVpnPassword")["u1"]}}));
    s.setClientUserId("u2");
    EXPECT_EQ(s.clientPassword(), std::nullopt);
    EXPECT_EQ(s.vpnPassword(), std::nullopt);

    // Without the install's key (a keychain from elsewhere) nothing opens, and nothing crashes.
    const std::string item = "com.tavrix.zid.ios.settings.sealingKey";
    (void)security::Keychain::deleteItem({item, item, ""});
    restart();
    // The sealed token then reads as the empty text instead of failing hard.
    EXPECT_EQ(store().sessionToken(), "");
    store().setSessionToken("new-token");  // a new key is made
    EXPECT_EQ(store().sessionToken(), "new-token");
    // The failure to open is logged.
    EXPECT_NE(log.text().find("does not open"), std::string::npos);
}

// ---- Bad stored data -----------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, CorruptedDefaultsFileReadsEmptyAndIsReplacedOnTheNextWrite) {
    test::LogCapture log(root() / "logs");
    // A truncated plist replaces the defaults file.
    ASSERT_TRUE(foundation::files::writeFileAtomic(defaultsFile(), "<?xml version=\"1.0\"?><plist><dict><key>__Sess"));
    auto& s = store();
    // Every read falls back to its form's empty value, and first launch reads true.
    EXPECT_EQ(s.clientUserId(), std::nullopt);
    EXPECT_EQ(s.sessionToken(), "");
    EXPECT_TRUE(QZLocalPersistenceUtil::launchIntroduceShow());
    EXPECT_TRUE(QZLocalPersistenceUtil::isFirstLaunched());
    // The first write replaces the damaged file, so the value survives restart and the damage is
    // logged.
    s.setClientUserId("u1");
    restart();
    EXPECT_EQ(store().clientUserId(), "u1");
    EXPECT_FALSE(log.text().empty());
}

TEST_F(SettingsStoreTest, RecordsOfTheWrongTypeReadAsTheFormsEmptyValue) {
    test::LogCapture log(root() / "logs");
    auto& s = store();
    // The ids are set first, so the per-user and company-keyed records below are looked up under
    // u1 and c1.
    s.setClientUserId("u1");
    s.setLoginCompanyCode("c1");
    setRaw("__SessionClientUserName", 42);                                // wrapped: no text
    setRaw("__QZUserRealName", "not-base64!");                          // wrapped: does not unwrap
    setRaw("__SessionToken", "sealed:v1:AAAA");                          // sealed: does not open
    setRaw("__QZIsCertCorrect", "YES");                                  // flag: text
    setRaw("__MDMKeyAppStatus", Value::array({4}));                      // integer: array
    setRaw("__QZIsFromGesLogIn", 1);                                     // yes/no: number
    setRaw("__QZOldUnlockStatus", 5);                                    // decimal text: number
    setRaw("qz_launchIntroduceNotShow", "YES");                          // inverted flag: text
    setRaw("__QZClickedTime", "yesterday");                              // plain dictionary: text
    setRaw("__QZLastRemindDate", "2024-01-01");                          // plain date: text
    setRaw("__QZUserQZUserEmail", Value::array({"a@example.com"}));      // per-user: no dictionary
    setRaw("__QZGesWrongTimes", Value::dict({{"u1", "three"}}));         // per-user count: text entry
    setRaw("__QZGesturelockStatus", Value::dict({{"u1", true}}));        // per-user yes/no: Boolean entry
    setRaw("__QZGesturePassword", Value::dict({{"u1", "0,4,8"}}));       // per-user array: text entry
    setRaw("__clientUserFileName", Value::dict({{"u1", 12}}));           // per-user wrapped: number entry
    setRaw("__QZSkinResourceTimestamp", Value::dict({{"c1", Value::dict()}}));  // company-keyed entry
    setRaw("u1_commonuser", "YES");                                      // user-id key: text

    // Each getter returns its form's empty value instead of converting the wrong type.
    EXPECT_EQ(s.clientUserName(), std::nullopt);
    EXPECT_EQ(s.userRealName(), std::nullopt);
    EXPECT_EQ(s.sessionToken(), "");
    EXPECT_FALSE(s.isCertCorrect());
    EXPECT_EQ(s.appStatus(), storedAppStatus(QZAppStatus::NotSet));
    EXPECT_FALSE(s.isFromGesLogIn());
    EXPECT_EQ(s.oldUnlockStatus(), 0);
    EXPECT_TRUE(QZLocalPersistenceUtil::launchIntroduceShow());
    EXPECT_EQ(s.clickedTime(), std::nullopt);
    EXPECT_EQ(s.lastRemindDate(), std::nullopt);
    EXPECT_EQ(s.email(), std::nullopt);
    EXPECT_EQ(s.gesWrongTimes(), 0);
    EXPECT_FALSE(s.gestureLockOpen());
    EXPECT_EQ(s.gesturePassword(), std::nullopt);
    EXPECT_EQ(s.clientUserFileName(), std::nullopt);
    EXPECT_EQ(s.SkinResourceTimestamp(), std::nullopt);
    EXPECT_FALSE(s.isCommonUser());
    // Type mismatches and unwrap failures are logged together with the key name.
    EXPECT_NE(log.text().find("\"__QZUserQZUserEmail\" holds a array where a dictionary is expected"),
              std::string::npos);
    EXPECT_NE(log.text().find("\"__QZUserRealName\" does not unwrap"), std::string::npos);

    // A write replaces the bad record with a good one.
    s.setEmail("u1@example.com");
    // The array record is replaced by a dictionary that holds only u1's email.
    EXPECT_EQ(raw("__QZUserQZUserEmail"), Value::dict({{"u1", "u1@example.com"}}));
    s.setGesWrongTimes(1);
    // The count record with a text entry is replaced as well.
    EXPECT_EQ(s.gesWrongTimes(), 1);
}

// ---- The key table itself ------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, KeyTableHasOneRowPerKeyAndPropertyAndFollowsTheKeyConventions) {
    std::set<std::string_view> keys, properties;
    for (const auto& row : QZLocalPersistenceUtil::keyTable()) {
        // Property names are unique across all rows, memory rows included.
        EXPECT_TRUE(properties.insert(row.property).second) << "property twice: " << row.property;
        // Memory rows must have no key and are left out of the key checks.
        if (row.form == qzsettings::Form::Memory) {
            EXPECT_TRUE(row.key.empty()) << row.property;
            continue;
        }
        // Every stored key appears only once.
        EXPECT_TRUE(keys.insert(row.key).second) << "key twice: " << row.key;
        const std::string_view k = row.key;
        // A key is accepted if it has one of four prefixes or is one of four listed bare names.
        bool conventional = k.starts_with("__") || k.starts_with("qz_") || k.starts_with("%@") ||
                            k.starts_with("com.tavrix.") || k == "vpnURL" || k == "networkLose" ||
                            k == "skinReplace" || k == "updateNotFirstLaunchnedTh";
        EXPECT_TRUE(conventional) << k;
    }
}

}  // namespace
