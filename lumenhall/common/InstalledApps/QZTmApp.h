#pragma once

// The record of one installed sandboxed application: bundle identifier,
// application version (without engine part), engine version and the
// application's "tavrix" URL schemes. Made from a host application's proxy,
// from another installed-application record, or taken as it is from the
// framework's inventory. Immutable once made; lists of them are shared.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/ApplicationProxy.h"

namespace veskit {
class QZLMApp;
}

class QZTmApp {
public:
    using List = std::vector<std::shared_ptr<const QZTmApp>>;

    std::optional<std::string> bundleIdentifier;
    // The application version without engine part.
    std::optional<std::string> shortVersionString;
    // The sandbox engine version; the empty text when none is known (the
    // framework's records leave it absent then).
    std::optional<std::string> qzeVersion;
    // The schemes "tavrix" and three digits; absent when not read.
    std::optional<std::vector<std::string>> shemeArray;

    // From a host application's proxy: the version split at "#qze"; the
    // schemes read from its information property list when the system is 11
    // or later, absent below.
    static std::shared_ptr<QZTmApp> initWithLMApp(const sys::ApplicationProxy& proxy);
    // From another installed-application record: its application version,
    // its engine version normalised, its own schemes.
    static std::shared_ptr<QZTmApp> initWithLMApp(const QZTmApp& record);
    // The framework's inventory record, values as the framework gives them.
    static std::shared_ptr<QZTmApp> fromInventory(const veskit::QZLMApp& record);
    // The framework's inventory (its managed applications), read afresh.
    static List inventory();
};
