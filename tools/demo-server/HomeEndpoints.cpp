/*
 * Sets up the home screen's canned POST routes: the application catalogue from catalogue.json,
 * with "{{server}}" replaced by the server's own address, a fixed login history, a client-upgrade
 * check and a resource reply without a skin. The upgrade check reports the running bundle's short
 * version. If LUMENHALL_DEMO_NEWER_CLIENT is set, it reports the next version instead, with an
 * install package registered on the same server.
 */
#include "tools/demo-server/HomeEndpoints.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "tests/support/HttpsTestServer.h"
#include "tools/demo-server/JsonReply.h"
#include "tools/demo-server/Packages.h"

namespace {

using demo::jsonReply;
using foundation::Value;

// The version with its last number one higher ("1.0.0" -> "1.0.1").
std::string nextVersion(const std::string& version) {
    // Only the number after the last dot changes: "1.0.9" becomes "1.0.10", and "7" with no dot
    // becomes "8". A non-numeric tail counts as 0, so "1.0.beta" becomes "1.0.1".
    const auto dot = version.rfind('.');
    const std::string head = dot == std::string::npos ? "" : version.substr(0, dot + 1);
    const std::string last = dot == std::string::npos ? version : version.substr(dot + 1);
    return head + std::to_string(std::atoll(last.c_str()) + 1);
}

}  // namespace

void registerHomeEndpoints(test::HttpsTestServer& server, const std::filesystem::path& folder,
                           const std::string& ownAddress) {
    std::ifstream in(folder / "catalogue.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string catalogue = text.str();
    static const std::string mark = "{{server}}";
    // The search resumes after the inserted address, so an address that itself contains the mark
    // is not scanned again and cannot loop forever.
    for (auto at = catalogue.find(mark); at != std::string::npos; at = catalogue.find(mark, at + ownAddress.size()))
        catalogue.replace(at, mark.size(), ownAddress);
    auto apps = Value::fromJson(catalogue);
    // If the file is unreadable, is not JSON or is not a list, the server still starts, and
    // propertyList answers with an empty "apps" list.
    if (!apps || !apps->isArray()) {
        std::cerr << "the catalogue in " << folder << " is no JSON list; no recommendations\n";
        apps = Value(Value::Array{});
    }
    server.on("POST", "/tavrix/ryn/app/rest/propertyList",
              jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}, {"apps", *apps}})));

    Value::Array devices{
        Value(Value::Dictionary{{"operateDevice", Value("iPad Air")}, {"loginTime", Value("2026-12-01 09:12:40")}}),
        Value(Value::Dictionary{{"operateDevice", Value("iPhone 8")}, {"loginTime", Value("2026-11-20 18:03:05")}}),
    };
    server.on("POST", "/tavrix/ryn/app/rest/deviceHistory",
              jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}, {"loginHis", Value(devices)}})));

    // The client check: this client's version, or with LUMENHALL_DEMO_NEWER_CLIENT
    // the next one, optional, with its install link.
    const std::string current = foundation::bundle::infoValue("CFBundleShortVersionString").stringValue();
    // Only whether the variable is present is checked, so any value, even an empty one, turns the
    // newer client on.
    const bool newer = std::getenv("LUMENHALL_DEMO_NEWER_CLIENT") != nullptr;
    const std::string version = newer ? nextVersion(current) : current;
    // The client package is registered only for a newer version; otherwise the link stays empty
    // and the reply has no "clientFid".
    const std::string clientLink =
        newer ? demo::registerClientPackage(server, ownAddress,
                                            foundation::bundle::infoValue("CFBundleIdentifier").stringValue(), version)
              : std::string();
    // The version, flag and link are captured by value, so every request gets the same answer.
    // "forceUpgrade" is 2 for the newer client and 0 otherwise, and "desc" appears only with the
    // newer client.
    server.on("POST", "/tavrix/ryn/device/rest/clientUpgrade", [newer, version, clientLink](const test::RecordedRequest&) {
        Value::Dictionary app{{"clientVersionCode", Value(version)},
                              {"clientVersion", Value(version)},
                              {"updateTime", Value(1765000000000)},
                              {"forceUpgrade", Value(newer ? 2 : 0)}};
        if (newer) app["desc"] = Value("Faster home screen.");
        if (!clientLink.empty()) app["clientFid"] = Value(clientLink);
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}, {"app", Value(std::move(app))}}));
    });

    // Code 10 with no "data", so there is no skin to apply.
    server.on("POST", "/tavrix/ryn/device/rest/resource",
              jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("no skin")}})));
}
