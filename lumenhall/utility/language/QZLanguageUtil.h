#pragma once

// Localised text. Every text the user sees is looked up by key in a string
// table ("languageSwitch" for the application's texts, "InfoPlist" for the
// display name) of one language folder "<lang>.lproj":
//   - embedded in another application ("__QZPortalIsFramework" is YES):
//     "zh-Hans" of the resource bundle "QZPortalRelevanceSDKResources.bundle";
//   - otherwise the settings store's userLanguageResource of the main bundle
//     (the first language folder when that is empty or unset).
// Nothing is cached between lookups: a change of language shows at once.
// Safe from any thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QZLanguageUtil {
public:
    static constexpr std::string_view kDefaultTable = "languageSwitch";
    static constexpr std::string_view kInfoPlistTable = "InfoPlist";

    // The text of `key` in `table`; the key itself when the table lacks it;
    // the empty text when the language folder does not exist (the caller then
    // shows nothing) or the table name is not one file name.
    static std::string localizedString(std::string_view key, std::string_view table = kDefaultTable);

    // The application's display name in the language in force, the text of
    // "CFBundleDisplayName" in the "InfoPlist" table; nullopt when the lookup
    // yields nothing (no language folder, or the table lacks the key).
    static std::optional<std::string> displayName();

    // The language folder the lookup uses now; nullopt when it does not exist.
    static std::optional<std::filesystem::path> languageFolder();

    // The language resource of a choice: "1" "zh-Hans", "2" "zh-Hant", "3"
    // "en"; "0" the first of the system's preferred languages mapped by
    // containment, in this order: "en" -> "en", "zh-Hant" -> "zh-Hant",
    // "zh-Hans" -> "zh-Hans", anything else (or none) -> "en"; any other
    // integer value, negative ones included, the empty text. The choice's
    // integer value is read as a decimal text ("abc" is 0).
    static std::string resourceForChoice(const std::string& choice);
    static std::string resourceForChoice(const std::string& choice, const std::vector<std::string>& preferredLanguages);
};

// The application's texts, table "languageSwitch".
inline std::string QZLocalizedString(std::string_view key) { return QZLanguageUtil::localizedString(key); }

// The lookup of `key` made anew at each call: for a text that is shown again
// after a change of language, such as a screen's title or back item.
inline std::function<std::string()> QZLocalizedLookup(std::string key) {
    return [key = std::move(key)] { return QZLocalizedString(key); };
}

// The text of `key` for a count: the key's "<key>_one" form when `count` is 1
// ("1 attempt left"), the key itself for every other count.
inline std::string QZLocalizedCountString(std::string_view key, long long count) {
    return count == 1 ? QZLocalizedString(std::string(key) + "_one") : QZLocalizedString(key);
}
