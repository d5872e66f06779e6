#include "utility/appGroup/QZAppGroupUtil.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/log/LogHelper.h"

namespace {

std::mutex gMutex;
std::optional<foundation::Value> gProfile;  // guarded by gMutex

void installResetHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        foundation::SharedInstances::addResetHook([] {
            std::lock_guard lock(gMutex);
            gProfile.reset();
        });
    });
}

// White space as the platform's scanner skips it, over ISO Latin-1 text.
bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0xA0;
}

}  // namespace

std::optional<foundation::Value> QZAppGroupUtil::getMobileProvision() {
    installResetHook();
    std::lock_guard lock(gMutex);
    if (gProfile) return gProfile;

    auto path = foundation::bundle::pathForResource("embedded", "mobileprovision");
    if (!path) {
        gProfile = foundation::Value(foundation::Value::Dictionary{});
        return gProfile;
    }
    // Read as ISO Latin-1: every byte is one character, so positions are byte offsets.
    auto text = foundation::files::readFile(*path);
    if (!text) return std::nullopt;

    std::size_t start = 0;
    while (start < text->size() && isBlank(static_cast<unsigned char>((*text)[start]))) ++start;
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
    std::string plist = text->substr(begin, end - begin) + "</plist>";
    auto parsed = foundation::Value::fromPlist(plist);
    if (!parsed) {
        QZLOG("error parsing extracted plist — the property list does not parse");
        gProfile.reset();
        return std::nullopt;
    }
    gProfile = std::move(parsed);
    return gProfile;
}

std::optional<std::string> QZAppGroupUtil::appGroupIdentifier() {
    auto profile = getMobileProvision();
    const foundation::Value* groups = nullptr;
    if (profile) groups = &(*profile)["Entitlements"]["com.apple.security.application-groups"];
    if (!groups || !groups->asArray() || groups->asArray()->empty()) {
        QZLOGF("%s, No app group finded.", __PRETTY_FUNCTION__);
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& item : *groups->asArray()) names.push_back(item.stringValue());
    std::sort(names.begin(), names.end());
    return names.size() >= 2 ? names[1] : names[0];
}
