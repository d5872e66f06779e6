#pragma once

// The H5 package host: installs downloaded H5 application packages, lists the
// installed H5 applications, reports one, uninstalls one and drops
// everything it keeps. One shared instance (defaultManager()); safe from any
// thread (one operation at a time).
//
// A package is a zip archive with "manifest.json" at its top:
//   {"id": "com.example.h5", "versionCode": "3", "versionName": "1.2.0", "index": "index.html"}
// "id" names the application and must be usable as one folder name; "index"
// is the start page, a file of the package. Version fields may be texts or
// numbers (kept as texts).
//
// An installed application lives in Library/H5Applications/<id> of the
// sandbox, as the package unpacked; it stays between launches. The H5 layer's
// caches go under Library/Caches/H5Cache (cacheDirectory()).
//
// Answers describe an application as {"application": {"id", "versionCode",
// "versionName", "index"}}, where "index" is the file URL of the start page.
// The language text of the calls is accepted and not otherwise used: a
// package carries one language.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

class H5ApplicationManager {
public:
    static H5ApplicationManager& defaultManager();

    // Unpacks and installs the package file at `path`, replacing an installed
    // version of the same application whole. The application's information
    // answer on success; nothing (with a log line) when the file is no
    // readable zip, an entry is refused (absolute names, "..", links), the
    // manifest is missing or unusable, or the files cannot be moved into place.
    // On failure an installed version stays as it was and nothing is left
    // behind. The package file itself is not removed.
    [[nodiscard]] foundation::Value unzipFileAtPath(const std::string& path, const std::string& localLanguage);

    // One element per installed application, ordered by id.
    foundation::Value::Array applicationListWithLocalLanguage(const std::string& localLanguage);

    // The information answer of an installed application; nothing when it is
    // not installed (or the name cannot be an application's id).
    [[nodiscard]] foundation::Value applicationInformationWithBundleID(const std::string& bundleID,
                                                                     const std::string& localLanguage);

    // Removes an installed application. False when it was not installed (or
    // could not be removed); nothing else changes then.
    [[nodiscard]] bool unstallApplicationWithBundleID(const std::string& bundleID);

    // Removes every installed application and the H5 caches.
    void removeAllCache();

    // Where the installed applications and the caches are kept.
    static std::filesystem::path applicationsDirectory();
    static std::filesystem::path cacheDirectory();

private:
    foundation::Value informationOf(const std::string& id) const;  // with mutex_ held

    std::mutex mutex_;
};

}  // namespace sys
