/*
 * Keeps the settings in the user defaults. Accessors generated from the settings table send each
 * value through readRow or writeRow, which choose the storage by the row's form: a plain key, a
 * flag, a YES/NO text, a decimal text, a per-user or per-company dictionary, or a key formed from
 * the user id. A stored value of the wrong type is logged and read as empty. Text rows marked
 * Sealed are sealed with a key kept in the keychain and bound to the row key (plus the user id for
 * per-user rows), while other wrapped rows use the fixed-key AES wrapping. Memory rows live under
 * mutex_, and the login name and password go to QZPasswordTool.
 */
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/security/Aead.h"
#include "platform/security/Keychain.h"
#include "platform/security/SecureWipe.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/uuid/QZGlobalValue.h"
#include "utility/uuid/QZPasswordTool.h"

using foundation::Value;
using qzsettings::Form;
using qzsettings::Kind;
using qzsettings::Row;
using qzsettings::RowId;

namespace {

// Sealed values: this prefix, then Base64 of nonce, ciphertext and tag.
// Fixed-key wrapped values are plain Base64 and never contain ':'.
constexpr std::string_view kSealedPrefix = "sealed:v1:";
// The keychain item of the sealing key (service and account).
constexpr const char* kSealingKeyItem = "com.tavrix.zid.ios.settings.sealingKey";

// Held while the sealing key is looked up or made in the keychain, so two threads cannot each
// store a different new key.
std::mutex gSealingKeyMutex;  // one maker of the sealing key at a time

// Gives a short type name for the wrong-type log lines.
const char* typeName(const Value& v) {
    switch (v.type()) {
        case Value::Type::Nothing: return "nothing";
        case Value::Type::Null: return "null";
        case Value::Type::Bool: return "Boolean";
        case Value::Type::Integer: return "integer";
        case Value::Type::Real: return "real";
        case Value::Type::String: return "text";
        case Value::Type::Data: return "data";
        case Value::Type::Date: return "date";
        case Value::Type::Array: return "array";
        case Value::Type::Dictionary: return "dictionary";
    }
    return "value";
}

void logWrongType(std::string_view key, const Value& stored, const char* expected) {
    QZLOGF("settings: \"%.*s\" holds a %s where a %s is expected; read as empty", static_cast<int>(key.size()),
           key.data(), typeName(stored), expected);
}

// Replaces only the first "%@". A pattern without it comes back unchanged. For example, "a%@b"
// with "u1" gives "au1b".
std::string formKey(std::string_view pattern, const std::string& id) {
    std::string key(pattern);
    if (auto at = key.find("%@"); at != std::string::npos) key.replace(at, 2, id);
    return key;
}

// Typed value <-> Value, per kind.
template <Kind K>
qzsettings::Get<K> fromValue(const Value& v) {
    // Every kind reads a stored value of the wrong type as its empty form: nullopt, the empty
    // text, false or 0. Int32 narrows the integer with a static_cast.
    if constexpr (K == Kind::Text) {
        return v.isString() ? std::optional<std::string>(*v.asString()) : std::nullopt;
    } else if constexpr (K == Kind::String) {
        return v.isString() ? *v.asString() : std::string();
    } else if constexpr (K == Kind::Bool) {
        // A Boolean reads true only from a number, so a "YES" text reads false here.
        return v.isNumber() && v.boolValue();
    } else if constexpr (K == Kind::Int64) {
        return v.isNumber() ? v.intValue() : 0;
    } else if constexpr (K == Kind::Int32) {
        return v.isNumber() ? static_cast<std::int32_t>(v.intValue()) : 0;
    } else if constexpr (K == Kind::Array) {
        return v.isArray() ? std::optional<Value::Array>(*v.asArray()) : std::nullopt;
    } else if constexpr (K == Kind::Dictionary) {
        return v.isDictionary() ? std::optional<Value::Dictionary>(*v.asDict()) : std::nullopt;
    } else if constexpr (K == Kind::Number) {
        return v.isNumber() ? std::optional<std::int64_t>(v.intValue()) : std::nullopt;
    } else {
        return v.isDate() ? std::optional<foundation::Date>(*v.asDate()) : std::nullopt;
    }
}

// An empty optional becomes the nothing Value, which most forms in writeRow treat as a removal.
template <class T>
Value toValue(const std::optional<T>& v) {
    return v ? Value(*v) : Value();
}
Value toValue(bool v) { return Value(v); }
Value toValue(std::int64_t v) { return Value(static_cast<long long>(v)); }
Value toValue(std::int32_t v) { return Value(static_cast<int>(v)); }

}  // namespace

// Every form below reads and writes through these standard user defaults.
QZLocalPersistenceUtil::QZLocalPersistenceUtil() : defaults_(foundation::UserDefaults::standardUserDefaults()) {}

QZLocalPersistenceUtil& QZLocalPersistenceUtil::sharedInstance() {
    return foundation::SharedInstances::get<QZLocalPersistenceUtil>();
}

// The rows generated from the settings table, for code that walks all the settings.
std::span<const Row> QZLocalPersistenceUtil::keyTable() { return qzsettings::kRows; }

// ---- Accessors generated from the table ---------------------------------------------------------------

// clang-format off
#define QZ_DEF_GET(g, s, k, f, t, o)                                                                      \
    qzsettings::Get<Kind::t> QZLocalPersistenceUtil::g() const {                                          \
        return fromValue<Kind::t>(readRow(qzsettings::row(RowId::g)));                                    \
    }
// The setter only converts the typed value to a Value and leaves the form's storage rules to
// writeRow.
#define QZ_DEF_SET(g, s, k, f, t, o)                                                                      \
    void QZLocalPersistenceUtil::s(qzsettings::Set<Kind::t> value) {                                      \
        writeRow(qzsettings::row(RowId::g), toValue(value));                                              \
    }
// Read-write rows get both the getter and the setter.
#define QZ_DEF_RW(g, s, k, f, t, o) QZ_DEF_GET(g, s, k, f, t, o) QZ_DEF_SET(g, s, k, f, t, o)
// Static accessors take the same path through the shared instance.
#define QZ_DEF_CLASS(g, s, k, f, t, o)                                                                    \
    qzsettings::Get<Kind::t> QZLocalPersistenceUtil::g() {                                                \
        return fromValue<Kind::t>(sharedInstance().readRow(qzsettings::row(RowId::g)));                   \
    }                                                                                                     \
    void QZLocalPersistenceUtil::s(qzsettings::Set<Kind::t> value) {                                      \
        sharedInstance().writeRow(qzsettings::row(RowId::g), toValue(value));                             \
    }
// A Memory row lives in a member named after its getter with a trailing underscore. It is guarded
// by mutex_ and never reaches the defaults.
#define QZ_DEF_MEM(g, s, k, f, t, o)                                                                      \
    qzsettings::Get<Kind::t> QZLocalPersistenceUtil::g() const {                                          \
        std::lock_guard lock(mutex_);                                                                     \
        return g##_;                                                                                      \
    }                                                                                                     \
    void QZLocalPersistenceUtil::s(qzsettings::Set<Kind::t> value) {                                      \
        std::lock_guard lock(mutex_);                                                                     \
        g##_ = std::move(value);                                                                          \
    }
// Rows written by hand get no generated body; their accessors are defined further down in this
// file.
#define QZ_DEF_NONE(g, s, k, f, t, o)
// The table macro applies one of these expansions to each row, as the table marks that row.
QZ_SETTINGS_TABLE(QZ_DEF_RW, QZ_DEF_GET, QZ_DEF_SET, QZ_DEF_CLASS, QZ_DEF_NONE, QZ_DEF_MEM, QZ_DEF_NONE)
#undef QZ_DEF_GET
#undef QZ_DEF_SET
#undef QZ_DEF_RW
#undef QZ_DEF_CLASS
#undef QZ_DEF_MEM
#undef QZ_DEF_NONE
// clang-format on

// ---- The forms --------------------------------------------------------------------------------------

Value QZLocalPersistenceUtil::readRow(const Row& row) const {
    // Forms keyed by user id or company code go to their own readers before any plain key is read.
    // Keychain and Memory rows read as nothing here.
    switch (row.form) {
        case Form::PerUser:
        case Form::PerUserWrapped:
        case Form::PerUserYesNo:
        case Form::PerUserCount:
            return readPerUser(row);
        case Form::UserIdKey:
            return readUserIdKey(row);
        case Form::CompanyKeyed: {
            // Without a company code no entry can be chosen, so the row reads as nothing.
            auto code = currentCompanyCode();
            if (!code) return {};
            Value::Dictionary dict = storedDictionary(row.key);
            auto it = dict.find(*code);
            if (it == dict.end()) return {};
            if (!it->second.isString()) {
                logWrongType(row.key, it->second, "text");
                return {};
            }
            // The sealing context is the row key alone; the company code is not part of it.
            auto text = unwrapText(row, *it->second.asString(), std::string(row.key));
            return text ? Value(*text) : Value();
        }
        case Form::Keychain:
        case Form::Memory:
            return {};  // written by hand
        default:
            break;
    }

    // Every form left over reads the single defaults key named by the row.
    Value stored = defaults_.objectForKey(row.key);
    switch (row.form) {
        case Form::Plain: {
            if (stored.isNothing()) return {};
            bool fits = false;
            switch (row.kind) {
                case Kind::Text:
                case Kind::String:
                    // With ReadAsText, a number stored under a text row comes back as its text,
                    // for example 5 as "5", and the Sealed handling below does not apply to it.
                    if (stored.isNumber() && row.has(qzsettings::ReadAsText)) return Value(stored.stringValue());
                    fits = stored.isString();
                    break;
                case Kind::Array: fits = stored.isArray(); break;
                case Kind::Dictionary: fits = stored.isDictionary(); break;
                case Kind::Number: fits = stored.isNumber(); break;
                case Kind::Date: fits = stored.isDate(); break;
                // Bool, Int32 and Int64 rows need a stored number.
                default: fits = stored.isNumber(); break;
            }
            if (!fits) {
                logWrongType(row.key, stored, "value of the key's type");
                return {};
            }
            // A sealed text that does not open reads as nothing, never as the raw stored text.
            if (row.has(qzsettings::Sealed) && stored.isString()) {
                auto text = unwrapText(row, *stored.asString(), std::string(row.key));
                return text ? Value(*text) : Value();
            }
            return stored;
        }
        case Form::Flag:
        case Form::Integer:
            // Flag and Integer rows read false or 0 when the key is missing or holds the wrong
            // type.
            if (stored.isNothing()) return row.form == Form::Flag ? Value(false) : Value(0);
            if (!stored.isNumber()) {
                logWrongType(row.key, stored, "number");
                return row.form == Form::Flag ? Value(false) : Value(0);
            }
            return row.form == Form::Flag ? Value(stored.boolValue()) : Value(static_cast<long long>(stored.intValue()));
        case Form::InvertedFlag:
            // InvertedFlag stores the negation of the value: a missing key reads true, and a
            // stored false also reads true.
            if (stored.isNothing()) return Value(true);
            if (!stored.isNumber()) {
                logWrongType(row.key, stored, "Boolean");
                return Value(true);
            }
            return Value(!stored.boolValue());
        case Form::YesNo:
            if (stored.isNothing()) return Value(false);
            if (!stored.isString()) {
                logWrongType(row.key, stored, "text");
                return Value(false);
            }
            // Only the exact text "YES" is true; "yes" or "1" read false.
            return Value(*stored.asString() == "YES");
        case Form::Decimal:
            if (stored.isNothing()) return Value(0);
            if (!stored.isString()) {
                logWrongType(row.key, stored, "text");
                return Value(0);
            }
            // The stored text is read as an integer, for example "42" as 42.
            return Value(static_cast<long long>(stored.intValue()));
        case Form::Wrapped: {
            if (stored.isNothing()) return {};
            if (!stored.isString()) {
                logWrongType(row.key, stored, "text");
                return {};
            }
            auto text = unwrapText(row, *stored.asString(), std::string(row.key));
            return text ? Value(*text) : Value();
        }
        default:
            return {};
    }
}

// Settings writes here ignore the defaults' answers: the defaults log a refused value or a
// failed write themselves, and a failed write stays pending for the next synchronize.
void QZLocalPersistenceUtil::writeRow(const Row& row, Value value) {
    // After this line, null and nothing take the same branches below.
    if (value.isNull()) value = Value();  // a null object is written like a missing value
    switch (row.form) {
        case Form::PerUser:
        case Form::PerUserWrapped:
        case Form::PerUserYesNo:
        case Form::PerUserCount:
            // Per-user writes do their own synchronising, so this returns before the sync at the
            // end.
            writePerUser(row, value);
            return;
        case Form::UserIdKey:
            writeUserIdKey(row, value);
            return;
        case Form::CompanyKeyed: {
            Value::Dictionary dict;
            // Writing nothing stores an empty dictionary. Any other value rebuilds the dictionary
            // with only the current company's entry, so entries stored for other companies do not
            // survive the write.
            if (!value.isNothing()) {
                auto code = currentCompanyCode();
                if (!code) {
                    QZLOGF("settings: no company code; \"%.*s\" not written", static_cast<int>(row.key.size()),
                           row.key.data());
                    return;
                }
                std::string plain = value.stringValue();
                // An empty text is stored as it is, without wrapping.
                auto text = plain.empty() ? std::optional<std::string>(plain)
                                          : wrapText(row, plain, std::string(row.key));
                // A failed wrap leaves the stored value as it was and skips the sync.
                if (!text) return;
                dict.emplace(*code, *text);
            }
            (void)defaults_.setObject(Value(std::move(dict)), row.key);
            break;
        }
        case Form::Plain:
            if (value.isNothing()) {
                // Rows marked NothingStoresEmpty keep the key and give it an empty dictionary
                // instead of removing it.
                if (row.has(qzsettings::NothingStoresEmpty))
                    (void)defaults_.setObject(Value(Value::Dictionary{}), row.key);
                else
                    defaults_.removeObjectForKey(row.key);
            } else if (row.has(qzsettings::Sealed) && value.isString() && !value.asString()->empty()) {
                // Only a non-empty text is sealed. An empty text, or a value that is not text, is
                // stored plainly by the last branch.
                auto text = wrapText(row, *value.asString(), std::string(row.key));
                if (!text) return;
                (void)defaults_.setObject(Value(*text), row.key);
            } else {
                (void)defaults_.setObject(std::move(value), row.key);
            }
            break;
        // Flag and Integer rows always write their key and never remove it.
        case Form::Flag: defaults_.setBool(value.boolValue(), row.key); break;
        case Form::Integer: defaults_.setInteger(value.intValue(), row.key); break;
        // The stored Boolean is the negation, to match the inverted read.
        case Form::InvertedFlag: defaults_.setBool(!value.boolValue(), row.key); break;
        case Form::YesNo: (void)defaults_.setObject(Value(value.boolValue() ? "YES" : "NO"), row.key); break;
        // Stored as a decimal text, for example 7 as "7".
        case Form::Decimal: (void)defaults_.setObject(Value(std::to_string(value.intValue())), row.key); break;
        case Form::Wrapped:
            if (value.isNothing()) {
                defaults_.removeObjectForKey(row.key);
            } else {
                std::string plain = value.stringValue();
                if (plain.empty()) {
                    (void)defaults_.setObject(Value(std::string()), row.key);
                } else {
                    auto text = wrapText(row, plain, std::string(row.key));
                    // The plain copy is wiped as soon as wrapping returns, whether or not wrapping
                    // succeeded.
                    security::secureWipe(plain.data(), plain.size());
                    if (!text) return;
                    (void)defaults_.setObject(Value(*text), row.key);
                }
            }
            break;
        // Keychain and Memory rows are neither stored nor synchronised here.
        case Form::Keychain:
        case Form::Memory:
            return;
    }
    // Only the forms that break out of the switch reach this sync; the early returns above skip
    // it.
    synchronizeUnless(row);
}

void QZLocalPersistenceUtil::synchronizeUnless(const Row& row) {
    // NoSync rows leave the write pending until a later synchronize.
    if (!row.has(qzsettings::NoSync)) (void)defaults_.synchronize();
}

// An empty user id counts as none, so per-user rows neither read nor write for it.
std::optional<std::string> QZLocalPersistenceUtil::currentUserId() const {
    auto id = clientUserId();
    if (!id || id->empty()) return std::nullopt;
    return id;
}

std::optional<std::string> QZLocalPersistenceUtil::currentCompanyCode() const {
    auto code = loginCompanyCode();
    if (!code || code->empty()) return std::nullopt;
    return code;
}

// A missing key, or one holding the wrong type, reads as an empty dictionary, so the next write
// replaces the mistyped value.
Value::Dictionary QZLocalPersistenceUtil::storedDictionary(std::string_view key) const {
    Value stored = defaults_.objectForKey(key);
    if (stored.isNothing()) return {};
    if (!stored.isDictionary()) {
        logWrongType(key, stored, "dictionary");
        return {};
    }
    return *stored.asDict();
}

// ---- Wrapping and sealing ------------------------------------------------------------------------------

std::optional<security::Bytes> QZLocalPersistenceUtil::sealingKey(bool create) const {
    {
        // Fast path: the key is already cached in the instance.
        std::lock_guard lock(mutex_);
        if (sealingKey_) return sealingKey_;
    }
    // Two threads may both miss the cache. The second waits here and then finds, in the keychain,
    // the key that the first one stored.
    std::lock_guard makeLock(gSealingKeyMutex);
    const security::KeychainItemKey item{kSealingKeyItem, kSealingKeyItem, ""};
    auto stored = security::Keychain::copyItem(item);
    std::optional<security::Bytes> key;
    // A keychain item of the wrong size is treated as if no key were stored.
    if (stored && stored->size() == security::aead::kKeySize) {
        key = std::move(*stored);
    } else {
        // Readers pass create as false, so opening a value never makes a key. Without a key,
        // sealed values simply read as empty.
        if (!create) return std::nullopt;
        if (stored) QZLOG("settings: the sealing key in the keychain is unusable; a new one is made");
        // A new random key of kKeySize bytes must be stored in the keychain before it is cached.
        // If storing fails, nothing is cached and the next write tries again.
        key = security::aead::randomBytes(security::aead::kKeySize);
        if (!key || security::Keychain::setItem(item, *key) != security::KeychainStatus::Success) {
            QZLOG("settings: no sealing key could be stored in the keychain");
            return std::nullopt;
        }
    }
    // The cache is filled under mutex_ while gSealingKeyMutex is still held.
    std::lock_guard lock(mutex_);
    sealingKey_ = key;
    return key;
}

std::optional<std::string> QZLocalPersistenceUtil::wrapText(const Row& row, const std::string& plain,
                                                           const std::string& context) {
    // Rows without Sealed use the fixed-key AES wrapping and ignore the context.
    if (!row.has(qzsettings::Sealed)) {
        auto wrapped = NSStringEncrypto::AES128Encrypt(plain);
        if (!wrapped)
            QZLOGF("settings: \"%.*s\" could not be wrapped; not written", static_cast<int>(row.key.size()),
                   row.key.data());
        return wrapped;
    }
    auto key = sealingKey(true);
    if (!key) {
        QZLOGF("settings: \"%.*s\" could not be sealed; not written", static_cast<int>(row.key.size()), row.key.data());
        return std::nullopt;
    }
    // The context is bound into the seal, so a sealed value copied to another key or another
    // user's entry does not open.
    auto sealed = security::aead::seal(*key, security::asBytes(plain), security::asBytes(context));
    if (!sealed) {
        QZLOGF("settings: \"%.*s\" could not be sealed; not written", static_cast<int>(row.key.size()), row.key.data());
        return std::nullopt;
    }
    // The stored form is "sealed:v1:" followed by the Base64 of the sealed bytes.
    return std::string(kSealedPrefix) + security::base64Encode(*sealed);
}

std::optional<std::string> QZLocalPersistenceUtil::unwrapText(const Row& row, const std::string& stored,
                                                             const std::string& context) const {
    // An empty stored text stays empty and is not decrypted.
    if (stored.empty()) return stored;
    if (stored.starts_with(kSealedPrefix)) {
        auto bytes = security::base64Decode(std::string_view(stored).substr(kSealedPrefix.size()));
        // A failed Base64 decode and a missing key both end in the log line and nullopt.
        auto key = sealingKey(false);
        std::optional<security::Bytes> plain;
        if (bytes && key) plain = security::aead::open(*key, *bytes, security::asBytes(context));
        if (!plain) {
            QZLOGF("settings: the sealed value of \"%.*s\" does not open; read as empty",
                   static_cast<int>(row.key.size()), row.key.data());
            return std::nullopt;
        }
        std::string text(security::asText(*plain));
        // The decrypted bytes are wiped once they have been copied into the text.
        security::secureWipe(plain->data(), plain->size());
        return text;
    }
    // Plain rows that are sealed kept their values in the clear before.
    if (row.form == Form::Plain) return stored;
    // Every other form falls back to the fixed-key unwrapping.
    auto text = NSStringEncrypto::AES128Decrypt(stored);
    if (!text)
        QZLOGF("settings: the wrapped value of \"%.*s\" does not unwrap; read as empty", static_cast<int>(row.key.size()),
               row.key.data());
    return text;
}

// ---- Per-user values -----------------------------------------------------------------------------------

Value QZLocalPersistenceUtil::readPerUser(const Row& row) const {
    auto uid = currentUserId();
    // Without a user id, or without an entry, each per-user row reads as its empty form: false for
    // YesNo, 0 for Count and nothing for the others.
    Value empty = row.form == Form::PerUserYesNo ? Value(false) : row.form == Form::PerUserCount ? Value(0) : Value();
    if (!uid) return empty;
    Value::Dictionary dict = storedDictionary(row.key);
    auto it = dict.find(*uid);
    if (it == dict.end() || it->second.isNothing()) return empty;
    const Value& entry = it->second;
    // The sealing context carries the user id; for example, row key "k" and user "u1" give "k/u1".
    const std::string context = std::string(row.key) + "/" + *uid;

    switch (row.form) {
        case Form::PerUserYesNo:
            if (!entry.isString()) {
                logWrongType(row.key, entry, "text");
                return empty;
            }
            // Only the exact text "YES" is true.
            return Value(*entry.asString() == "YES");
        case Form::PerUserCount:
            if (!entry.isNumber()) {
                logWrongType(row.key, entry, "number");
                return empty;
            }
            return Value(static_cast<long long>(entry.intValue()));
        case Form::PerUserWrapped: {
            if (!entry.isString()) {
                logWrongType(row.key, entry, "text");
                return empty;
            }
            auto text = unwrapText(row, *entry.asString(), context);
            return text ? Value(*text) : empty;
        }
        default:
            break;
    }
    // PerUser: the entry itself.
    if (row.kind == Kind::Array) {
        if (entry.isArray()) return entry;  // as stored before it was sealed
        // A sealed array is stored as the sealed text of its plist, so it is opened to text and
        // then parsed back into an array.
        if (row.has(qzsettings::Sealed) && entry.isString() && entry.asString()->starts_with(kSealedPrefix)) {
            auto text = unwrapText(row, *entry.asString(), context);
            if (!text) return empty;
            auto parsed = Value::fromPlist(*text);
            // A text that opens but does not parse as an array falls through to the wrong-type
            // log.
            if (parsed && parsed->isArray()) return *parsed;
        }
        logWrongType(row.key, entry, "array");
        return empty;
    }
    if (!entry.isString()) {
        logWrongType(row.key, entry, "text");
        return empty;
    }
    return entry;
}

void QZLocalPersistenceUtil::writePerUser(const Row& row, const Value& value) {
    // With ClearAllOnNothing, writing nothing drops the entries of every user and leaves an empty
    // dictionary.
    if (value.isNothing() && row.has(qzsettings::ClearAllOnNothing)) {
        defaults_.removeObjectForKey(row.key);
        (void)defaults_.setObject(Value(Value::Dictionary{}), row.key);
        synchronizeUnless(row);
        return;
    }
    auto uid = currentUserId();
    // With no user id there is no entry to write, so the store is left unchanged.
    if (!uid) {
        QZLOGF("settings: no client user id; \"%.*s\" not written", static_cast<int>(row.key.size()), row.key.data());
        return;
    }
    const std::string context = std::string(row.key) + "/" + *uid;
    Value::Dictionary dict = storedDictionary(row.key);

    // The current user's entry is removed for nothing, for a count below 1 (0 or negative), or for
    // an empty text on EmptyTextRemoves rows. Other users' entries stay.
    bool remove = value.isNothing() || (row.form == Form::PerUserCount && value.intValue() < 1) ||
                  (row.has(qzsettings::EmptyTextRemoves) && value.isString() && value.asString()->empty());
    if (remove) {
        dict.erase(*uid);
    } else {
        Value entry;
        switch (row.form) {
            case Form::PerUserYesNo: entry = Value(value.boolValue() ? "YES" : "NO"); break;
            case Form::PerUserCount: entry = Value(static_cast<long long>(value.intValue())); break;
            case Form::PerUserWrapped: {
                std::string plain = value.stringValue();
                // KeepEmptyPlain stores an empty text without wrapping it.
                if (plain.empty() && row.has(qzsettings::KeepEmptyPlain)) {
                    entry = Value(std::string());
                } else {
                    auto text = wrapText(row, plain, context);
                    security::secureWipe(plain.data(), plain.size());
                    if (!text) return;
                    entry = Value(*text);
                }
                break;
            }
            default:
                if (row.has(qzsettings::Sealed)) {
                    // A Sealed PerUser value, such as an array, is turned into XML plist text
                    // before sealing, which matches the parse in readPerUser.
                    auto plist = value.toXmlPlist();
                    if (!plist) {
                        QZLOGF("settings: the value for \"%.*s\" cannot be stored; not written",
                               static_cast<int>(row.key.size()), row.key.data());
                        return;
                    }
                    auto text = wrapText(row, *plist, context);
                    security::secureWipe(plist->data(), plist->size());
                    if (!text) return;
                    entry = Value(*text);
                } else {
                    entry = value;
                }
                break;
        }
        // Replaces any entry the user already has.
        dict.insert_or_assign(*uid, std::move(entry));
    }
    (void)defaults_.setObject(Value(std::move(dict)), row.key);
    synchronizeUnless(row);
}

// ---- Keys formed from the user id ----------------------------------------------------------------------

// The page count and the springboard flag once shared the bare user-id key,
// so setting the flag lost the page count. Each now has its own key; the
// shared one is read once per user and removed.
void QZLocalPersistenceUtil::splitSharedSpringBoardKey(const std::string& userId) const {
    // Runs on every read and write of a SplitsSharedUidKey row; once the bare key is gone, it
    // returns at once.
    Value shared = defaults_.objectForKey(userId);
    if (shared.isNothing()) return;
    const std::string countKey = formKey(QZSettingsKey::pageCount, userId);
    const std::string flagKey = formKey(QZSettingsKey::isNotFirstShowSpringBoard, userId);
    // A Boolean goes only to the flag. A number is the page count and also sets the flag when it
    // is not zero; for example, 3 gives count 3 and flag true. A value already under a new key is
    // never overwritten.
    if (shared.isBool()) {
        if (defaults_.objectForKey(flagKey).isNothing()) defaults_.setBool(shared.boolValue(), flagKey);
    } else if (shared.isNumber()) {
        if (defaults_.objectForKey(countKey).isNothing()) (void)defaults_.setObject(shared, countKey);
        if (defaults_.objectForKey(flagKey).isNothing()) defaults_.setBool(shared.intValue() != 0, flagKey);
    } else {
        logWrongType("%@", shared, "number");
    }
    // The bare key is removed even when it held the wrong type.
    defaults_.removeObjectForKey(userId);
    (void)defaults_.synchronize();
}

Value QZLocalPersistenceUtil::readUserIdKey(const Row& row) const {
    auto uid = currentUserId();
    // A missing user id or key, or a stored value that is not a number, reads as false for Bool
    // rows and as nothing otherwise.
    Value empty = row.kind == Kind::Bool ? Value(false) : Value();
    if (!uid) return empty;
    if (row.has(qzsettings::SplitsSharedUidKey)) splitSharedSpringBoardKey(*uid);
    const std::string key = formKey(row.key, *uid);
    Value stored = defaults_.objectForKey(key);
    if (stored.isNothing()) return empty;
    if (!stored.isNumber()) {
        logWrongType(row.key, stored, "number");
        return empty;
    }
    // A Bool row reads the truth of the stored number; other rows return the number unchanged.
    return row.kind == Kind::Bool ? Value(stored.boolValue()) : stored;
}

void QZLocalPersistenceUtil::writeUserIdKey(const Row& row, const Value& value) {
    auto uid = currentUserId();
    if (!uid) {
        QZLOGF("settings: no client user id; \"%.*s\" not written", static_cast<int>(row.key.size()), row.key.data());
        return;
    }
    if (row.has(qzsettings::SplitsSharedUidKey)) splitSharedSpringBoardKey(*uid);
    const std::string key = formKey(row.key, *uid);
    // Writing nothing removes the formed key.
    if (value.isNothing())
        defaults_.removeObjectForKey(key);
    else if (row.kind == Kind::Bool)
        defaults_.setBool(value.boolValue(), key);
    else
        (void)defaults_.setObject(value, key);
    synchronizeUnless(row);
}

// ---- Operations written by hand ------------------------------------------------------------------------

void QZLocalPersistenceUtil::setUserLanguageSwitch(std::optional<std::string> value) {
    const Row& row = qzsettings::row(RowId::userLanguageSwitch);
    // An empty choice is written like any other, but it leaves the language resource as it was.
    bool emptyChoice = value && value->empty();
    writeRow(row, toValue(value));  // not synchronised (NoSync)
    if (emptyChoice) return;
    auto stored = userLanguageSwitch();
    // A removed choice (nullopt) counts as "0", which means the system language.
    std::string choice = stored && !stored->empty() ? *stored : "0";
    setUserLanguageResource(QZLanguageUtil::resourceForChoice(choice));
}

void QZLocalPersistenceUtil::setTempSessionToken(std::optional<std::string> value) {
    // nullopt is ignored, so this setter never clears the token.
    if (!value) return;
    {
        std::lock_guard lock(mutex_);
        // An unchanged value skips the write and its sync.
        if (tempSessionToken_ == value) return;
        tempSessionToken_ = value;
    }
    // The defaults are written after the lock is released.
    writeRow(qzsettings::row(RowId::tempToken), toValue(value));
}

void QZLocalPersistenceUtil::setTempSessionUUID(std::optional<std::string> value) {
    if (!value) return;
    {
        std::lock_guard lock(mutex_);
        if (tempSessionUUID_ == value) return;
        tempSessionUUID_ = value;
    }
    writeRow(qzsettings::row(RowId::tempSessionUUID), toValue(value));
}

std::optional<std::string> QZLocalPersistenceUtil::tempSessionToken() const {
    std::lock_guard lock(mutex_);
    return tempSessionToken_;
}

std::optional<Value::Dictionary> QZLocalPersistenceUtil::appChangeTimestamp() const {
    std::lock_guard lock(mutex_);
    return appChangeTimestamp_;
}

std::optional<std::string> QZLocalPersistenceUtil::securityId() const {
    // Taken from QZGlobalValue::uuid(); an empty uuid counts as none.
    std::string id = QZGlobalValue::uuid();
    if (id.empty()) return std::nullopt;
    return id;
}

void QZLocalPersistenceUtil::setSecurityId(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    securityId_ = std::move(value);
}

void QZLocalPersistenceUtil::setLoginUserName(std::optional<std::string> value) {
    if (!value) return;
    // The name is stored Base64-encoded; a nullopt value is ignored.
    QZPasswordTool::saveUserName(NSStringEncrypto::encodeBase64(*value));
}

std::optional<std::string> QZLocalPersistenceUtil::loginUserName() const {
    auto stored = QZPasswordTool::readUserName();
    if (!stored) return std::nullopt;
    // Decodes the Base64 form that setLoginUserName stores.
    return NSStringEncrypto::decodeBase64String(*stored);
}

void QZLocalPersistenceUtil::setLoginPassword(std::optional<std::string> value) {
    if (!value) return;
    QZPasswordTool::savePassword(*value);
}

std::optional<std::string> QZLocalPersistenceUtil::loginPassword() const { return QZPasswordTool::readPassWord(); }

// Unlike loginUserName, this returns the stored form without decoding it.
std::optional<std::string> QZLocalPersistenceUtil::readUserName() { return QZPasswordTool::readUserName(); }

void QZLocalPersistenceUtil::saveUserName(const std::string& userName, const std::string& password) {
    QZPasswordTool::saveUserName(userName, password);
}

// ---- Generic access ------------------------------------------------------------------------------------

void QZLocalPersistenceUtil::setObject(const Value& value, std::string_view key) {
    auto& store = sharedInstance();
    // A nil value removes the key. Every call synchronises.
    if (value.isNil())
        store.defaults_.removeObjectForKey(key);
    else
        (void)store.defaults_.setObject(value, key);
    (void)store.defaults_.synchronize();
}

void QZLocalPersistenceUtil::setMyServerToken(const Value& value, std::string_view key) { setObject(value, key); }

Value QZLocalPersistenceUtil::objectForKey(std::string_view key) { return sharedInstance().defaults_.objectForKey(key); }

void QZLocalPersistenceUtil::setBool(bool value, std::string_view key) {
    auto& store = sharedInstance();
    store.defaults_.setBool(value, key);
    (void)store.defaults_.synchronize();
}

bool QZLocalPersistenceUtil::boolForKey(std::string_view key) {
    Value stored = objectForKey(key);
    // Only a number counts. A missing key reads false, and any other type also reads false, with a
    // log line.
    if (stored.isNothing()) return false;
    if (!stored.isNumber()) {
        logWrongType(key, stored, "Boolean");
        return false;
    }
    return stored.boolValue();
}

namespace {

std::optional<std::string> backupKey(const Value& pkgName) {
    // A missing or empty package name has no backup key, so the callers do nothing.
    if (!pkgName.isString() || pkgName.asString()->empty()) return std::nullopt;
    return formKey(QZSettingsKey::GroupAppInfoBackup, *pkgName.asString());
}

// Because it is thread_local, a batch open on another thread does not delay the syncs of this
// thread.
thread_local int openBatches = 0;  // the WriteBatch scopes open on this thread

}  // namespace

// Scopes can nest, and only the end of the outermost one synchronises.
QZLocalPersistenceUtil::WriteBatch::WriteBatch() { ++openBatches; }

QZLocalPersistenceUtil::WriteBatch::~WriteBatch() {
    if (--openBatches == 0) (void)sharedInstance().defaults_.synchronize();
}

void QZLocalPersistenceUtil::setGroupAppInfoBackupWithPkgName(const Value& pkgName, const Value& info) {
    auto key = backupKey(pkgName);
    if (!key) return;
    // Nil removes the backup and a value that is not a dictionary is refused. The sync waits while
    // a WriteBatch is open on this thread.
    if (info.isNil()) {
        defaults_.removeObjectForKey(*key);
    } else if (!info.isDictionary()) {
        QZLOG("settings: an application-information backup that is no dictionary is not stored");
        return;
    } else {
        (void)defaults_.setObject(info, *key);
    }
    if (openBatches == 0) (void)defaults_.synchronize();
}

std::optional<Value::Dictionary> QZLocalPersistenceUtil::getGroupAppInfoBackupWithPkgName(const Value& pkgName) const {
    std::optional<Value::Dictionary> backup;
    // The stored dictionary is copied while readObject gives access to it.
    readGroupAppInfoBackupWithPkgName(pkgName, [&](const Value::Dictionary* stored) {
        if (stored) backup = *stored;
    });
    return backup;
}

void QZLocalPersistenceUtil::readGroupAppInfoBackupWithPkgName(
    const Value& pkgName, const std::function<void(const Value::Dictionary*)>& read) const {
    auto key = backupKey(pkgName);
    if (!key) {
        read(nullptr);
        return;
    }
    std::optional<Value> wrong;  // logged once the store is let go
    defaults_.readObject(*key, [&](const Value* stored) {
        if (stored && !stored->isDictionary()) wrong = *stored;
        read(stored ? stored->asDict() : nullptr);
    });
    if (wrong) logWrongType(QZSettingsKey::GroupAppInfoBackup, *wrong, "dictionary");
}

std::optional<std::string> QZLocalPersistenceUtil::getSchemeFromeGroupAppInfoBackupWithPkgName(
    const Value& pkgName) const {
    auto info = getGroupAppInfoBackupWithPkgName(pkgName);
    if (!info) return std::nullopt;
    auto it = info->find("scheme");
    // Only a "scheme" entry that is text counts.
    if (it == info->end() || !it->second.isString()) return std::nullopt;
    return *it->second.asString();
}

void QZLocalPersistenceUtil::removeGroupAppInfoBackupWithPkgName(const Value& pkgName) {
    auto key = backupKey(pkgName);
    if (!key) return;
    defaults_.removeObjectForKey(*key);
    if (openBatches == 0) (void)defaults_.synchronize();
}

// ---- Clearing ------------------------------------------------------------------------------------------

void QZLocalPersistenceUtil::handleEraseData() {
    QZLOGF("%s --- 缓存内容全部删除", __func__);
    auto& defaults = sharedInstance().defaults_;
    // Removes the key material, session keys, client password and transmission interval, then
    // deletes the stored user name and password. Other settings stay, and nothing here
    // synchronises.
    for (std::string_view key : {QZSettingsKey::encryptKey, QZSettingsKey::SessionEncryptType,
                                 QZSettingsKey::clientPassword, QZSettingsKey::dataTransmissionInterval,
                                 QZSettingsKey::sessionToken, QZSettingsKey::clientPassword})
        defaults.removeObjectForKey(key);
    QZPasswordTool::deleteUsernamePassword();
}

// These removals do not synchronise.
void QZLocalPersistenceUtil::deleteSessionToken() { defaults_.removeObjectForKey(QZSettingsKey::sessionToken); }
void QZLocalPersistenceUtil::deleteSessionUUID() { defaults_.removeObjectForKey(QZSettingsKey::sessionUUID); }
void QZLocalPersistenceUtil::deleteClientUserId() { defaults_.removeObjectForKey(QZSettingsKey::clientUserId); }
void QZLocalPersistenceUtil::deleteTempSessionToken() { defaults_.removeObjectForKey(QZSettingsKey::tempToken); }
void QZLocalPersistenceUtil::deleteTempSessionUUID() { defaults_.removeObjectForKey(QZSettingsKey::tempSessionUUID); }
void QZLocalPersistenceUtil::deleteTimeStamp() { defaults_.removeObjectForKey(QZSettingsKey::timeSp); }

bool QZLocalPersistenceUtil::isFirstLaunched() {
    auto& store = sharedInstance();
    // Each answer logs the value that decided it; those values are empty, so no secret reaches the log.
    auto securityId = store.securityId();
    // It is a first launch when the security id, the session token or the client password is
    // missing or empty, checked in that order and stopping at the first.
    if (!securityId || securityId->empty()) {
        QZLOGF("%s -- %s", __func__, securityId ? "" : "(null)");
        return true;
    }
    if (store.sessionToken().empty()) {
        QZLOGF("%s -- %s", __func__, "");
        return true;
    }
    auto password = store.clientPassword();
    if (!password || password->empty()) {
        QZLOGF("%s -- %s", __func__, password ? "" : "(null)");
        return true;
    }
    // It is also a first launch until the first login has finished setting the phone.
    if (!store.isFirstLoginFinishedSetPhoneForLogin()) return true;
    QZLOGF("%s -- 返回不是第一次启动", __func__);
    return false;
}
