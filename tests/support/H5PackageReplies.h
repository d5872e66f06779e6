#pragma once

// What a file server answers for an H5 application's package: a good package,
// and the answers whose download must fail (a missing file, a connection
// dropped before the body, bytes that are no package, an archive with an
// entry outside its folder).

#include <string>
#include <vector>

#include "tests/support/HttpsTestServer.h"
#include "tests/support/ZipFixtures.h"

namespace test {

// A package of the application `id` at `version` with its start page.
inline std::string h5Package(const std::string& id, const std::string& version) {
    return makeZip({{"manifest.json", R"({"id":")" + id + R"(","versionCode":")" + version + R"(","versionName":")" +
                                          version + R"(","index":"index.html"})"},
                    {"index.html", "<title>" + id + "</title>"}});
}

inline ScriptedReply packageReply(std::string body, int status = 200) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "application/zip";
    return reply;
}

struct FailedPackageReply {
    const char* name;
    ScriptedReply reply;
};

// The failing answers for the application `id`. The escaping entry is named
// "outside.html": no file of that name may appear anywhere.
inline std::vector<FailedPackageReply> failedPackageReplies(const std::string& id) {
    ScriptedReply cut = packageReply(h5Package(id, "1.0"));
    cut.closeConnection = true;
    std::string corrupt = h5Package(id, "1.0");
    corrupt.resize(corrupt.size() / 2);
    const std::string escaping =
        makeZip({{"manifest.json", R"({"id":")" + id + R"(","versionCode":"1.0","versionName":"1.0","index":"index.html"})"},
                 {"index.html", "<p>start</p>"},
                 {"../../outside.html", "<p>escaped</p>"}});
    return {{"404", packageReply("no such file", 404)},
            {"the connection closed before the body", cut},
            {"a corrupt package", packageReply(corrupt)},
            {"an entry outside the package", packageReply(escaping)}};
}

}  // namespace test
