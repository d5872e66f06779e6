#pragma once

// Request classes by name: the request list names a class for each request
// name, and this registry makes a new instance of the class. The endpoint
// classes and the two test classes are registered on first use; other
// classes (tests, services that derive from QZRequest) register themselves.
// Process-wide, safe from any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QZRequest;

class QZRequestClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<QZRequest>()>;

    static QZRequestClassRegistry& shared();

    // Registers or replaces a class.
    void registerClass(const std::string& className, Factory factory);
    template <class T>
    void registerClass(const std::string& className) {
        registerClass(className, [] { return std::static_pointer_cast<QZRequest>(std::make_shared<T>()); });
    }

    // A new instance of the class; null for an unknown name.
    std::shared_ptr<QZRequest> create(std::string_view className) const;
    bool hasClass(std::string_view className) const;
    std::vector<std::string> classNames() const;

    // Tests only: every class as it stands, and putting such a copy back, so
    // that what a test registers does not outlive it.
    using Snapshot = std::map<std::string, Factory, std::less<>>;
    Snapshot snapshot() const;
    void restore(Snapshot snapshot);

private:
    mutable std::mutex mutex_;
    Snapshot factories_;  // guarded by mutex_
};
