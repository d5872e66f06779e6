#pragma once

// The registry of shared instances (sharedInstance, shareInstance, ...). Each
// type is created on first use under a once guard and lives until resetAll(),
// which only tests call, so every test case starts from fresh objects.

#include <functional>
#include <memory>
#include <typeindex>

namespace foundation {

class SharedInstances {
public:
    template <class T>
    static std::shared_ptr<T> getShared() {
        return std::static_pointer_cast<T>(getOrCreate(typeid(T), [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
    }
    template <class T>
    static T& get() {
        return *getShared<T>();
    }

    // Drops every shared instance and runs the reset hooks (tests only).
    static void resetAll();
    // Registers a function that clears a process-wide cache on resetAll().
    static void addResetHook(std::function<void()> hook);

private:
    static std::shared_ptr<void> getOrCreate(std::type_index type, const std::function<std::shared_ptr<void>()>& make);
};

}  // namespace foundation
