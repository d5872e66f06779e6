#pragma once

// The registry of shared instances (sharedInstance, shareInstance, ...). Each
// type is created on first use and lives until resetAll(), which only tests
// call, so every test case starts from fresh objects.
//
// Each type has a slot of its own. A constructor runs under no lock of the
// registry: threads that ask for a type while it is being built wait for that
// one object, and a constructor may fetch other shared instances, on its own
// thread or on threads it waits for. A constructor that fetches its own type
// (directly or through others on its thread) is a bug; the program ends with a
// message.
//
// A type is known by the address of a variable made for it, not by its name:
// types of the same name in anonymous namespaces of different files are
// different types. Fetch a type through its own accessor (one function in the
// library that defines the type), so that one library's copy of that variable
// names it.
//
// Safe from any thread.

#include <functional>
#include <memory>

namespace foundation {

namespace detail {
struct ResetHookEntry;
}

// Owns a reset hook: the hook runs on resetAll() while the token lives.
// Destroying (or emptying) the token removes the hook; when the hook is
// running on another thread at that moment, the destruction waits for it to
// end, so a hook never runs after its token is gone. Keep the token in the
// object the hook works on.
class ResetHookToken {
public:
    ResetHookToken() = default;
    ResetHookToken(ResetHookToken&& other) noexcept = default;
    ResetHookToken& operator=(ResetHookToken&& other) noexcept;
    ResetHookToken(const ResetHookToken&) = delete;
    ResetHookToken& operator=(const ResetHookToken&) = delete;
    ~ResetHookToken();

private:
    friend class SharedInstances;
    explicit ResetHookToken(std::shared_ptr<detail::ResetHookEntry> entry) : entry_(std::move(entry)) {}
    void cancel();
    std::shared_ptr<detail::ResetHookEntry> entry_;
};

class SharedInstances {
public:
    template <class T>
    static std::shared_ptr<T> getShared() {
        return std::static_pointer_cast<T>(getOrCreate(&typeKey<T>, &make<T>));
    }
    template <class T>
    static T& get() {
        return *getShared<T>();
    }

    // Drops every shared instance (newest first, outside every lock) and then
    // runs the reset hooks in the order they were added (tests only). An
    // instance still being built when resetAll() runs is kept when it is done.
    static void resetAll();
    // Registers a function that clears a process-wide cache on resetAll(),
    // for the life of the process: the hook must only reach what lives as long.
    static void addResetHook(std::function<void()> hook);
    // Registers a hook that runs only while the answered token lives.
    [[nodiscard]] static ResetHookToken addOwnedResetHook(std::function<void()> hook);

private:
    using Maker = std::shared_ptr<void> (*)();
    template <class T>
    static inline char typeKey = 0;  // its address names T; never read
    template <class T>
    static std::shared_ptr<void> make() {
        return std::make_shared<T>();
    }
    static std::shared_ptr<void> getOrCreate(const void* key, Maker make);
};

}  // namespace foundation
