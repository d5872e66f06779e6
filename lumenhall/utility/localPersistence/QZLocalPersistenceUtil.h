#pragma once

// The settings store: the application's settings and session state between
// launches, over the standard user-defaults domain. One shared instance
// (sharedInstance()); every key, with its storage form, type and accessors,
// is a row of QZSettingsTable.h, and the getters and setters below are
// generated from those rows.
//
// Reading: a getter answers the form's empty value (nothing, NO, 0, or the
// empty text for sessionToken and deviceId) when nothing is stored, and also
// when the stored object is of another type or a wrapped value does not
// unwrap; those cases write a log line. Per-user values belong to the current
// client user id, which every per-user access reads afresh: without a user id
// they read empty and their setters write nothing.
//
// Writing: every setter synchronises the domain, except the rows marked
// NoSync, the delete operations and handleEraseData, whose writes reach the
// disk with the next synchronising write.
//
// Secrets (login password, session token, VPN and UPN passwords, gesture
// pattern, and the temporary session token) are sealed with a per-install key
// held in the keychain; values that an older install wrapped with the fixed
// key are still read, and are sealed when next written. Nothing here logs a
// value of a secret.
//
// Other code reads and writes the store through these accessors, e.g.
//   auto& store = QZLocalPersistenceUtil::sharedInstance();
//   store.setClientUserId("42");
//   if (auto id = store.clientUserId()) ...
// and reaches the keys without accessors with the generic class operations:
//   QZLocalPersistenceUtil::setObject("https://host", QZSettingsKey::IPTextField);
//
// Safe from any thread: single reads and writes rely on the user-defaults
// domain's own lock; a per-user read-modify-write is not serialised against a
// second writer of the same key.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/security/Crypto.h"
#include "utility/localPersistence/QZSettingsTable.h"

class QZLocalPersistenceUtil {
public:
    QZLocalPersistenceUtil();

    static QZLocalPersistenceUtil& sharedInstance();

    // The rows of QZSettingsTable.h, in table order.
    static std::span<const qzsettings::Row> keyTable();

    // clang-format off
#define QZ_DECL_GET(g, s, k, f, t, o) qzsettings::Get<qzsettings::Kind::t> g() const;
#define QZ_DECL_SET(g, s, k, f, t, o) void s(qzsettings::Set<qzsettings::Kind::t> value);
#define QZ_DECL_RW(g, s, k, f, t, o) QZ_DECL_GET(g, s, k, f, t, o) QZ_DECL_SET(g, s, k, f, t, o)
#define QZ_DECL_CLASS(g, s, k, f, t, o) \
    static qzsettings::Get<qzsettings::Kind::t> g(); \
    static void s(qzsettings::Set<qzsettings::Kind::t> value);
#define QZ_DECL_NONE(g, s, k, f, t, o)
    QZ_SETTINGS_TABLE(QZ_DECL_RW, QZ_DECL_GET, QZ_DECL_SET, QZ_DECL_CLASS, QZ_DECL_NONE, QZ_DECL_RW, QZ_DECL_NONE)
    // clang-format on

    // Written by hand (rows RO, WO and HAND).

    // Stores the language choice ("0" system, "1" simplified Chinese, "2"
    // traditional Chinese, "3" English; nothing removes it) without
    // synchronising, then, unless the choice is the empty text, derives the
    // language resource from the stored choice and stores it with
    // setUserLanguageResource (which synchronises both).
    void setUserLanguageSwitch(std::optional<std::string> value);
    // Write and synchronise only when `value` is present and differs from the
    // value kept in memory by the previous call.
    void setTempSessionToken(std::optional<std::string> value);
    void setTempSessionUUID(std::optional<std::string> value);
    // The value last given to setTempSessionToken (memory; tempToken() reads the key).
    std::optional<std::string> tempSessionToken() const;
    // Memory only; nothing sets it (setAppChangeTimestamp writes the key).
    std::optional<foundation::Value::Dictionary> appChangeTimestamp() const;
    // The device identifier (QZGlobalValue::uuid()); the empty identifier reads as nothing.
    std::optional<std::string> securityId() const;
    // Kept in memory; securityId() does not read it.
    void setSecurityId(std::optional<std::string> value);

    // Keychain credentials of the last login (QZPasswordTool). The user name
    // is kept Base64-encoded; the password as given. Missing values store nothing.
    void setLoginUserName(std::optional<std::string> value);
    std::optional<std::string> loginUserName() const;
    void setLoginPassword(std::optional<std::string> value);
    std::optional<std::string> loginPassword() const;
    // The stored user-name item, still Base64-encoded.
    static std::optional<std::string> readUserName();
    void saveUserName(const std::string& userName, const std::string& password);

    // Generic access to any key of the domain. Nothing or null removes the key.
    static void setObject(const foundation::Value& value, std::string_view key);      // synchronises
    static void setMyServerToken(const foundation::Value& value, std::string_view key);  // the same
    static foundation::Value objectForKey(std::string_view key);
    static void setBool(bool value, std::string_view key);  // synchronises
    static bool boolForKey(std::string_view key);           // NO when absent

    // Application-information backup of one package, under the package name
    // followed by "info". A package name that is nothing, null, no text or
    // empty makes the setter and remover do nothing and the getters answer nothing.
    // The setter and remover synchronise, unless a WriteBatch is open on the thread.
    void setGroupAppInfoBackupWithPkgName(const foundation::Value& pkgName, const foundation::Value& info);
    std::optional<foundation::Value::Dictionary> getGroupAppInfoBackupWithPkgName(const foundation::Value& pkgName) const;
    // Calls `read` with the stored backup (null when there is none) without
    // copying it; `read` must not use the settings store.
    void readGroupAppInfoBackupWithPkgName(const foundation::Value& pkgName,
                                           const std::function<void(const foundation::Value::Dictionary*)>& read) const;
    std::optional<std::string> getSchemeFromeGroupAppInfoBackupWithPkgName(const foundation::Value& pkgName) const;
    void removeGroupAppInfoBackupWithPkgName(const foundation::Value& pkgName);
    // While one is open on a thread, that thread's backup writes change the
    // values at once and reach the file together, synchronised once when the
    // outermost batch ends: a pass over many packages writes the file once,
    // not once for each. One thread; not movable.
    class WriteBatch {
    public:
        WriteBatch();
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
    };

    // Session clean-up at logout and on session-ending result codes: removes
    // "__SessionEncryptKey", "__SessionEncryptType", "__SessionClientPassword",
    // "__DataTransmissionInterval", "__SessionToken" (not synchronised) and the
    // keychain credentials. The client user id, company code and per-user
    // values stay.
    static void handleEraseData();
    // Each removes one key without synchronising.
    void deleteSessionToken();
    void deleteSessionUUID();
    void deleteClientUserId();
    void deleteTempSessionToken();
    void deleteTempSessionUUID();
    void deleteTimeStamp();

    // Whether no usable session exists, tested in this order: no device
    // identifier; an empty session token; no stored password; the phone
    // binding of the first login not done for the current user.
    static bool isFirstLaunched();

private:
    foundation::Value readRow(const qzsettings::Row& row) const;
    void writeRow(const qzsettings::Row& row, foundation::Value value);

    // Helpers of the forms (QZLocalPersistenceUtil.cpp).
    std::optional<std::string> currentUserId() const;
    std::optional<std::string> currentCompanyCode() const;
    foundation::Value::Dictionary storedDictionary(std::string_view key) const;
    std::optional<std::string> wrapText(const qzsettings::Row& row, const std::string& plain,
                                        const std::string& context);
    std::optional<std::string> unwrapText(const qzsettings::Row& row, const std::string& stored,
                                          const std::string& context) const;
    foundation::Value readPerUser(const qzsettings::Row& row) const;
    void writePerUser(const qzsettings::Row& row, const foundation::Value& value);
    foundation::Value readUserIdKey(const qzsettings::Row& row) const;
    void writeUserIdKey(const qzsettings::Row& row, const foundation::Value& value);
    void splitSharedSpringBoardKey(const std::string& userId) const;
    void synchronizeUnless(const qzsettings::Row& row);
    // The per-install sealing key from the keychain; made on first use.
    // nullopt (logged) when the keychain cannot give one.
    std::optional<security::Bytes> sealingKey(bool create) const;

    mutable foundation::UserDefaults defaults_;

    mutable std::mutex mutex_;  // guards the memory values and the cached sealing key below
    mutable std::optional<security::Bytes> sealingKey_;
    std::optional<std::string> tempSessionToken_;
    std::optional<std::string> tempSessionUUID_;
    std::optional<std::string> securityId_;
    std::optional<foundation::Value::Dictionary> appChangeTimestamp_;
    // clang-format off
#define QZ_MEMBER_MEM(g, s, k, f, t, o) qzsettings::Get<qzsettings::Kind::t> g##_{};
    QZ_SETTINGS_TABLE(QZ_DECL_NONE, QZ_DECL_NONE, QZ_DECL_NONE, QZ_DECL_NONE, QZ_DECL_NONE, QZ_MEMBER_MEM, QZ_DECL_NONE)
#undef QZ_MEMBER_MEM
#undef QZ_DECL_GET
#undef QZ_DECL_SET
#undef QZ_DECL_RW
#undef QZ_DECL_CLASS
#undef QZ_DECL_NONE
    // clang-format on
};
