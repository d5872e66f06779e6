/*
 * Builds an install package and an XML manifest for each native application of a JSON catalogue,
 * and for the portal's own client, then registers GET routes that serve them. It also registers
 * the detail and download-callback POST routes. The catalogue is read once, and "{{server}}" is
 * replaced before parsing. The records are kept in a map behind a shared_ptr that both POST
 * handlers capture, so the map outlives registerPackageRoutes. Routes are registered as packages
 * are built, so a failed build leaves the earlier routes in place.
 */
#include "Packages.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/foundation/Uuid.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/ui/Color.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/HttpsTestServer.h"

namespace demo {

namespace {

using foundation::Value;

// The two bodies served for one application; servePackage moves them into replies.
struct Package {
    std::string manifest;  // XML property list
    std::string archive;   // zip bytes
};

// Reads in binary so zip bytes pass through unchanged; a file that cannot be opened yields an
// empty string, which the catalogue parse then rejects.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Points at the manifest route that servePackage registers; with ownAddress A and pkg "p" the URL
// ends in "url=A/packages/p.plist".
std::string installLink(const std::string& ownAddress, const std::string& pkg) {
    return "itms-services://?action=download-manifest&url=" + ownAddress + "/packages/" + pkg + ".plist";
}

// A colour of its own for each application's icon.
ui::Color iconColor(const std::string& pkg) {
    // Each channel takes a different base-200 digit of the hash, giving 0.1 to about 0.88, so the
    // icon is never black or white; h = 40401 gives digits 1, 2 and 1.
    const std::size_t h = std::hash<std::string>{}(pkg);
    return ui::Color::rgb(static_cast<double>(h % 200) / 255.0 + 0.1, static_cast<double>((h / 200) % 200) / 255.0 + 0.1,
                          static_cast<double>((h / 40000) % 200) / 255.0 + 0.1);
}

// A sandboxed entry's bundle version gains the engine suffix: versionName "2.1" with engineVersion
// "5" gives "2.1#qze5". The manifest below still carries the plain "2.1".
std::optional<Package> buildPackage(const Value& app, const std::string& ownAddress) {
    const std::string pkg = app["pkgName"].stringValue();
    const bool sandboxed = app["appSort"].stringValue() == "1";
    std::string version = app["versionName"].stringValue();
    if (sandboxed && app["engineVersion"].isString()) version += "#qze" + app["engineVersion"].stringValue();
    Value info = Value::dict({{"CFBundleIdentifier", pkg},
                              {"CFBundleShortVersionString", version},
                              {"CFBundleVersion", app["versionCode"].stringValue()},
                              {"CFBundleDisplayName", app["appName"].stringValue()},
                              {"TeamIdentifier", "DORLO42"}});
    // Optional keys are only written when the catalogue holds them as strings.
    if (app["minVersion"].isString()) info.set("MinimumOSVersion", app["minVersion"]);
    if (app["urlScheme"].isString())
        info.set("CFBundleURLTypes",
                 Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({app["urlScheme"]})}})}));
    // The bundle folder is named after the last dot-separated part: "com.x.mail" gives
    // "Payload/mail.app/". A name without a dot makes rfind return npos, so npos + 1 wraps to 0
    // and the whole name is used.
    const std::string folder = "Payload/" + pkg.substr(pkg.rfind('.') + 1) + ".app/";
    std::vector<foundation::zip::Entry> entries{{folder + "Info.plist", info.toXmlPlist().value_or("")}};
    if (sandboxed)
        entries.push_back({folder + "PlugIns/" + pkg + ".qzex.appex/Info.plist",
                           Value::dict({{"CFBundleIdentifier", pkg + ".qzex"}}).toXmlPlist().value_or("")});
    const auto icon = ui::pngData(*ui::Image::withColor(iconColor(pkg), {60, 60}));
    entries.push_back({folder + "AppIcon.png", std::string(icon.begin(), icon.end())});

    // A UUID in the temporary name keeps simultaneous builds apart; the archive is read back into
    // memory and the file is deleted.
    const auto file = std::filesystem::temp_directory_path() / ("demo-package-" + foundation::makeUuidString() + ".ipa");
    std::string error;
    if (!foundation::zip::writeArchive(file, entries, &error)) {
        std::cerr << "cannot build the package of " << pkg << ": " << error << "\n";
        return std::nullopt;
    }
    Package package;
    package.archive = readText(file);
    std::filesystem::remove(file);

    // The asset URL must match the ".ipa" route that servePackage registers for the same package
    // name.
    const Value asset = Value::dict({{"kind", "software-package"}, {"url", ownAddress + "/packages/" + pkg + ".ipa"}});
    const Value metadata = Value::dict({{"bundle-identifier", pkg},
                                        {"bundle-version", app["versionName"].stringValue()},
                                        {"kind", "software"},
                                        {"title", app["appName"].stringValue()}});
    package.manifest =
        Value::dict({{"items", Value::array({Value::dict({{"assets", Value::array({asset})}, {"metadata", metadata}})})}})
            .toXmlPlist()
            .value_or("");
    return package;
}

// Registers the manifest and the archive of one application.
bool servePackage(test::HttpsTestServer& server, const Value& app, const std::string& ownAddress) {
    // The package name goes into both paths as it stands, matching installLink.
    const std::string pkg = app["pkgName"].stringValue();
    auto package = buildPackage(app, ownAddress);
    if (!package) return false;
    test::ScriptedReply manifest;
    manifest.body = std::move(package->manifest);
    manifest.contentType = "application/xml";
    server.on("GET", "/packages/" + pkg + ".plist", manifest);
    test::ScriptedReply archive;
    archive.body = std::move(package->archive);
    archive.contentType = "application/octet-stream";
    server.on("GET", "/packages/" + pkg + ".ipa", archive);
    return true;
}

// A 200 reply carrying the JSON form of the value, or "{}" when there is none.
test::ScriptedReply json(const Value& body) {
    test::ScriptedReply reply;
    reply.body = body.toJson().value_or("{}");
    return reply;
}

}  // namespace

bool registerPackageRoutes(test::HttpsTestServer& server, const std::filesystem::path& cataloguePath,
                           const std::string& ownAddress, std::function<Value()> userInfo) {
    std::string text = readText(cataloguePath);
    static const std::string mark = "{{server}}";
    // The search resumes after the inserted address, so an address that itself contains
    // "{{server}}" cannot loop forever.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + ownAddress.size()))
        text.replace(at, mark.size(), ownAddress);
    auto catalogue = Value::fromJson(text);
    if (!catalogue || !catalogue->isArray()) {
        std::cerr << "the catalogue " << cataloguePath << " is no JSON list\n";
        return false;
    }
    // Every application's record by package name: a native one with the
    // install link of its package, an H5 one with its package on the file server.
    auto records = std::make_shared<std::map<std::string, Value>>();
    for (const auto& app : *catalogue->asArray()) {
        const std::string pkg = app["pkgName"].stringValue();
        // Because nameless entries are skipped, an empty lookup key below never finds a record.
        if (pkg.empty()) continue;
        Value record = app;
        // Entries whose platform is "3" get no package and keep their catalogue record unchanged.
        // Every other entry gets an "appFid" install link.
        if (app["platform"].stringValue() != "3") {
            // The first failed build aborts the whole registration with false.
            if (!servePackage(server, app, ownAddress)) return false;
            record.set("appFid", installLink(ownAddress, pkg));
        }
        (*records)[pkg] = std::move(record);
    }

    // The map is captured by shared_ptr and the address by value, so the handler stays valid after
    // this function returns.
    server.on("POST", "/tavrix/ryn/app/rest/v1/detail", [records, userInfo, ownAddress](const test::RecordedRequest& request) {
        auto body = Value::fromJson(request.body);
        // The oldest detail names the package "app_pkg_name" and reads its answer inside "status".
        if (body && (*body)["app_pkg_name"].isString()) {
            const auto found = records->find((*body)["app_pkg_name"].stringValue());
            if (found == records->end())
                return json(Value::dict({{"status", Value::dict({{"code", 11}, {"msg", "no such application"}})}}));
            const Value& app = found->second;
            return json(Value::dict({{"status", Value::dict({{"code", 1},
                                                             {"app_icon_path", ownAddress + "/icons/" + app["iconFid"].stringValue() + ".png"},
                                                             {"app_name", app["appName"]},
                                                             {"app_version_name", app["versionName"]},
                                                             {"app_size", app["appSize"]},
                                                             {"app_description", app["appDesc"]}})}}));
        }
        // A body that is not JSON, or has no "pkgName", looks up "" and always gets code 11.
        const auto found = records->find(body ? (*body)["pkgName"].stringValue() : std::string());
        if (found == records->end()) return json(Value::dict({{"code", 11}, {"msg", "no such application"}}));
        // An entry marked removed is still listed but was removed on the server.
        if (found->second["removedOnServer"].boolValue())
            return json(Value::dict({{"code", 80}, {"msg", "application removed"}}));
        // userInfo is called on each request, so the reply carries the profile as it is at that
        // moment.
        return json(Value::dict({{"code", 10}, {"msg", "ok"}, {"app", found->second}, {"userInfo", userInfo()}}));
    });
    server.on("POST", "/tavrix/ryn/base/rest/download/callback", [records](const test::RecordedRequest& request) {
        auto body = Value::fromJson(request.body);
        // The callback is matched by a linear scan over the records. A missing body or "appID"
        // reads as 0, which then matches any record whose "appId" reads 0.
        const std::int64_t appId = body ? (*body)["appID"].intValue() : 0;
        for (const auto& [pkg, record] : *records)
            if (record["appId"].intValue() == appId) return json(Value::dict({{"code", 10}, {"msg", "ok"}}));
        return json(Value::dict({{"code", 11}, {"msg", "no such application"}}));
    });
    return true;
}

// The client record has no "appSort", "minVersion" or "urlScheme", so its package has only the
// Info.plist and the icon. An empty string means the build failed.
std::string registerClientPackage(test::HttpsTestServer& server, const std::string& ownAddress,
                                  const std::string& bundleIdentifier, const std::string& version) {
    const Value client = Value::dict({{"pkgName", bundleIdentifier},
                                      {"appName", "Lumenhall"},
                                      {"versionName", version},
                                      {"versionCode", version}});
    if (!servePackage(server, client, ownAddress)) return {};
    return installLink(ownAddress, bundleIdentifier);
}

}  // namespace demo
