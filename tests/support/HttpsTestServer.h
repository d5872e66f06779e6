#pragma once

// A stand-in for the servers on loopback over HTTPS. At start it generates a
// CA and a server certificate for 127.0.0.1 and localhost (or, on request, an
// untrusted self-signed one, or one for another host name), listens on a free
// port, answers each method+path with the reply a test scripted, and records
// every request. Scripting and recording are thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace httplib {
class SSLServer;
struct Request;
}  // namespace httplib

namespace test {

struct RecordedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;        // empty when the server discards bodies
    std::uint64_t bytes = 0;    // the content's size, also when discarded
};

struct RecordedRequest {
    std::string method;
    std::string path;    // without the query, percent-decoded
    std::string target;  // as sent: path and raw query
    std::multimap<std::string, std::string> query;  // decoded fields
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                  // raw body (also for multipart); empty when discarded
    std::uint64_t bodyBytes = 0;       // the body's size (multipart: of its parts' contents when discarded)
    std::vector<RecordedPart> parts;   // multipart/form-data parts
    int remotePort = 0;                // the client's port: one per connection
    bool tlsResumed = false;           // the connection resumed an earlier TLS session

    // First header of that name (without case); nullopt when absent.
    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> queryValue(const std::string& name) const;
    const RecordedPart* part(const std::string& name) const;
};

struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Waits this long before answering (cut short when the server stops).
    std::chrono::milliseconds delay{0};
    // Sends the status line and headers promising the body, then drops the
    // connection without the body.
    bool closeConnection = false;
};

class HttpsTestServer {
public:
    enum class Certificate {
        Trusted,     // signed by the generated CA, for 127.0.0.1 and localhost
        SelfSigned,  // self-signed for 127.0.0.1 and localhost: trusted by nobody
        WrongHost,   // signed by the generated CA, but for "wrong.invalid" only
        AddressOnly, // signed by the generated CA, for 127.0.0.1 only (not localhost)
    };
    struct Options {
        Certificate certificate = Certificate::Trusted;
        int port = 0;            // 0: any free port
        bool keepAlive = false;  // keep a connection open for further requests
        // POST bodies are read and counted as they arrive but not kept
        // (benchmarks of large uploads): `body` and the parts' `content` stay empty.
        bool discardBodies = false;
    };
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit HttpsTestServer(Certificate certificate = Certificate::Trusted);
    explicit HttpsTestServer(const Options& options);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // "https://127.0.0.1:<port>"
    std::string baseUrl() const;
    int port() const { return port_; }
    // The generated CA (PEM file, and the same certificate as DER bytes).
    const std::filesystem::path& caCertPath() const { return caCertPath_; }
    const std::string& caCertDer() const { return caCertDer_; }

    // Scripts the reply to `method` (e.g. "GET") on `path` (no query). A later
    // script replaces an earlier one. Unscripted requests get 404.
    void on(const std::string& method, const std::string& path, ScriptedReply reply);
    void on(const std::string& method, const std::string& path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Waits until at least `count` requests have arrived (replies may still be pending).
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until at least `count` requests to `path` (no query) have arrived.
    bool waitForRequests(const std::string& path, std::size_t count = 1,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // Stops listening and wakes delayed replies; the destructor calls it.
    void stop();

private:
    void handle(const httplib::Request& request, void* response, const RecordedRequest* streamed = nullptr);

    TempDir dir_;
    std::filesystem::path caCertPath_;
    std::string caCertDer_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;  // guarded by mutex_
    std::vector<RecordedRequest> recorded_;                          // guarded by mutex_
    bool stopping_ = false;                                          // guarded by mutex_
};

}  // namespace test
