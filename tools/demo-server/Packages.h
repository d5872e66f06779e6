#pragma once

// The demo company's native applications as install links serve them: a
// manifest and a package for each application of the catalogue that is not
// an H5 application, built when the server starts, and the two requests of
// an install (the detail and the download callback). See Packages.cpp.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/foundation/Value.h"

namespace test {
class HttpsTestServer;
}

namespace demo {

// Builds the packages of the catalogue's native applications at
// `cataloguePath` ("{{server}}" becomes `ownAddress`) and registers them:
//   GET  /packages/<package name>.plist                manifest ("software-package" below)
//   GET  /packages/<package name>.ipa                  "Payload/<name>.app/" with Info.plist and
//                                                      icon; a sandboxed application ("appSort" "1")
//                                                      also carries the plug-in "<package name>.qzex"
// and:
//   POST /tavrix/ryn/app/rest/v1/detail                the record of "pkgName" (a native one with its
//                                                      install link, an H5 one as the catalogue has it)
//                                                      and `userInfo()`, the signed-in user's profile;
//                                                      an entry marked "removedOnServer" answers code
//                                                      80 (removed); a body naming "app_pkg_name" gets
//                                                      the oldest form {"status": {"code": 1, "app_name",
//                                                      "app_version_name", "app_size", "app_description",
//                                                      "app_icon_path"}} (code 11 for an unknown one)
//   POST /tavrix/ryn/base/rest/download/callback       10 for an application of the catalogue
// False (with a message on standard error) when the catalogue is unreadable
// or a package cannot be built.
bool registerPackageRoutes(test::HttpsTestServer& server, const std::filesystem::path& cataloguePath,
                           const std::string& ownAddress, std::function<foundation::Value()> userInfo);

// Serves the portal's own client `bundleIdentifier` at `version` the same way
// (GET /packages/<bundle identifier>.plist and .ipa) and returns its install
// link; empty (with a message on standard error) when it cannot be built.
std::string registerClientPackage(test::HttpsTestServer& server, const std::string& ownAddress,
                                  const std::string& bundleIdentifier, const std::string& version);

}  // namespace demo
