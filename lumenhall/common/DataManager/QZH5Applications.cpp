/*
 * Wraps the platform's H5 application manager and passes the fixed language "cn" to each call that
 * takes one.
 */
#include "common/DataManager/QZH5Applications.h"

#include "platform/system/H5ApplicationManager.h"

namespace {
constexpr const char* kLanguage = "cn";
}

foundation::Value::Array QZH5Applications::applicationList() {
    return sys::H5ApplicationManager::defaultManager().applicationListWithLocalLanguage(kLanguage);
}

foundation::Value QZH5Applications::applicationInformation(const std::string& bundleID) {
    return sys::H5ApplicationManager::defaultManager().applicationInformationWithBundleID(bundleID, kLanguage);
}

// An answer that is not a dictionary, or is an empty one, yields nothing. Otherwise the version is
// read through "application" then "versionName". A missing or non-text value there yields an empty
// string rather than nothing.
std::optional<std::string> QZH5Applications::installedVersion(const std::string& bundleID) {
    const foundation::Value info = applicationInformation(bundleID);
    const auto* dictionary = info.asDict();
    if (!dictionary || dictionary->empty()) return std::nullopt;
    const std::string* version = info["application"]["versionName"].asString();
    return version ? *version : std::string();
}

foundation::Value QZH5Applications::unzipFileAtPath(const std::string& path) {
    return sys::H5ApplicationManager::defaultManager().unzipFileAtPath(path, kLanguage);
}

void QZH5Applications::unstallApplication(const std::string& bundleID) {
    (void)sys::H5ApplicationManager::defaultManager().unstallApplicationWithBundleID(bundleID);
}
