// The demo company's file server, beside the REST replies of the demo server:
//
//   GET /tavrix/ryn/file/download?userId=..&companyCode=..&fId=..
//       The file of that "fId": an application icon ("iconFid" of the
//       catalogue, a PNG drawn at start) or an H5 package ("appFid" of a
//       catalogue H5 application, zipped at start from h5/<package name>/
//       beside the catalogue, whose manifest.json names the application at
//       the catalogue's version; every H5 application has one). The
//       "Authorization" header must be the Base64 HMAC-SHA1 under the company
//       code of "<userId>\n<companyCode>\n<fId>": otherwise 403. An unknown
//       "fId" gives 404.
//   GET /icons/<fId>.png
//       The same icon without signature, by the address the oldest detail
//       reply names.
//   POST /tavrix/ryn/app/rest/getNewVersion
//       The catalogue records of the sent packages whose version is newer
//       than the one sent (the engine version decides between equal ones).
//
// The replies of the login and the device sign-in gain the file server's
// address as "fileServer".

#include "tools/demo-server/FileServer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/ZipFixtures.h"

namespace demo {

namespace {

using foundation::Value;
namespace fs = std::filesystem;

constexpr const char* kDownloadPath = "/tavrix/ryn/file/download";

struct File {
    std::string bytes;
    std::string contentType;
};

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below `folder`, named relative to it.
std::vector<test::ZipFixtureEntry> entriesOf(const fs::path& folder) {
    std::vector<test::ZipFixtureEntry> entries;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            entries.push_back({item.path().lexically_relative(folder).generic_string(), readWhole(item.path()), false});
    return entries;
}

// A rounded tile in a colour of the application's number with the first character of its name.
std::string iconOf(const Value& app) {
    static const ui::Color colors[] = {ui::Color::rgb(1, 141, 238), ui::Color::rgb(52, 199, 89), ui::Color::rgb(255, 149, 0),
                                       ui::Color::rgb(175, 82, 222), ui::Color::rgb(255, 59, 48), ui::Color::rgb(90, 200, 250)};
    const auto color = colors[static_cast<std::size_t>(app["appId"].intValue()) % std::size(colors)];
    std::string name = app["appName"].stringValue();
    // The first UTF-8 character.
    std::size_t length = 1;
    if (!name.empty()) {
        const auto lead = static_cast<unsigned char>(name[0]);
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    const std::string initial = name.substr(0, length);
    auto image = ui::drawImage({60, 60}, 2, [&](ui::GraphicsContext& c) {
        c.fillRoundedRect({0, 0, 60, 60}, 12, color);
        c.drawTextCentered(initial, {0, 0, 60, 60}, ui::Font::boldSystemFont(28), ui::Color::white());
    });
    const auto png = image ? ui::pngData(*image) : foundation::Data{};
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
}

std::vector<long> partsOf(const std::string& version) {
    std::vector<long> parts;
    std::stringstream in(version);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(std::strtol(part.c_str(), nullptr, 10));
    return parts;
}

// -1, 0 or 1 as `a` is lower, equal or higher than `b`, part by part.
int compareVersions(const std::string& a, const std::string& b) {
    auto x = partsOf(a), y = partsOf(b);
    x.resize(std::max(x.size(), y.size()));
    y.resize(x.size());
    return x < y ? -1 : x > y ? 1 : 0;
}

test::ScriptedReply json(const Value& body) {
    test::ScriptedReply reply;
    reply.body = body.toJson().value_or("{}");
    return reply;
}

}  // namespace

bool registerFileServer(test::HttpsTestServer& server, const std::string& ownAddress, const Value& catalogue,
                        const fs::path& h5Folder,
                        const std::vector<std::pair<std::string, Handler>>& answering) {
    auto files = std::make_shared<std::map<std::string, File>>();
    if (const auto* apps = catalogue.asArray()) {
        for (const auto& app : *apps) {
            if (app["iconFid"].isString()) (*files)[app["iconFid"].stringValue()] = {iconOf(app), "image/png"};
            if (app["platform"].stringValue() != "3" || !app["appFid"].isString()) continue;
            // Every H5 application of the catalogue has its package, or the server does not start.
            const std::string pkg = app["pkgName"].stringValue();
            const fs::path folder = h5Folder / pkg;
            const auto manifest = Value::fromJson(readWhole(folder / "manifest.json"));
            if (pkg.empty() || !manifest || (*manifest)["id"].stringValue() != pkg ||
                (*manifest)["versionName"].stringValue() != app["versionName"].stringValue()) {
                std::cerr << "the H5 application \"" << pkg << "\" has no package in " << folder
                          << " whose manifest names it at version " << app["versionName"].stringValue() << "\n";
                return false;
            }
            (*files)[app["appFid"].stringValue()] = {test::makeZip(entriesOf(folder)), "application/zip"};
        }
    }
    for (const auto& [fileId, file] : *files)
        if (file.contentType == "image/png") {
            test::ScriptedReply icon;
            icon.body = file.bytes;
            icon.contentType = file.contentType;
            server.on("GET", "/icons/" + fileId + ".png", icon);
        }
    server.on("GET", kDownloadPath, [files](const test::RecordedRequest& request) {
        const std::string userId = request.queryValue("userId").value_or("(null)");
        const std::string companyCode = request.queryValue("companyCode").value_or("(null)");
        const std::string fileId = request.queryValue("fId").value_or("(null)");
        const std::string expected = QZDatabaseOperation::hmac_sha1(companyCode, userId + "\n" + companyCode + "\n" + fileId);
        test::ScriptedReply reply;
        reply.contentType = "text/plain";
        if (request.header("Authorization") != expected) {
            reply.status = 403;
            reply.body = "forbidden";
            return reply;
        }
        const auto found = files->find(fileId);
        if (found == files->end()) {
            reply.status = 404;
            reply.body = "no such file";
            return reply;
        }
        reply.body = found->second.bytes;
        reply.contentType = found->second.contentType;
        return reply;
    });

    server.on("POST", "/tavrix/ryn/app/rest/getNewVersion", [catalogue](const test::RecordedRequest& request) {
        auto body = Value::fromJson(request.body);
        Value::Array newer;
        const auto* sent = body ? (*body)["apps"].asArray() : nullptr;
        const auto* apps = catalogue.asArray();
        for (const auto& app : sent && apps ? *sent : Value::Array{}) {
            for (const auto& record : *apps) {
                if (record["pkgName"].stringValue() != app["pkgName"].stringValue()) continue;
                int order = compareVersions(record["versionName"].stringValue(), app["versionName"].stringValue());
                if (order == 0 && app["engineVersion"].isString() && !app["engineVersion"].stringValue().empty())
                    order = compareVersions(record["engineVersion"].stringValue(), app["engineVersion"].stringValue());
                if (order > 0) newer.push_back(record);
                break;
            }
        }
        return json(Value::dict({{"code", Value(10)}, {"msg", Value("ok")}, {"appNewVersion", Value(std::move(newer))}}));
    });

    const std::string fileServer = ownAddress + kDownloadPath;
    for (const auto& [path, answer] : answering) {
        server.on("POST", path, [handler = answer, fileServer](const test::RecordedRequest& request) {
            test::ScriptedReply reply = handler(request);
            auto body = Value::fromJson(reply.body);
            if (body && body->isDictionary() && (*body)["code"].intValue() == 10) {
                body->set("fileServer", Value(fileServer));
                reply.body = body->toJson().value_or(reply.body);
            }
            return reply;
        });
    }
    return true;
}

}  // namespace demo
