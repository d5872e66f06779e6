#pragma once

// Every key of the settings store, declared once. Each row names the getter
// and setter of the store (QZLocalPersistenceUtil), the key as stored, its
// storage form, the value type and options. The accessors, the key constants
// (QZSettingsKey::<name>) and the row table that tests loop over are all
// generated from these rows, so a key is changed here and nowhere else.
//
// Row kinds (the macro that a row uses):
//   RW    getter and setter generated from the form
//   RO    getter generated, setter written by hand (it does more than store)
//   WO    setter generated, getter written by hand
//   CLASS class operations (static) generated from the form
//   HAND  both written by hand; the row records the key and form
//   MEM   a value held in memory only, getter and setter generated
//   KEY   no accessors: a key that other code reaches with the generic
//         operations, or a literal kept reserved so that old data is not misread
//
// Keys with "%@" are formed from the current client user id (or, for
// "%@info", from a package name).
//
// Forms (the empty value is what a getter answers when nothing is stored):
//   Plain         the value itself                       nothing
//   Flag          a Boolean                              NO
//   Integer       a signed integer                       0
//   YesNo         the text "YES" or "NO"                 false
//   Decimal       an integer as decimal text             0
//   InvertedFlag  a Boolean meaning the opposite         YES
//   Wrapped       text wrapped with the fixed key        nothing (String type: the empty text)
//   PerUser*      a dictionary from client user id to the value (wrapped,
//                 "YES"/"NO", or a count) of that user   nothing, false or 0
//   CompanyKeyed  a dictionary {company code: wrapped text}  nothing
//   UserIdKey     the value under a key formed from the client user id
//   Keychain      a keychain item
//   Memory        nothing persisted                      nothing, NO or 0 after every launch
//
// Options:
//   Sealed              sealed with the per-install key of the keychain instead
//                       of the fixed key; older fixed-key or clear values are still read
//   NoSync              the setter does not synchronise
//   KeepEmptyPlain      per-user wrapped: the empty text is stored unwrapped
//   ClearAllOnNothing   per-user: a missing value clears every user's entry
//   EmptyTextRemoves    per-user: the empty text removes the entry
//   NothingStoresEmpty  plain dictionary: a missing value stores an empty dictionary
//   ReadAsText          plain text: a stored number reads as its decimal text
//   SplitsSharedUidKey  the value once shared the bare user-id key with another;
//                       that key is read once and moved to the separate keys

// clang-format off
#define QZ_SETTINGS_TABLE(RW, RO, WO, CLASS, HAND, MEM, KEY)                                                          \
    /* Session and account */                                                                                         \
    RW(clientUserId, setClientUserId, "__SessionClientUserId", Wrapped, Text, None)                                   \
    RW(clientUserName, setClientUserName, "__SessionClientUserName", Wrapped, Text, None)                             \
    RW(clientPassword, setClientPassword, "__SessionClientPassword", Wrapped, Text, Sealed)                           \
    RW(sessionToken, setSessionToken, "__SessionToken", Wrapped, String, Sealed)                                      \
    RW(deviceId, setDeviceId, "__SessionClientDeviceId", Wrapped, String, None)                                       \
    RW(sessionUUID, setSessionUUID, "__SessionUUID", Plain, Text, None)                                               \
    RW(encryptKey, setEncryptKey, "__SessionEncryptKey", Plain, Text, None)                                           \
    KEY(SessionEncryptType, _, "__SessionEncryptType", Plain, Text, None)                                             \
    RW(dataTransmissionInterval, setDataTransmissionInterval, "__DataTransmissionInterval", Plain, Text, None)        \
    RW(loginCompanyCode, setLoginCompanyCode, "__LoginCompanyCode", Wrapped, Text, None)                              \
    RW(loginCompanyName, setLoginCompanyName, "__QZLoginCompanyName", Wrapped, Text, None)                            \
    RW(userRealName, setUserRealName, "__QZUserRealName", Wrapped, Text, None)                                        \
    RW(portraitId, setPortraitId, "__QZPortraitId", Plain, Text, ReadAsText)                                          \
    RW(userNameLogInLastTime, setUserNameLogInLastTime, "__QZSetUserNameLogInLastTime", Wrapped, Text, None)          \
    RW(userIdLogInLastTime, setUserIdLogInLastTime, "__QZSetUserIdLogInLastTime", Wrapped, Text, None)                \
    RW(clientLastLoginTime, setClientLastLoginTime, "__ClientLastLoginTime", Plain, Text, None)                       \
    RW(isNotFirstLogIn, setIsNotFirstLogIn, "__isFirstLogIn", Flag, Bool, NoSync)                                     \
    RO(tempToken, setTempSessionToken, "__tempSessionToken", Plain, Text, Sealed)                                     \
    RO(tempSessionUUID, setTempSessionUUID, "__tempSessionUUID", Plain, Text, None)                                   \
    RW(appStatus, setAppStatus, "__MDMKeyAppStatus", Integer, Int32, None)                                            \
    RW(isReadTheProtocol, setIsReadTheProtocol, "__QZIsReadTheProtocol", Flag, Bool, None)                            \
    RW(isFrom205To206, setIsFrom205To206, "__QZIsFrom205To206", Flag, Bool, None)                                     \
    HAND(loginUserName, setLoginUserName, "com.tavrix.zid.ios.username", Keychain, Text, None)                        \
    HAND(loginPassword, setLoginPassword, "com.tavrix.zid.ios.password", Keychain, Text, None)                        \
    /* Server and skin */                                                                                             \
    RW(baseURL, setBaseURL, "__BaseURL", Wrapped, Text, None)                                                         \
    RW(fileServerAddr, setFileServerAddr, "__QZFileServerAddr", Plain, Text, None)                                    \
    RW(emqPushURL, setEmqPushURL, "__QZEmqPushAddress", Wrapped, Text, None)                                          \
    RW(skinZipFileName, setSkinZipFileName, "__QZSkinZipFileName", Wrapped, Text, None)                               \
    RW(SkinResourceTimestamp, setSkinResourceTimestamp, "__QZSkinResourceTimestamp", CompanyKeyed, Text, None)        \
    /* Push */                                                                                                        \
    RW(pushToken, setPushToken, "__PushToken", Wrapped, Text, None)                                                   \
    RW(voipToken, setVoipToken, "__VoIPToken", Wrapped, Text, None)                                                   \
    /* Device and erase */                                                                                            \
    RW(deviceName, setDeviceName, "__SynchronizationDeviceName", Plain, Text, None)                                   \
    RW(deviceUDID, setDeviceUDID, "__DeviceUDID", Plain, Text, None)                                                  \
    RW(batchNumbers, setBatchNumbers, "__BatchNumbers", Plain, Array, None)                                           \
    RW(clientBaseDataStatus, setClientBaseDataStatus, "__ClientBaseDataStatus", Plain, Text, None)                    \
    RW(syncDeviceDataStatus, setSyncDeviceDataStatus, "__SyncDeviceDataStatus", Plain, Text, None)                    \
    RW(firstServerDeviceStatus, setFirstServerDeviceStatus, "__QZFirstServerDeviceStatus", Plain, Text, None)         \
    RW(secondServerDeviceStatus, setSecondServerDeviceStatus, "__QZSecondServerDeviceStatus", Plain, Text, None)      \
    RW(deviceEraseToken, setDeviceEraseToken, "__deviceEraseToken", Wrapped, Text, None)                              \
    RW(eraseTimestamp, setEraseTimestamp, "__QZEraseTimestamp", Wrapped, Text, None)                                  \
    RW(timeSp, setTimeSp, "__erasedTimeStamp", Plain, Text, None)                                                     \
    RW(isEraseDevice, setIsEraseDevice, "__QZIsEraseDevice", Plain, Text, None)                                       \
    RW(isGetThNoteToClearDevice, setIsGetThNoteToClearDevice, "__isGetThNoteToClearDevice", Flag, Bool, None)         \
    RW(isEraseZIDReport, setIsEraseZIDReport, "__ErasedZIDIsReport", Flag, Bool, None)                                \
    RW(isPriDeleted, setIsPriDeleted, "__QZIsPriDeleted", Flag, Bool, None)                                           \
    RW(isCertCorrect, setIsCertCorrect, "__QZIsCertCorrect", Flag, Bool, None)                                        \
    /* Application state */                                                                                           \
    RW(clickedTime, setClickedTime, "__QZClickedTime", Plain, Dictionary, NothingStoresEmpty)                         \
    RW(sortedArrDB, setSortedArrDB, "__QZSortedArrDB", Plain, Text, None)                                             \
    RW(isOverTime, setIsOverTime, "__QZIsOVerTime", Flag, Bool, None)                                                 \
    RW(policyGetLastDate, setPolicyGetLastDate, "__QZPolicyGetLastDate", Plain, Date, None)                           \
    RW(lastRemindDate, setLastRemindDate, "__QZLastRemindDate", Plain, Date, None)                                    \
    RW(updateRemindIndex, setUpdateRemindIndex, "__QZUpdateRemindIndex", Plain, Number, None)                         \
    RW(isRequestTheChanges, setIsRequestTheChanges, "__QZRequestTheChangesOfApp", Flag, Bool, None)                   \
    RW(sendMessageOfAppsTime, setSendMessageOfAppsTime, "__QZSendMessageOfAppsTime", Plain, Text, None)               \
    WO(appChangeTimestamp, setAppChangeTimestamp, "__QZAppChangeTimestamp", Plain, Dictionary, None)                  \
    /* Embedded mode */                                                                                               \
    RW(sdkClientUserID, setSdkClientUserID, "__QZsdkClientUserID", Wrapped, Text, None)                               \
    RW(sdkClientsessionToken, setSdkClientsessionToken, "__QZsdkClientsessionToken", Wrapped, Text, None)             \
    RW(sdkClientCompanyCode, setSdkClientCompanyCode, "__QZsdkClientCompanyCode", Wrapped, Text, None)                \
    RW(sdkDeviceId, setSdkDeviceId, "__QZsdkDeviceId", Wrapped, Text, None)                                           \
    RW(sdkCerString, setSdkCerString, "__QZsdkCerString", Wrapped, Text, None)                                        \
    /* Keys of the generic operations */                                                                              \
    KEY(IPTextField, _, "__IPTextField", Plain, Text, None)                                                           \
    KEY(PortalIsFramework, _, "__QZPortalIsFramework", Flag, Bool, None)                                              \
    KEY(FrameworkCallupProtal, _, "__FrameworkCallupProtal", Flag, Bool, None)                                        \
    KEY(vpnURL, _, "vpnURL", Plain, Text, None)                                                                       \
    KEY(networkLose, _, "networkLose", Flag, Bool, None)                                                              \
    KEY(skinReplace, _, "skinReplace", Plain, Text, None)                                                             \
    KEY(updateNotFirstLaunchnedTh, _, "updateNotFirstLaunchnedTh", Flag, Bool, None)                                  \
    KEY(GroupAppInfoBackup, _, "%@info", Plain, Dictionary, None)                                                     \
    /* Profile of the user */                                                                                         \
    RW(userPhoneNumber, setUserPhoneNumber, "__QZUserPhoneNumber", PerUser, Text, None)                               \
    RW(userCompanyNumber, setUserCompanyNumber, "__QZUserCompanyNumber", PerUser, Text, None)                         \
    RW(email, setEmail, "__QZUserQZUserEmail", PerUser, Text, None)                                                   \
    RW(job, setJob, "__QZUserJob", PerUser, Text, None)                                                               \
    RW(department, setDepartment, "__QZUserDepartment", PerUser, Text, None)                                          \
    /* Sign-in and security parameters */                                                                             \
    RW(isLoginByPhone, setIsLoginByPhone, "__QZIsLoginByPhoneSetted", PerUserYesNo, Bool, None)                       \
    RW(isNeedModifyPwd, setIsNeedModifyPwd, "__QZIsNeedModifyPwd", PerUserYesNo, Bool, None)                          \
    RW(isFirstLoginFinishedSetPhoneForLogin, setIsFirstLoginFinishedSetPhoneForLogin,                                 \
       "__QZisFirstLoginFinishedSetPhoneForLogin", PerUserYesNo, Bool, None)                                          \
    RW(setUserPasswordLevel, setSetUserPasswordLevel, "__QZSetUserPasswordLevel", PerUserWrapped, Text, None)         \
    RW(forceSettingGestureLock, setForceSettingGestureLock, "__QZForceSettingGestureLock", PerUserYesNo, Bool, None)  \
    RW(sandBoxAppValidTime, setSandBoxAppValidTime, "__QZSandBoxAppValidTime", PerUserWrapped, Text, None)            \
    RW(countRecordTime, setCountRecordTime, "__QZCountRecordTime", PerUser, Text, EmptyTextRemoves)                   \
    RW(countCerRecordTime, setCountCerRecordTime, "__QZCountCerRecordTime", PerUser, Text, EmptyTextRemoves)          \
    RW(pushSequenceNo, setPushSequenceNo, "__QZPushSequenceNo", PerUserWrapped, Text, KeepEmptyPlain)                 \
    /* Names of the user's database tables */                                                                         \
    RW(clientUserFileName, setClientUserFileName, "__clientUserFileName", PerUserWrapped, Text, None)                 \
    RW(userAppListName, setUserAppListName, "__QZUserAppListName", PerUserWrapped, Text, None)                        \
    RW(userClickedAppListName, setUserClickedAppListName, "__QZUserClickedAppListName", PerUserWrapped, Text, None)   \
    RW(deleteAppsName, setDeleteAppsName, "__QZDeleteAppsName", PerUserWrapped, Text, None)                           \
    RW(userInstalledWithPolicyName, setUserInstalledWithPolicyName, "__QZUserInstalledWithPolicyName",                \
       PerUserWrapped, Text, None)                                                                                    \
    RW(allUserClickedAppsName, setAllUserClickedAppsName, "__QZAllUserClickedAppsName", PerUserWrapped, Text, None)   \
    /* VPN and UPN accounts */                                                                                        \
    RW(vpnUsername, setVpnUsername, "__QZVpnUsername", PerUserWrapped, Text, KeepEmptyPlain)                          \
    RW(vpnPassword, setVpnPassword, "__QZVpnPassword", PerUserWrapped, Text, KeepEmptyPlain | Sealed)                 \
    RW(upnUsername, setUpnUsername, "__QZUpnUsername", PerUserWrapped, Text, KeepEmptyPlain)                          \
    RW(upnPassword, setUpnPassword, "__QZUpnPassword", PerUserWrapped, Text, KeepEmptyPlain | Sealed)                 \
    /* Lock */                                                                                                        \
    RW(gesturePassword, setGesturePassword, "__QZGesturePassword", PerUser, Array, Sealed)                            \
    RW(gestureLockOpen, setGestureLockOpen, "__QZGesturelockStatus", PerUserYesNo, Bool, None)                        \
    RW(isSetFingerVerification, setIsSetFingerVerification, "__isSetFingerVerificationMark", PerUserYesNo, Bool, None)\
    RW(isSetTouchIDInFirstLogin, setIsSetTouchIDInFirstLogin, "__isSetTouchIDInFirstLogin", PerUserYesNo, Bool, None) \
    RW(isSetTouchIDAndGestureInFirstLogin, setIsSetTouchIDAndGestureInFirstLogin,                                     \
       "__isSetTouchIDAndGestureInFirstLogin", PerUserYesNo, Bool, None)                                              \
    RW(isTemporaryNotSetClicked, setIsTemporaryNotSetClicked, "__QZIsTemporaryNotSetClicked", PerUserYesNo, Bool, None)\
    RW(gesWrongTimes, setGesWrongTimes, "__QZGesWrongTimes", PerUserCount, Int64, None)                               \
    RW(gesUnlockFirstWrongTime, setGesUnlockFirstWrongTime, "__QZGesUnlockFirstWrongTime", PerUserWrapped, Text, None)\
    RW(unLockFailedTipString, setUnLockFailedTipString, "__QZUnLockFailed", PerUserWrapped, Text, None)               \
    RW(appLockTime, setAppLockTime, "__QZAppLockTime", PerUser, Text, ClearAllOnNothing)                              \
    RW(rynAndSandBoxAppLockTime, setRynAndSandBoxAppLockTime, "__QZRynAndSandBoxAppLockTime", PerUserWrapped, Text,   \
       ClearAllOnNothing)                                                                                             \
    RW(gestureLockTimeRecord, setGestureLockTimeRecord, "__QZGestureLockTimeRecord", Wrapped, Text, None)             \
    RW(oldUnlockStatus, setOldUnlockStatus, "__QZOldUnlockStatus", Decimal, Int64, None)                              \
    RW(isFromGesLogIn, setIsFromGesLogIn, "__QZIsFromGesLogIn", YesNo, Bool, None)                                    \
    RW(isSetGesturelock, setIsSetGesturelock, "__QZIsSetGesturelock", Flag, Bool, None)                               \
    RW(clientInputWrongWordTimes, setClientInputWrongWordTimes, "__clientInputWrongWordTimes", Integer, Int64, None)  \
    /* Language */                                                                                                    \
    RO(userLanguageSwitch, setUserLanguageSwitch, "__QZlanguageSwitch", Wrapped, Text, NoSync)                        \
    RW(userLanguageResource, setUserLanguageResource, "__QZUserLanguageResource", Wrapped, Text, None)                \
    RW(isChangeLanguage, setIsChangeLanguage, "__QZIsChangeLanguage", Flag, Bool, NoSync)                             \
    RW(isSetLanguageSwitch, setIsSetLanguageSwitch, "__QZIsSetLanguageSwitch", Flag, Bool, NoSync)                    \
    /* Interface state */                                                                                             \
    RW(wallpaperNameSelected, setWallpaperNameSelected, "__QZWallpaperNameSeleted_", PerUser, Text, ClearAllOnNothing)\
    RW(recomandAppInSlideString, setRecomandAppInSlideString, "__QZRecomandAppInSlideString", PerUser, Text, None)    \
    RW(rulesInfoInSlideString, setRulesInfoInSlideString, "__QZRulesInfoInSlideString", PerUser, Text, None)          \
    RW(pageCount, setPageCount, "%@_pageCount", UserIdKey, Number, SplitsSharedUidKey)                                \
    RW(isNotFirstShowSpringBoard, setIsNotFirstShowSpringBoard, "%@_isNotFirstShowSpringBoard", UserIdKey, Bool,      \
       SplitsSharedUidKey)                                                                                            \
    KEY(SharedSpringBoardKey, _, "%@", UserIdKey, Number, None) /* read once to split; see SplitsSharedUidKey */      \
    RW(isCommonUser, setIsCommonUser, "%@_commonuser", UserIdKey, Bool, None)                                         \
    CLASS(launchIntroduceShow, setLaunchIntroduceShow, "qz_launchIntroduceNotShow", InvertedFlag, Bool, None)         \
    CLASS(teachIntroduceShow, setTeachIntroduceShow, "qz_teachIntroduceNotShow", InvertedFlag, Bool, None)            \
    CLASS(teachRcmdIntroduceShow, setTeachRcmdIntroduceShow, "qz_teachRcmdIntroduceNotShow", InvertedFlag, Bool, None)\
    /* Held in memory only */                                                                                         \
    MEM(unlockMarkStatus, setUnlockMarkStatus, "", Memory, Int64, None)                                               \
    MEM(lastTimeUnlockStatus, setLastTimeUnlockStatus, "", Memory, Int64, None)                                       \
    MEM(isInGestureLockView, setIsInGestureLockView, "", Memory, Bool, None)                                          \
    MEM(isFromBackToForeground, setIsFromBackToForeground, "", Memory, Bool, None)                                    \
    MEM(isNavgationChanged, setIsNavgationChanged, "", Memory, Bool, None)                                            \
    MEM(isJailBreak, setIsJailBreak, "", Memory, Text, None)                                                          \
    HAND(securityId, setSecurityId, "", Memory, Text, None)                                                           \
    HAND(tempSessionToken, setTempSessionToken, "", Memory, Text, None)                                               \
    MEM(QRCodeId, setQRCodeId, "", Memory, Text, None)                                                                \
    MEM(message, setMessage, "", Memory, Text, None)                                                                  \
    MEM(encryptType, setEncryptType, "", Memory, Text, None)                                                          \
    MEM(isFromLogOut, setIsFromLogOut, "", Memory, Bool, None)                                                        \
    MEM(bundleIdSchemeId, setBundleIdSchemeId, "", Memory, Dictionary, None)
// clang-format on

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace qzsettings {

enum class Form {
    Plain, Flag, Integer, YesNo, Decimal, InvertedFlag, Wrapped,
    PerUser, PerUserWrapped, PerUserYesNo, PerUserCount,
    CompanyKeyed, UserIdKey, Keychain, Memory,
};

enum class Kind { Text, String, Bool, Int64, Int32, Array, Dictionary, Number, Date };

enum Option : unsigned {
    None = 0,
    Sealed = 1u << 0,
    NoSync = 1u << 1,
    KeepEmptyPlain = 1u << 2,
    ClearAllOnNothing = 1u << 3,
    EmptyTextRemoves = 1u << 4,
    NothingStoresEmpty = 1u << 5,
    ReadAsText = 1u << 6,
    SplitsSharedUidKey = 1u << 7,
};

// What the accessors of a row hand out and take.
template <Kind K> struct KindTraits;
template <class G, class S = G>
struct Traits {
    using Get = G;
    using Set = S;
};
using OptionalText = std::optional<std::string>;
template <> struct KindTraits<Kind::Text> : Traits<OptionalText> {};
template <> struct KindTraits<Kind::String> : Traits<std::string, OptionalText> {};
template <> struct KindTraits<Kind::Bool> : Traits<bool> {};
template <> struct KindTraits<Kind::Int64> : Traits<std::int64_t> {};
template <> struct KindTraits<Kind::Int32> : Traits<std::int32_t> {};
template <> struct KindTraits<Kind::Array> : Traits<std::optional<foundation::Value::Array>> {};
template <> struct KindTraits<Kind::Dictionary> : Traits<std::optional<foundation::Value::Dictionary>> {};
template <> struct KindTraits<Kind::Number> : Traits<std::optional<std::int64_t>> {};
template <> struct KindTraits<Kind::Date> : Traits<std::optional<foundation::Date>> {};

template <Kind K> using Get = typename KindTraits<K>::Get;
template <Kind K> using Set = typename KindTraits<K>::Set;

enum class Access { ReadWrite, ReadOnly, WriteOnly, Class, Hand, Memory, KeyOnly };

struct Row {
    std::string_view property;  // the getter's name (the constant's name for KeyOnly rows)
    std::string_view key;       // as stored; "%@" stands for the client user id (or a package name)
    Form form;
    Kind kind;
    unsigned options;
    Access access;
    bool has(Option o) const { return (options & o) != 0; }
};

// clang-format off
#define QZ_SETTINGS_ID(g, s, k, f, t, o) g,
enum class RowId { QZ_SETTINGS_TABLE(QZ_SETTINGS_ID, QZ_SETTINGS_ID, QZ_SETTINGS_ID, QZ_SETTINGS_ID, QZ_SETTINGS_ID,
                                     QZ_SETTINGS_ID, QZ_SETTINGS_ID) Count };
#undef QZ_SETTINGS_ID

#define QZ_ROW_RW(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::ReadWrite},
#define QZ_ROW_RO(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::ReadOnly},
#define QZ_ROW_WO(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::WriteOnly},
#define QZ_ROW_CLASS(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::Class},
#define QZ_ROW_HAND(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::Hand},
#define QZ_ROW_MEM(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::Memory},
#define QZ_ROW_KEY(g, s, k, f, t, o) Row{#g, k, Form::f, Kind::t, o, Access::KeyOnly},
inline constexpr Row kRows[] = {QZ_SETTINGS_TABLE(QZ_ROW_RW, QZ_ROW_RO, QZ_ROW_WO, QZ_ROW_CLASS, QZ_ROW_HAND,
                                                  QZ_ROW_MEM, QZ_ROW_KEY)};
#undef QZ_ROW_RW
#undef QZ_ROW_RO
#undef QZ_ROW_WO
#undef QZ_ROW_CLASS
#undef QZ_ROW_HAND
#undef QZ_ROW_MEM
#undef QZ_ROW_KEY
// clang-format on

static_assert(std::size(kRows) == static_cast<std::size_t>(RowId::Count));

constexpr const Row& row(RowId id) { return kRows[static_cast<std::size_t>(id)]; }

}  // namespace qzsettings

// The stored key of every persisted row, by property (or constant) name (the
// keychain items are QZPasswordTool's):
// QZSettingsKey::sessionToken is "__SessionToken", QZSettingsKey::IPTextField "__IPTextField".
namespace QZSettingsKey {
// clang-format off
#define QZ_SETTINGS_KEY(g, s, k, f, t, o) inline constexpr std::string_view g = k;
#define QZ_SETTINGS_NO_KEY(g, s, k, f, t, o)
QZ_SETTINGS_TABLE(QZ_SETTINGS_KEY, QZ_SETTINGS_KEY, QZ_SETTINGS_KEY, QZ_SETTINGS_KEY, QZ_SETTINGS_NO_KEY,
                  QZ_SETTINGS_NO_KEY, QZ_SETTINGS_KEY)
#undef QZ_SETTINGS_KEY
#undef QZ_SETTINGS_NO_KEY
// clang-format on
}  // namespace QZSettingsKey
