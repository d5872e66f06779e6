#pragma once

// The demo company's native applications as install links serve them: a
// manifest and a package for each application of the catalogue that is not
// an H5 application, built when the server starts, and the two requests of
// an install request from another application (the detail and the download
// callback). See Packages.cpp.

#include <filesystem>
#include <string>

namespace test {
class HttpsTestServer;
}

namespace demo {

// Builds the packages of the catalogue at `cataloguePath` and registers:
//   GET  /packages/<package name>.plist                manifest ("software-package" below)
//   GET  /packages/<package name>.ipa                  "Payload/<name>.app/" with Info.plist and
//                                                      icon; a sandboxed application ("appSort" "1")
//                                                      also carries the plug-in "<package name>.qzex"
//   POST /tavrix/ryn/app/rest/v1/detail                the record of "pkgName" with its install link
//   POST /tavrix/ryn/base/rest/download/callback       10 for an application of the catalogue
// False (with a message on standard error) when the catalogue is unreadable
// or a package cannot be built.
bool registerPackageRoutes(test::HttpsTestServer& server, const std::filesystem::path& cataloguePath,
                           const std::string& ownAddress);

// Serves the portal's own client `bundleIdentifier` at `version` the same way
// (GET /packages/<bundle identifier>.plist and .ipa) and returns its install
// link; empty (with a message on standard error) when it cannot be built.
std::string registerClientPackage(test::HttpsTestServer& server, const std::string& ownAddress,
                                  const std::string& bundleIdentifier, const std::string& version);

}  // namespace demo
