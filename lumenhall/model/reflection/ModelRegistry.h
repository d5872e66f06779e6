#pragma once

// Model classes by name: the database layer resolves a class given as text,
// and data that names a class (a plist, a server document) finds it here.
// A class becomes known through LUMENHALL_REGISTER_MODEL(Class) in one of its
// .cpp files, which registers it when the program starts. Safe from any thread.
//
// Note for classes that only data ever names: the registration lives in the
// class's object file, which the linker keeps only when some code refers to
// the class; such a class should also be registered from a registration
// function that the program calls.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ModelClass;

class ModelRegistry {
public:
    using Accessor = const ModelClass& (*)();

    // Makes `accessor`'s class known under `name`; the description itself is
    // fetched on first lookup. A second registration of a name replaces the
    // first. Always returns true (for the static initialiser of the macro).
    static bool add(std::string name, Accessor accessor);
    // The class registered under `name`; null for an unknown name.
    static const ModelClass* classNamed(std::string_view name);
    // Every registered name, sorted.
    static std::vector<std::string> classNames();

    // Tests only: every registration as it stands, and putting such a copy
    // back, so that what a test registers does not outlive it.
    using Snapshot = std::map<std::string, Accessor, std::less<>>;
    static Snapshot snapshot();
    static void restore(Snapshot snapshot);
};

#define LUMENHALL_REGISTER_MODEL(Class) \
    [[maybe_unused]] static const bool lumenhallModelRegistered_##Class = ::ModelRegistry::add(#Class, &Class::reflection)
