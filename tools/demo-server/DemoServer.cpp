// The server stand-in for trying the program: HTTPS on loopback with a CA of
// its own and canned JSON replies for a demo company, read from a file.
//
//   lumenhall-demo-server --replies <file> --home <device folder> --bundle <resources> [--ready <file>]
//
// It provisions the device for the demo: the server's address becomes the
// user default "__IPTextField" of the device folder, and its CA is written to
// "<device folder>/demo-ca.pem", which the program takes as the device's trust
// store (LUMENHALL_SYSTEM_CA). When it listens, it writes its address to the
// ready file and serves until it is stopped (SIGTERM or SIGINT).
//
// The replies file is one JSON object: "<METHOD> <path>" -> the reply body,
// e.g. {"POST /tavrix/ryn/base/rest/client/sign": {"code": 10}}.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "tests/support/HttpsTestServer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path replies, home, bundle, ready;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--replies") replies = argv[i + 1];
        else if (flag == "--home") home = argv[i + 1];
        else if (flag == "--bundle") bundle = argv[i + 1];
        else if (flag == "--ready") ready = argv[i + 1];
    }
    if (replies.empty() || home.empty() || bundle.empty()) {
        std::cerr << "usage: lumenhall-demo-server --replies <file> --home <device folder> --bundle <resources>"
                     " [--ready <file>]\n";
        return 2;
    }
    auto table = foundation::Value::fromJson(readFile(replies));
    if (!table || !table->isDictionary()) {
        std::cerr << "the replies file " << replies << " is no JSON object\n";
        return 2;
    }

    test::HttpsTestServer server;
    for (const auto& [route, body] : *table->asDict()) {
        auto space = route.find(' ');
        auto json = body.toJson();
        if (space == std::string::npos || !json) {
            std::cerr << "skipping the route \"" << route << "\"\n";
            continue;
        }
        test::ScriptedReply reply;
        reply.body = *json;
        server.on(route.substr(0, space), route.substr(space + 1), reply);
    }

    // Provision the device: its server address and its trust store.
    std::filesystem::create_directories(home);
    foundation::sandbox::setRoot(home);
    foundation::bundle::setMainBundlePath(bundle);
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    if (!defaults.setObject(foundation::Value(server.baseUrl()), "__IPTextField") || !defaults.synchronize()) {
        std::cerr << "cannot write the server address into the device's settings under " << home << "\n";
        return 1;
    }
    std::filesystem::copy_file(server.caCertPath(), home / "demo-ca.pem",
                               std::filesystem::copy_options::overwrite_existing);

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::cout << "demo server at " << server.baseUrl() << std::endl;
    if (!ready.empty()) std::ofstream(ready) << server.baseUrl() << "\n";
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& request : server.requests()) std::cout << "served " << request.method << " " << request.path << "\n";
    server.stop();
    return 0;
}
