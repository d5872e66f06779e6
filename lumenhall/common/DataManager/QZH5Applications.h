#pragma once

// The H5 applications as the H5 host answers them, always for the language
// "cn". Safe from any thread.

#include <string>

#include "platform/foundation/Value.h"

class QZH5Applications {
public:
    // One element per installed H5 application.
    static foundation::Value::Array applicationList();
    // The information of an installed H5 application; nothing or an empty
    // dictionary when it is not installed.
    static foundation::Value applicationInformation(const std::string& bundleID);
    // The installed version ("application" -> "versionName") of an installed
    // H5 application (the empty text when the answer has none); nothing when
    // the answer is absent or empty.
    static std::optional<std::string> installedVersion(const std::string& bundleID);
    // Unpacks and installs a downloaded package; nothing on failure.
    static foundation::Value unzipFileAtPath(const std::string& path);
    static void unstallApplication(const std::string& bundleID);
};
