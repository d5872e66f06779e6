#include "platform/foundation/UserDefaults.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"

namespace foundation {

namespace {

constexpr const char* kFallbackDomain = "com.tavrix.lumenhall";

// One domain's cache. Lock order: writeMutex before mutex.
struct Domain {
    Domain(std::string n, files::fs::path f) : name(std::move(n)), file(std::move(f)) {}

    const std::string name;
    const files::fs::path file;
    std::mutex writeMutex;  // serialises the file's writers: synchronize and removal
    bool writeFailed = false;  // guarded by writeMutex: the last write failed, maybe after its rename
    std::mutex mutex;       // guards everything below
    bool loaded = false;
    Value::Dictionary values;
    std::uint64_t changeCount = 0;  // bumped by every change in memory
    std::uint64_t savedCount = 0;   // changeCount that the file holds
};

class Registry {
public:
    static Registry& instance() {
        static Registry* r = [] {
            auto* made = new Registry;  // never destroyed: handles may outlive static destruction
            SharedInstances::addResetHook([made] { made->dropAll(); });
            return made;
        }();
        return *r;
    }

    std::shared_ptr<Domain> find(const std::string& name) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = domains_.find(name); it != domains_.end()) return it->second;
        }
        // The folder lookup may create it; done outside the registry lock.
        auto made = std::make_shared<Domain>(name, sandbox::preferences() / (name + ".plist"));
        std::lock_guard lock(mutex_);
        return domains_.try_emplace(name, std::move(made)).first->second;
    }

    void dropAll() {
        std::map<std::string, std::shared_ptr<Domain>, std::less<>> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(domains_);
        }
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Domain>, std::less<>> domains_;  // guarded by mutex_
};

// Reads the domain's file into `d`. REQUIRES: d.mutex held, !d.loaded.
// Returns a line to log (after unlocking) when the file was unusable.
std::string load(Domain& d) {
    d.loaded = true;
    d.values.clear();
    if (!files::exists(d.file)) return {};
    auto bytes = files::readFile(d.file);
    if (!bytes) return "user defaults: cannot read " + d.file.filename().string() + "; reading it as empty";
    auto parsed = Value::fromPlist(*bytes);
    if (!parsed) return "user defaults: " + d.file.filename().string() + " is no property list; reading it as empty";
    if (!parsed->isDictionary())
        return "user defaults: " + d.file.filename().string() + " holds no dictionary; reading it as empty";
    d.values = std::move(*parsed->asDict());
    return {};
}

// The domain's cache, read from disk when this is its first use.
std::shared_ptr<Domain> open(const std::string& name) {
    auto d = Registry::instance().find(name);
    std::string warning;
    {
        std::lock_guard lock(d->mutex);
        if (!d->loaded) warning = load(*d);
    }
    if (!warning.empty()) PLATFORM_LOG(foundation::LogLevel::Warning, warning);
    return d;
}

// Whether a property list can hold the value (no nothing or null anywhere, no non-finite real).
bool isPropertyList(const Value& v) {
    switch (v.type()) {
        case Value::Type::Nothing:
        case Value::Type::Null:
            return false;
        case Value::Type::Real:
            return std::isfinite(v.doubleValue());
        case Value::Type::Array:
            for (const auto& item : *v.asArray())
                if (!isPropertyList(item)) return false;
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, item] : *v.asDict())
                if (!isPropertyList(item)) return false;
            return true;
        default:
            return true;
    }
}

bool usableDomainName(const std::string& name) { return files::isSinglePathComponent(name); }

}  // namespace

UserDefaults UserDefaults::standardUserDefaults() {
    std::string id = bundle::bundleIdentifier();
    if (!usableDomainName(id)) id = kFallbackDomain;
    return UserDefaults(std::move(id));
}

std::optional<UserDefaults> UserDefaults::suite(const std::string& name) {
    if (!usableDomainName(name)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "user defaults: refused a suite name that is no single file name");
        return std::nullopt;
    }
    return UserDefaults(name);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    Value object;
    readObject(key, [&](const Value* stored) {
        if (stored) object = *stored;
    });
    return object;
}

void UserDefaults::readObject(std::string_view key, const std::function<void(const Value*)>& read) const {
    auto d = open(domain_);
    std::lock_guard lock(d->mutex);
    auto it = d->values.find(key);
    read(it == d->values.end() ? nullptr : &it->second);
}

bool UserDefaults::setObject(Value value, std::string_view key) {
    if (value.isNil()) {
        removeObjectForKey(key);
        return true;
    }
    if (!isPropertyList(value)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "user defaults: refused a value for \"" + std::string(key) +
                            "\" that a property list cannot hold (null, nothing or a non-finite number inside)");
        return false;
    }
    auto d = open(domain_);
    std::lock_guard lock(d->mutex);
    // The value held already: the domain stays as it is, with nothing to write.
    if (auto it = d->values.find(key); it != d->values.end() && it->second.isIdenticalTo(value)) return true;
    d->values.insert_or_assign(std::string(key), std::move(value));
    ++d->changeCount;
    return true;
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    auto d = open(domain_);
    std::lock_guard lock(d->mutex);
    auto it = d->values.find(key);
    if (it == d->values.end()) return;
    d->values.erase(it);
    ++d->changeCount;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (v.isString() || v.isNumber()) return v.stringValue();
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).intValue(); }
double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }
bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }

Value UserDefaults::dictionaryForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isDictionary() ? v : Value();
}

Value UserDefaults::arrayForKey(std::string_view key) const {
    Value v = objectForKey(key);
    return v.isArray() ? v : Value();
}

void UserDefaults::setBool(bool value, std::string_view key) { (void)setObject(Value(value), key); }
void UserDefaults::setInteger(std::int64_t value, std::string_view key) { (void)setObject(Value(value), key); }
void UserDefaults::setDouble(double value, std::string_view key) { (void)setObject(Value(value), key); }

Value::Dictionary UserDefaults::dictionaryRepresentation() const {
    auto d = open(domain_);
    std::lock_guard lock(d->mutex);
    return d->values;
}

bool UserDefaults::synchronize() {
    auto d = open(domain_);
    std::lock_guard writeLock(d->writeMutex);
    Value snapshot;
    std::uint64_t count = 0;
    {
        std::lock_guard lock(d->mutex);
        if (d->changeCount == d->savedCount) return true;
        snapshot = Value(d->values);
        count = d->changeCount;
    }
    auto xml = snapshot.toXmlPlist();
    if (!xml) {
        PLATFORM_LOG(foundation::LogLevel::Error, "user defaults: cannot encode domain " + d->name);
        return false;
    }
    // A file that already holds the domain is left alone, unless the last
    // write failed: the file may then hold the bytes without their sync.
    const bool written = d->writeFailed ? files::writeFileAtomic(d->file, *xml, 0600)
                                        : files::writeFileAtomicUnlessSame(d->file, *xml, 0600);
    d->writeFailed = !written;
    if (!written) {
        PLATFORM_LOG(foundation::LogLevel::Error, "user defaults: cannot write domain " + d->name + "; changes stay pending");
        return false;
    }
    std::lock_guard lock(d->mutex);
    d->savedCount = count;  // changes made meanwhile stay pending
    return true;
}

void UserDefaults::removePersistentDomainForName(const std::string& name) {
    if (!usableDomainName(name)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "user defaults: refused to remove a domain whose name is no single file name");
        return;
    }
    auto d = Registry::instance().find(name);
    std::lock_guard writeLock(d->writeMutex);
    std::uint64_t cleared = 0;
    {
        std::lock_guard lock(d->mutex);
        d->loaded = true;
        d->values.clear();
        cleared = ++d->changeCount;
    }
    if (!files::removeAll(d->file)) {
        // Stays pending: the next synchronize writes the empty domain over the old file.
        PLATFORM_LOG(foundation::LogLevel::Error, "user defaults: cannot remove the file of domain " + name);
        return;
    }
    std::lock_guard lock(d->mutex);
    d->savedCount = cleared;  // the missing file is the empty domain
}

void UserDefaults::simulateRestartForTesting() { Registry::instance().dropAll(); }

}  // namespace foundation
