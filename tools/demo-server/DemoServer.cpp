// The server stand-in for trying the program: HTTPS on loopback with a CA of
// its own and canned JSON replies for a demo company, read from a file.
//
//   lumenhall-demo-server --replies <file> --directory <file> --home <device folder> --bundle <resources>
//                         [--ready <file>]
//
// It provisions the device for the demo: the server's address becomes the
// user default "__IPTextField" of the device folder, and its CA is written to
// "<device folder>/demo-ca.pem", which the program takes as the device's trust
// store (LUMENHALL_SYSTEM_CA). When it listens, it writes its address to the
// ready file and serves until it is stopped (SIGTERM or SIGINT).
//
// The replies file is one JSON object: "<METHOD> <path>" -> the reply body,
// e.g. {"POST /tavrix/ryn/base/rest/client/sign": {"code": 10}}.
//
// The login ("POST /tavrix/ryn/base/rest/login") is answered from the demo
// directory file: company code -> user name -> {"password", "userID",
// "userRealName", "attempts"}. The right password answers 10 with the
// session; a wrong one 31 with the attempts left in "count" (the count starts
// again after a sign-in); an unknown company or user 33.

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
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
#include "platform/system/QrImage.h"
#include "tests/support/HttpsTestServer.h"
#include "utility/encrypt/NSStringEncrypto.h"

namespace {

constexpr const char* kLicencePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>软件许可协议</title></head><body>"
    "<h3>软件许可协议</h3>"
    "<p>欢迎使用本软件。安装或使用本软件即表示您同意本协议的全部条款。</p>"
    "<p>1. 权利声明：本软件的一切权利归其开发者所有。</p>"
    "<p>2. 许可范围：您可在贵公司管理的设备上安装和使用本软件。</p>"
    "<p>3. 使用须知：请勿修改、反向工程或转让本软件。</p>"
    "<p>4. 免责声明：在法律允许的范围内，本软件按现状提供。</p>"
    "<p>5. 法律适用：本协议适用中华人民共和国法律。</p>"
    "</body></html>";

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo directory and the attempts left per user; the server's threads share it.
class DemoDirectory {
public:
    explicit DemoDirectory(foundation::Value users) : users_(std::move(users)) {}

    test::ScriptedReply login(const test::RecordedRequest& request) {
        using foundation::Value;
        test::ScriptedReply reply;
        auto body = Value::fromJson(request.body);
        const std::string company = body ? (*body)["orgCode"].stringValue() : std::string();
        const std::string name = body ? (*body)["loginName"].stringValue() : std::string();
        const std::string password = body ? (*body)["loginPass"].stringValue() : std::string();
        const Value& user = users_[company][name];
        if (!user.isDictionary()) {
            reply.body = R"({"code":33,"msg":"unknown user"})";
            return reply;
        }
        std::lock_guard lock(mutex_);
        const std::string key = company + "/" + name;
        const std::int64_t allowed = user["attempts"].isNumber() ? user["attempts"].intValue() : 5;
        auto left = attemptsLeft_.try_emplace(key, allowed).first;
        if (password != user["password"].stringValue()) {
            if (left->second > 0) --left->second;
            reply.body = Value(Value::Dictionary{{"code", Value(31)},
                                                 {"msg", Value("wrong password")},
                                                 {"count", Value(std::to_string(left->second))}})
                             .toJson()
                             .value_or("{}");
            return reply;
        }
        left->second = allowed;
        reply.body = Value(Value::Dictionary{
                               {"code", Value(10)},
                               {"msg", Value("ok")},
                               {"token", Value("demo-session-" + std::to_string(++sessions_))},
                               {"userID", user["userID"]},
                               {"userName", Value(name)},
                               {"userRealName", user["userRealName"]},
                               {"secParam", Value(Value::Dictionary{{"appLock", Value("300")}})},
                           })
                         .toJson()
                         .value_or("{}");
        return reply;
    }

private:
    foundation::Value users_;
    std::mutex mutex_;
    std::map<std::string, std::int64_t> attemptsLeft_;  // guarded by mutex_
    std::atomic<int> sessions_{0};
};

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path replies, directory, home, bundle, ready;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--replies") replies = argv[i + 1];
        else if (flag == "--directory") directory = argv[i + 1];
        else if (flag == "--home") home = argv[i + 1];
        else if (flag == "--bundle") bundle = argv[i + 1];
        else if (flag == "--ready") ready = argv[i + 1];
    }
    if (replies.empty() || directory.empty() || home.empty() || bundle.empty()) {
        std::cerr << "usage: lumenhall-demo-server --replies <file> --directory <file> --home <device folder>"
                     " --bundle <resources> [--ready <file>]\n";
        return 2;
    }
    auto table = foundation::Value::fromJson(readFile(replies));
    if (!table || !table->isDictionary()) {
        std::cerr << "the replies file " << replies << " is no JSON object\n";
        return 2;
    }

    auto users = foundation::Value::fromJson(readFile(directory));
    if (!users || !users->isDictionary()) {
        std::cerr << "the directory file " << directory << " is no JSON object\n";
        return 2;
    }
    auto demoDirectory = std::make_shared<DemoDirectory>(std::move(*users));

    test::HttpsTestServer server;
    test::ScriptedReply licence;
    licence.body = kLicencePage;
    licence.contentType = "text/html; charset=utf-8";
    server.on("GET", "/", licence);
    server.on("POST", "/tavrix/ryn/base/rest/login",
              [demoDirectory](const test::RecordedRequest& request) { return demoDirectory->login(request); });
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
    // The login QR code of the demo company, for the program's scan screen.
    const auto qrText = NSStringEncrypto::AES128Encrypt("serverAPI=" + server.baseUrl() + "&companyCode=ryn_dorlo");
    if (!qrText || !sys::QrImage::writePng(*qrText, home / "demo-login-qr.png")) {
        std::cerr << "cannot write the login QR code into " << home << "\n";
        return 1;
    }

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::cout << "demo server at " << server.baseUrl() << std::endl;
    if (!ready.empty()) std::ofstream(ready) << server.baseUrl() << "\n";
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& request : server.requests()) std::cout << "served " << request.method << " " << request.path << "\n";
    server.stop();
    return 0;
}
