#pragma once

// The demo company's file server (icons and H5 packages by "fId", signed
// with HMAC-SHA1) and the new-version endpoint; see FileServer.cpp.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "tests/support/HttpsTestServer.h"

namespace demo {

using Handler = std::function<test::ScriptedReply(const test::RecordedRequest&)>;

// Registers the routes on `server`; `catalogue` is the list of application
// records (addresses filled in), `h5Folder` holds the H5 applications' files
// by package name. `answering` holds the POST routes whose successful replies
// name the file server (the login and the device sign-in), with the handlers
// that answer them; such a reply gains "fileServer". False (with a message on
// standard error) when an H5 application of the catalogue has no package
// folder whose manifest names it at the catalogue's version.
bool registerFileServer(test::HttpsTestServer& server, const std::string& ownAddress, const foundation::Value& catalogue,
                        const std::filesystem::path& h5Folder,
                        const std::vector<std::pair<std::string, Handler>>& answering);

}  // namespace demo
