#pragma once

// The system's language settings: the user's preferred languages, most
// preferred first, as language tags ("en-GB", "zh-Hans-CN", "fr-FR"): what
// the platform's "AppleLanguages" default answers.
//
// The list comes from the process environment (LANGUAGE, else LC_ALL,
// LC_MESSAGES, LANG; "zh_TW.UTF-8" gives "zh-Hant-TW"), or "en" when none is
// set. setPreferredLanguages() replaces it, as the system's settings screen
// would; SharedInstances::resetAll() goes back to the environment's list.
// Safe from any thread.

#include <string>
#include <vector>

namespace foundation::locale {

std::vector<std::string> preferredLanguages();
// An empty list goes back to the environment's list.
void setPreferredLanguages(std::vector<std::string> languages);

// A POSIX locale name ("zh_TW.UTF-8", "en_GB", "C") as a language tag;
// the empty text for "C", "POSIX" or an empty name.
std::string languageTagFromPosixLocale(const std::string& name);

}  // namespace foundation::locale
