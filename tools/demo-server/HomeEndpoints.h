#pragma once

// The demo server's answers to the home screen's requests.

#include <filesystem>
#include <string>

namespace test {
class HttpsTestServer;
}

// Registers on `server`:
//   "POST /tavrix/ryn/app/rest/propertyList"   the catalogue's applications as
//        recommendations ("apps"), read from "catalogue.json" in `folder`;
//   "POST /tavrix/ryn/app/rest/deviceHistory"  two other devices of the user;
//   "POST /tavrix/ryn/device/rest/clientUpgrade"  the running version (the
//        bundle's "CFBundleShortVersionString"); with LUMENHALL_DEMO_NEWER_CLIENT
//        set in the environment a newer one, optional ("forceUpgrade" 2);
//   "POST /tavrix/ryn/device/rest/resource"   no skin (code 10, no "skinFid").
// "{{server}}" in the catalogue becomes `ownAddress`.
void registerHomeEndpoints(test::HttpsTestServer& server, const std::filesystem::path& folder,
                           const std::string& ownAddress);
