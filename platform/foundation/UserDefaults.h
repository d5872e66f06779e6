#pragma once

// foundation::UserDefaults: small persistent settings, one domain per name.
//
// A domain is the property list "<domain>.plist" (XML) in the sandbox's
// Library/Preferences. It is read on first use and then kept in memory; every
// setter changes only the copy in memory. Nothing reaches the disk until
// synchronize(), which writes the whole domain to a temporary file and renames
// it over the old one (mode 0600). Values set and never synchronised are lost
// when the process ends (simulateRestartForTesting() plays that in tests).
// Dates keep whole seconds on disk, as the XML form holds them.
//
// A UserDefaults object is a light handle naming its domain; copies speak to
// the same domain. Each call finds the domain's cache afresh, so a handle kept
// across a simulated restart or a test reset reads the domain again from disk.
//
// Every member is safe to call from any thread: each domain has its own lock,
// and no lock is held while logging or calling other code.
//
// A file that is not a property list, or whose root is no dictionary, reads as
// an empty domain with a log line; it is left on disk until a synchronize()
// that has new content to write replaces it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace foundation {

class UserDefaults {
public:
    // The application's domain: the main bundle's identifier, or
    // "com.tavrix.lumenhall" when the bundle has none (or an unusable one).
    static UserDefaults standardUserDefaults();
    // A named domain; nullopt (with a log line) when the name cannot be one
    // file name (empty, "/", "\", ".", "..", NUL).
    [[nodiscard]] static std::optional<UserDefaults> suite(const std::string& name);

    const std::string& domainName() const { return domain_; }

    // The stored object; nothing when the key is absent.
    Value objectForKey(std::string_view key) const;
    // Calls `read` with the stored object (null when the key is absent) while
    // the domain is held: a look without a copy. `read` must not use the
    // defaults.
    void readObject(std::string_view key, const std::function<void(const Value*)>& read) const;
    // Stores a copy of `value`. Nothing or null removes the key. A value that a
    // property list cannot hold (nothing or null inside an array or
    // dictionary) is refused with a log line and the stored value stays.
    // Returns false only when the value was refused. Storing a value identical
    // to the one held (Value::isIdenticalTo), or removing an absent key,
    // changes nothing: synchronize() then has nothing to write.
    [[nodiscard]] bool setObject(Value value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Typed reads in the platform's manner.
    // A text as is, a number as decimal text; nullopt for anything else or absent.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // Value::intValue / doubleValue / boolValue of the stored object; 0, 0.0, false when absent.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    // The stored dictionary or array; nothing when absent or of another type.
    Value dictionaryForKey(std::string_view key) const;
    Value arrayForKey(std::string_view key) const;

    void setBool(bool value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);

    // A copy of every key and value of the domain.
    Value::Dictionary dictionaryRepresentation() const;

    // Writes the domain whole when it changed since it was read or last
    // written. True when the file holds the domain afterwards (also when there
    // was nothing to write); false with a log line when the write failed, in
    // which case the old file stays and the changes stay pending.
    [[nodiscard]] bool synchronize();

    // Removes the named domain from memory and from disk at once. A later
    // write to it starts from an empty domain. Unusable names are ignored
    // with a log line. Callable through any handle or as a class operation.
    static void removePersistentDomainForName(const std::string& name);

    // Tests: drops every cached domain without writing, as if the process
    // ended; unsynchronised changes are lost. SharedInstances::resetAll() does
    // the same.
    static void simulateRestartForTesting();

private:
    explicit UserDefaults(std::string domain) : domain_(std::move(domain)) {}

    std::string domain_;
};

}  // namespace foundation
