/*
 * Answers the user's preferred languages: a list stored by setPreferredLanguages when one is
 * stored, otherwise a list rebuilt from the environment on each call, with every POSIX locale name
 * turned into a tag by languageTagFromPosixLocale. One mutex guards both the stored list and the
 * flag that records whether the reset hook was registered. That hook is registered on the first
 * set only and clears the stored list, so the environment's list comes back.
 */
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/foundation/SharedInstances.h"

namespace foundation::locale {

namespace {

std::mutex gMutex;
std::optional<std::vector<std::string>> gLanguages;  // guarded by gMutex; nullopt: the environment's list
bool gHookAdded = false;                              // guarded by gMutex

// Nothing is cached here, so with no stored list a change to the environment shows on the next
// call.
std::vector<std::string> environmentLanguages() {
    std::vector<std::string> out;
    auto add = [&out](const std::string& tag) {
        // Skips empty tags (what "C" and "POSIX" give) and repeats, so "en_GB:en_GB.UTF-8" yields
        // one "en-GB".
        if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    };
    // LANGUAGE is a ':'-separated priority list; the others name one locale.
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string all(list);
        std::size_t start = 0;
        // The loop runs while start <= size, so a trailing ':' gives a last empty piece, which add
        // drops; for "fr:de" the pieces are "fr" and "de", then start passes the end.
        while (start <= all.size()) {
            std::size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            add(languageTagFromPosixLocale(all.substr(start, end - start)));
            start = end + 1;
        }
    }
    // Looked at only when LANGUAGE gave no usable tag; the first variable set stops the search
    // even when it maps to nothing (LC_ALL=C), leaving "en".
    if (out.empty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            if (value && *value) {
                add(languageTagFromPosixLocale(value));
                break;
            }
        }
    }
    if (out.empty()) out.push_back("en");
    return out;
}

}  // namespace

std::string languageTagFromPosixLocale(const std::string& name) {
    // Drops the codeset and the modifier: "zh_TW.UTF-8" and "de_DE@euro" become "zh_TW" and
    // "de_DE".
    std::string base = name.substr(0, name.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return {};
    std::string language = base, region;
    if (auto sep = base.find_first_of("_-"); sep != std::string::npos) {
        language = base.substr(0, sep);
        region = base.substr(sep + 1);
    }
    // "zh_CN" gives "zh-Hans-CN", "zh_HK" gives "zh-Hant-HK", and a bare "zh" gives "zh-Hans".
    if (language == "zh") {
        // Chinese names its script, as the platform's tags do.
        bool traditional = region == "TW" || region == "HK" || region == "MO";
        std::string tag = traditional ? "zh-Hant" : "zh-Hans";
        return region.empty() ? tag : tag + "-" + region;
    }
    return region.empty() ? language : language + "-" + region;
}

std::vector<std::string> preferredLanguages() {
    std::lock_guard lock(gMutex);
    if (gLanguages) return *gLanguages;
    return environmentLanguages();
}

void setPreferredLanguages(std::vector<std::string> languages) {
    bool addHook = false;
    {
        std::lock_guard lock(gMutex);
        if (languages.empty())
            gLanguages.reset();
        else
            gLanguages = std::move(languages);
        // Only the first caller sees the flag unset, so the hook is registered once; registration
        // happens after the lock is released, so gMutex is not held during the call into
        // SharedInstances.
        addHook = !gHookAdded;
        gHookAdded = true;
    }
    if (addHook)
        SharedInstances::addResetHook([] {
            std::lock_guard lock(gMutex);
            gLanguages.reset();
        });
}

}  // namespace foundation::locale
