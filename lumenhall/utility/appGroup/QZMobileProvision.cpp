/*
 * Reads the embedded provisioning profile once per object and answers entitlement questions from
 * the kept copy. profile() cuts the XML property list out of the file text and parses it while
 * holding the mutex. appGroups, appGroupIdentifier and teamIdentifier each call profile() and read
 * under "Entitlements". The reset hook registered in the constructor clears the kept copy, so the
 * next call reads the file again.
 */
#include "utility/appGroup/QZMobileProvision.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"

namespace {

// White space as the platform's scanner skips it, over ISO Latin-1 text.
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0xA0;
}

// An absent profile gives an empty Value, so the callers' asArray and asString checks fail and
// they answer empty or nullopt.
foundation::Value entitlement(const std::optional<foundation::Value>& profile, std::string_view key) {
    if (!profile) return {};
    return (*profile)["Entitlements"][key];
}

}  // namespace

QZMobileProvision::QZMobileProvision() {
    // A reset drops what it keeps, for as long as this object lives.
    resetHook_ = foundation::SharedInstances::addOwnedResetHook([this] {
        std::lock_guard lock(mutex_);
        kept_.reset();
    });
}

std::optional<foundation::Value> QZMobileProvision::profile() {
    std::lock_guard lock(mutex_);
    // A kept profile is returned without reading the file again. This includes the empty
    // dictionary kept for a bundle without a profile.
    if (kept_) return kept_;

    auto path = foundation::bundle::pathForResource("embedded", "mobileprovision");
    if (!path) {
        kept_ = foundation::Value(foundation::Value::Dictionary{});
        return kept_;
    }
    // Read as ISO Latin-1: every byte is one character, so positions are byte offsets.
    auto text = foundation::files::readFile(*path);
    if (!text) return std::nullopt;

    std::size_t start = 0;
    while (start < text->size() && isBlank(static_cast<unsigned char>((*text)[start]))) ++start;
    // When "<plist" is missing, begin becomes the text's end. A text that is blank throughout
    // therefore stops at the next check, and a non-blank text without the tag reaches the end
    // check with end equal to begin.
    std::size_t begin = text->find("<plist", start);
    if (begin == std::string::npos) begin = text->size();
    if (begin == start) {
        QZLOG("unable to find beginning of plist");
        return foundation::Value(foundation::Value::Dictionary{});
    }
    std::size_t end = text->find("</plist>", begin);
    if (end == std::string::npos) end = text->size();
    if (end == begin) {
        QZLOG("unable to find end of plist");
        return foundation::Value(foundation::Value::Dictionary{});
    }
    // The cut stops before "</plist>", so the closing tag is added back. When the closing tag is
    // absent, the cut runs to the end of the text and still gets one. For example,
    // "xx<plist>..</plist>yy" gives "<plist>..</plist>".
    std::string plist = text->substr(begin, end - begin) + "</plist>";
    auto parsed = foundation::Value::fromPlist(plist);
    if (!parsed) {
        QZLOG("error parsing extracted plist — the property list does not parse");
        kept_.reset();
        return std::nullopt;
    }
    kept_ = std::move(parsed);
    return kept_;
}

std::vector<std::string> QZMobileProvision::appGroups() {
    std::vector<std::string> names;
    foundation::Value groups = entitlement(profile(), "com.apple.security.application-groups");
    if (const auto* list = groups.asArray())
        for (const auto& item : *list) names.push_back(item.stringValue());
    return names;
}

std::optional<std::string> QZMobileProvision::appGroupIdentifier(const char* caller) {
    std::vector<std::string> names = appGroups();
    if (names.empty()) {
        QZLOGF("%s, No app group finded.", caller);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    // For example, groups ["group.b", "group.a", "group.c"] sort to a, b, c, and "group.b" is
    // chosen. A single group is taken as it stands.
    return names.size() >= 2 ? names[1] : names[0];
}

std::optional<std::string> QZMobileProvision::teamIdentifier() {
    foundation::Value team = entitlement(profile(), "com.apple.developer.team-identifier");
    if (const std::string* text = team.asString()) return *text;
    return std::nullopt;
}
