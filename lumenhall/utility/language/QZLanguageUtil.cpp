/*
 * Finds the language folder for the current settings and looks texts up in its string tables. Any
 * language or table name that is not a single path component is refused. resourceForChoice maps a
 * stored language choice to the folder name that the settings store keeps. Each lookup reads the
 * settings and the folder again.
 */
#include "utility/language/QZLanguageUtil.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringsTable.h"
#include "platform/foundation/Value.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEmbeddedBundle = "QZPortalRelevanceSDKResources.bundle";
constexpr const char* kEmbeddedLanguage = "zh-Hans";

// "<language>.lproj" in `base`; an empty language takes the first language
// folder by name, as the platform's lookup of an unnamed folder does.
std::optional<fs::path> lprojIn(const fs::path& base, const std::string& language) {
    // Keeps folders whose names end in ".lproj" and are longer than the suffix alone, so a bare
    // ".lproj" is skipped. The smallest name wins; for example, "de.lproj" is taken before
    // "en.lproj".
    if (language.empty()) {
        std::vector<std::string> names;
        for (auto& name : foundation::files::listDirectory(base))
            if (name.size() > 6 && name.ends_with(".lproj") && foundation::files::isDirectory(base / name))
                names.push_back(name);
        if (names.empty()) return std::nullopt;
        return base / *std::min_element(names.begin(), names.end());
    }
    std::string folder = language + ".lproj";
    // Stops a language text such as "../x" from leading out of base.
    if (!foundation::files::isSinglePathComponent(folder)) return std::nullopt;
    fs::path path = base / folder;
    if (!foundation::files::isDirectory(path)) return std::nullopt;
    return path;
}

}  // namespace

std::optional<fs::path> QZLanguageUtil::languageFolder() {
    fs::path main = foundation::bundle::mainBundlePath();
    // In the embedded case the user's language setting is ignored and the resource bundle's
    // zh-Hans folder is always used.
    if (QZLocalPersistenceUtil::boolForKey(QZSettingsKey::PortalIsFramework))
        return lprojIn(main / kEmbeddedBundle, kEmbeddedLanguage);
    return lprojIn(main, QZLocalPersistenceUtil::sharedInstance().userLanguageResource().value_or(""));
}

std::string QZLanguageUtil::localizedString(std::string_view key, std::string_view table) {
    auto folder = languageFolder();
    if (!folder) return {};
    // The table name gets the same single-component check before it is turned into a file name.
    if (!foundation::files::isSinglePathComponent(std::string(table) + ".strings")) return {};
    auto text = foundation::strings::lookup(*folder, table, key);
    // A key that is missing from the table comes back as the key itself, so the empty text means
    // only a missing folder or a bad table name.
    return text ? *text : std::string(key);
}

std::optional<std::string> QZLanguageUtil::displayName() {
    constexpr std::string_view key = "CFBundleDisplayName";
    std::string name = localizedString(key, kInfoPlistTable);
    // An answer equal to the key means the InfoPlist table has no entry for it.
    if (name.empty() || name == key) return std::nullopt;
    return name;
}

std::string QZLanguageUtil::resourceForChoice(const std::string& choice) {
    return resourceForChoice(choice, foundation::locale::preferredLanguages());
}

std::string QZLanguageUtil::resourceForChoice(const std::string& choice, const std::vector<std::string>& preferred) {
    // A choice that is not numeric reads as 0 and so follows the system language.
    switch (foundation::Value(choice).intValue()) {
        case 0: {
            std::string first = preferred.empty() ? std::string() : preferred.front();
            // The tests look for the text anywhere in the language name, and "en" is tested first.
            // For example, "en-GB" gives "en", and "zh-Hant-TW" fails the "en" test and gives
            // "zh-Hant".
            if (first.find("en") != std::string::npos) return "en";
            if (first.find("zh-Hant") != std::string::npos) return "zh-Hant";
            if (first.find("zh-Hans") != std::string::npos) return "zh-Hans";
            return "en";
        }
        case 1: return "zh-Hans";
        case 2: return "zh-Hant";
        case 3: return "en";
        default: return {};
    }
}
