/*
 * Exercises net::HttpClient against local HTTPS test servers: query, header, JSON and multipart
 * requests, redirects, trust and pinning, reuse of connections and TLS sessions, the reply size
 * limit, downloads and streaming, transport failures, retry rules on dropped connections, refusal
 * while offline, cancellation and keeping secrets out of the log. The fixture creates a fresh
 * server and client for each test and destroys the client first. Its wait() starts a transfer,
 * runs the main loop until the completion has run, and then checks that it ran exactly once, on
 * the main thread. DroppingServer, a raw-socket HTTP server, plays a peer that drops the second
 * request. URL encoding, suggested file names and Reachability are tested at the end.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlEncoding.h"
#include "platform/system/Xlog.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using net::Error;
using net::Request;
using net::Response;
using test::HttpsTestServer;
using test::ScriptedReply;

namespace {

// Reads the whole file as bytes. A file that cannot be opened yields an empty string rather than
// an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Deterministic binary content that includes zero bytes. Because of the i / 251 term the sequence
// does not repeat every 256 bytes, so a shifted or duplicated chunk shows up as a mismatch. For
// example, i = 1 gives 7, and i = 251 gives (1757 + 1) & 0xFF = 222.
std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The file and any temporary of it (same name with a suffix) in its folder.
std::vector<std::string> filesNamedLike(const fs::path& target) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target.parent_path())) {
        auto name = entry.path().filename().string();
        // This is a prefix match, so for target "checkFile" it collects "checkFile" itself and any
        // name that starts with it, such as a temporary kept next to it.
        if (name.starts_with(target.filename().string())) names.push_back(name);
    }
    return names;
}

// A scripted server reply with the given body and status, 200 by default.
ScriptedReply reply(std::string body, int status = 200) {
    ScriptedReply r;
    r.body = std::move(body);
    r.status = status;
    return r;
}

// A 200 reply that the server sends only after `delay`. It keeps transfers in flight long enough
// to overlap, time out or be cancelled.
ScriptedReply delayed(std::string body, std::chrono::milliseconds delay) {
    ScriptedReply r = reply(std::move(body));
    r.delay = delay;
    return r;
}

class HttpClientTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, so its state exists before the server and the client
        // are made.
        LumenhallTest::SetUp();
        server_ = std::make_unique<HttpsTestServer>();
        client_ = std::make_unique<net::HttpClient>();
    }
    void TearDown() override {
        client_.reset();  // closes its connections before the server goes
        server_.reset();
        LumenhallTest::TearDown();
    }

    // The system store does not trust the test server's CA (see CertificateChecks), so most
    // requests pin the server's CA file in order to pass verification.
    Request pinned(Request request) {
        request.trust.pinnedCaPath = server_->caCertPath();
        return request;
    }
    std::string url(const std::string& path) const { return server_->baseUrl() + path; }

    // Sends and runs the main loop until the completion ran; checks it ran once, on the main thread.
    Response sendAndWait(Request request) { return wait([&](auto done) { return client_->send(std::move(request), done); }); }
    // The request is captured by reference and moved inside the lambda. This works because wait()
    // calls `start` at once, before returning.
    Response downloadAndWait(Request request, const fs::path& destination) {
        return wait([&](auto done) { return client_->download(std::move(request), destination, done); });
    }
    // `start` receives the completion and begins the transfer. The completion records into locals
    // that wait() keeps alive while it runs the main loop.
    template <class Start>
    Response wait(Start start) {
        int calls = 0;
        bool onMain = false;
        Response result;
        start([&](Response response) {
            ++calls;
            onMain = dispatch::isMainThread();
            result = std::move(response);
        });
        // Generous: a loaded machine can take long for the large replies; done ends it early.
        EXPECT_TRUE(runUntil([&] { return calls > 0; }, std::chrono::seconds(60))) << "no completion";
        // Running whatever is still queued after the first call lets a second, unwanted call of
        // the completion take place and be counted below.
        dispatch::mainloop::drain();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        return result;
    }

    std::unique_ptr<HttpsTestServer> server_;
    std::unique_ptr<net::HttpClient> client_;
};

TEST_F(HttpClientTest, GetCarriesQueryAndHeaders) {
    ScriptedReply listReply = reply(R"({"code":0})");
    listReply.headers = {{"X-Reply", "yes"}};
    server_->on("GET", "/api/list", listReply);
    // The query values carry space, &, =, + and non-ASCII JSON. The server must decode each one
    // back to the exact original, so each component has to be encoded on its own.
    Request request = pinned(Request::get(url("/api/list"), {{"userId", "7"}, {"name", "a b&c=d+e"}, {"json", R"({"k":"汉"})"}}));
    request.setHeader("Authorization", "sealed-value");
    request.setHeader("RYN", "ryn-value");
    request.setHeader("version", "v2.0.8");
    request.setHeader("connectToken", "device-erase-token");
    request.setHeader("version", "v2.0.9");  // replaces, never doubles

    Response response = sendAndWait(request);
    ASSERT_TRUE(response.ok()) << response.errorMessage;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"code":0})");
    // Reply header lookup ignores case: "x-reply" finds the "X-Reply" the server sent.
    EXPECT_EQ(response.header("x-reply"), "yes");
    EXPECT_EQ(response.header("Content-Type"), "application/json");

    auto seen = server_->requests("/api/list");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].queryValue("userId"), "7");
    EXPECT_EQ(seen[0].queryValue("name"), "a b&c=d+e");
    EXPECT_EQ(seen[0].queryValue("json"), R"({"k":"汉"})");
    EXPECT_EQ(seen[0].header("Authorization"), "sealed-value");
    EXPECT_EQ(seen[0].header("RYN"), "ryn-value");
    EXPECT_EQ(seen[0].header("version"), "v2.0.9");
    EXPECT_EQ(seen[0].header("connectToken"), "device-erase-token");
    // The request must go out without an Expect header.
    EXPECT_FALSE(seen[0].header("Expect"));
}

TEST_F(HttpClientTest, JsonPostSendsBodyAndAnyStatusIsAReply) {
    server_->on("POST", "/api/login", reply(R"({"code":30})", 500));
    Response response = sendAndWait(pinned(Request::postJson(url("/api/login"), R"({"user":"张三","n":1})")));
    // ok() means the transfer itself succeeded. A 500 is still a reply, and only isSuccessStatus()
    // tells it apart from a 2xx.
    EXPECT_TRUE(response.ok());
    EXPECT_EQ(response.status, 500);
    EXPECT_FALSE(response.isSuccessStatus());
    EXPECT_EQ(response.body, R"({"code":30})");

    // An empty JSON body still goes out as a POST with its type.
    Response empty = sendAndWait(pinned(Request::postJson(url("/api/login"), "{}")));
    EXPECT_EQ(empty.status, 500);

    auto seen = server_->requests("/api/login");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].body, R"({"user":"张三","n":1})");
    EXPECT_EQ(seen[1].body, "{}");
}

TEST_F(HttpClientTest, MultipartSendsPartsFromBytesAndFromPath) {
    server_->on("POST", "/upload", reply("{}"));
    test::TempDir files;
    const std::string zipBytes = patternBytes(70000);
    std::ofstream(files.path() / "report.bin", std::ios::binary) << zipBytes;
    // The length is given explicitly because the literal holds a NUL byte. Without it the string
    // would stop after the first 4 bytes instead of keeping all 7.
    const std::string photo("\x89PNG\0\r\n", 7);

    using net::MultipartPart;
    std::vector<MultipartPart> parts = {
        MultipartPart::field("file", ""),
        MultipartPart::fileBytes("photo", "me.png", "image/png", photo),
        MultipartPart::filePath("log", files.path() / "report.bin", "log.zip", "application/zip"),
        MultipartPart::filePath("raw", files.path() / "report.bin"),
    };
    Response response = sendAndWait(pinned(Request::postMultipart(url("/upload"), parts)));
    ASSERT_TRUE(response.ok()) << response.errorMessage;

    auto seen = server_->requests("/upload");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].header("Content-Type")->starts_with("multipart/form-data; boundary="));
    ASSERT_EQ(seen[0].parts.size(), 4u);
    const auto* file = seen[0].part("file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename, "");
    EXPECT_EQ(file->content, "");
    const auto* png = seen[0].part("photo");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->filename, "me.png");
    EXPECT_EQ(png->contentType, "image/png");
    EXPECT_EQ(png->content, photo);
    const auto* log = seen[0].part("log");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->filename, "log.zip");
    EXPECT_EQ(log->contentType, "application/zip");
    EXPECT_EQ(log->content, zipBytes);
    const auto* raw = seen[0].part("raw");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->filename, "report.bin");
    EXPECT_EQ(raw->contentType, "application/octet-stream");

    // A file part whose file is missing fails the request before anything is sent.
    Response missing = sendAndWait(pinned(Request::postMultipart(
        url("/upload"), {MultipartPart::filePath("log", files.path() / "gone.zip", "x.zip")})));
    EXPECT_EQ(missing.error, Error::Other);
    EXPECT_EQ(server_->requests("/upload").size(), 1u);
}

// A redirect that keeps the method sends the body again, to the new address.
TEST_F(HttpClientTest, RedirectKeepingThePostSendsItsBodyToTheNewAddress) {
    // Each status gets its own old and new path, so the requests recorded for one status never mix
    // with the other's.
    for (int status : {307, 308}) {
        ScriptedReply moved = reply("", status);
        moved.headers = {{"Location", "/new/" + std::to_string(status)}};
        server_->on("POST", "/old/" + std::to_string(status), moved);
        server_->on("POST", "/new/" + std::to_string(status), reply("{}"));
    }
    // The file the multipart request reads. On a redirect it has to be read again for the second
    // send.
    std::ofstream(root() / "report.bin", std::ios::binary) << "log";
    for (const char* status : {"307", "308"}) {
        SCOPED_TRACE(status);
        const std::string address = url(std::string("/old/") + status);
        // A JSON POST and a multipart POST to the same old address. Both must arrive at the new
        // address with their bodies intact.
        for (const Request& request :
             {pinned(Request::postJson(address, R"({"n":1})")),
              pinned(Request::postMultipart(address, {net::MultipartPart::field("n", "1"),
                                                      net::MultipartPart::filePath("log", root() / "report.bin")}))}) {
            const Response response = sendAndWait(request);
            EXPECT_EQ(response.status, 200) << response.errorMessage;
        }
        auto seen = server_->requests(std::string("/new/") + status);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].body, R"({"n":1})");
        ASSERT_EQ(seen[1].parts.size(), 2u);
        EXPECT_EQ(seen[1].part("n")->content, "1");
        EXPECT_EQ(seen[1].part("log")->content, "log");
    }
}

// One transfer after another on the same client: each is sent with its own
// method, headers and body only, nothing of the one before.
TEST_F(HttpClientTest, EachTransferCarriesNothingOfTheOneBefore) {
    for (const char* method : {"GET", "POST"}) server_->on(method, "/api/item", reply("{}"));
    Request multipart = pinned(Request::postMultipart(url("/api/item"), {net::MultipartPart::field("name", "first")}));
    multipart.setHeader("X-First", "1");
    Request json = pinned(Request::postJson(url("/api/item"), R"({"n":3})"));
    json.setHeader("X-Third", "3");
    // The order multipart, GET, JSON, GET puts each GET right after a POST on the same client, so
    // any body or header left over from the POST would show on it.
    for (const Request& request : {multipart, pinned(Request::get(url("/api/item"))), json,
                                   pinned(Request::get(url("/api/item")))}) {
        Response response = sendAndWait(request);
        EXPECT_TRUE(response.ok()) << response.errorMessage;
    }

    auto seen = server_->requests("/api/item");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "POST");
    ASSERT_EQ(seen[0].parts.size(), 1u);
    EXPECT_EQ(seen[0].header("X-First"), "1");
    // Indices 1 and 3 are the two GETs. They must have no body, no Content-Type and neither POST's
    // extra header.
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].method, "GET");
        EXPECT_TRUE(seen[i].body.empty());
        EXPECT_FALSE(seen[i].header("Content-Type"));
        EXPECT_FALSE(seen[i].header("X-First"));
        EXPECT_FALSE(seen[i].header("X-Third"));
    }
    EXPECT_EQ(seen[2].method, "POST");
    EXPECT_EQ(seen[2].body, R"({"n":3})");
    EXPECT_EQ(seen[2].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[2].header("X-Third"), "3");
    EXPECT_FALSE(seen[2].header("X-First"));
    EXPECT_TRUE(seen[2].parts.empty());
}

TEST_F(HttpClientTest, RefusesMalformedRequestsBeforeSending) {
    Request headerBreak = pinned(Request::get(url("/x")));
    // Appended to `headers` directly instead of through setHeader, so that a CR LF inside a value
    // reaches the client's checks.
    headerBreak.headers.emplace_back("Authorization", "a\r\nX-Injected: 1");
    // A header carrying a line break, a non-HTTP scheme and text that is no URL must each fail
    // with Error::Other before any connection is made.
    const Request cases[] = {headerBreak, pinned(Request::get("ftp://127.0.0.1/x")), pinned(Request::get("not a url"))};
    for (const auto& request : cases) {
        Response response = sendAndWait(request);
        EXPECT_EQ(response.error, Error::Other) << request.url;
        EXPECT_FALSE(response.errorMessage.empty());
    }
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(HttpClientTest, ManyRequestsInFlightEachGetsItsOwnReply) {
    // Echoes the request's id after 50 ms, so all 30 requests are in flight together.
    server_->on("GET", "/echo", [](const test::RecordedRequest& request) {
        return delayed(request.queryValue("id").value_or("?"), std::chrono::milliseconds(50));
    });
    constexpr int kCount = 30;
    // Keyed by request index, so each reply can be matched against the id that was sent.
    std::map<int, Response> replies;
    for (int i = 0; i < kCount; ++i) {
        client_->send(pinned(Request::get(url("/echo"), {{"id", std::to_string(i)}})),
                      [&replies, i](Response response) { replies.emplace(i, std::move(response)); });
    }
    ASSERT_TRUE(runUntil([&] { return replies.size() == kCount; }));
    for (const auto& [i, response] : replies) {
        EXPECT_TRUE(response.ok()) << response.errorMessage;
        // Each body must equal its own index, which shows that no reply went to another request's
        // completion.
        EXPECT_EQ(response.body, std::to_string(i));
    }
    EXPECT_EQ(server_->requests("/echo").size(), static_cast<std::size_t>(kCount));
}

// Waits (with a generous bound) until `count` replies are held. A held reply
// wakes nobody, so this looks again every few milliseconds.
bool heldReach(std::size_t count) {
    // Polls every 5 ms for up to 60 seconds and returns false if the count is never reached.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (net::HttpClient::heldReplies() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Replies held over a launch wait, however long the main loop runs, and then
// come in the order they arrived, after what was posted meanwhile.
TEST_F(HttpClientTest, HeldRepliesWaitForTheReleaseAndKeepTheirOrder) {
    server_->on("GET", "/first", reply("first"));
    server_->on("GET", "/second", reply("second"));
    std::vector<std::string> seen;
    // Holding is static on HttpClient, not per client: finished replies are queued until
    // releaseReplies().
    net::HttpClient::holdReplies();
    client_->send(pinned(Request::get(url("/first"))), [&](Response r) { seen.push_back(r.body); });
    // The second request is sent only after the first reply is held, so the arrival order is fixed
    // as first, then second.
    ASSERT_TRUE(heldReach(1));
    client_->send(pinned(Request::get(url("/second"))), [&](Response r) { seen.push_back(r.body); });
    ASSERT_TRUE(heldReach(2));
    // Running the main loop delivers nothing while replies are held.
    dispatch::mainloop::drain();
    EXPECT_TRUE(seen.empty());
    // Posted before the release, so it has to run before both held replies.
    dispatch::mainloop::post([&] { seen.push_back("posted before the release"); });

    net::HttpClient::releaseReplies();
    // Right after the release the held count is back to zero, before the main loop runs.
    EXPECT_EQ(net::HttpClient::heldReplies(), 0u);
    dispatch::mainloop::drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"posted before the release", "first", "second"}));

    // Released, a reply comes as ever.
    EXPECT_EQ(sendAndWait(pinned(Request::get(url("/first")))).body, "first");
}

TEST_F(HttpClientTest, CertificateChecks) {
    HttpsTestServer selfSigned(HttpsTestServer::Certificate::SelfSigned);
    HttpsTestServer wrongHost(HttpsTestServer::Certificate::WrongHost);
    for (auto* server : {server_.get(), &selfSigned, &wrongHost}) server->on("GET", "/ping", reply("pong"));

    // Builds a Trust from default values, changed by the given lambda. Each case states its trust
    // settings inline this way.
    auto trust = [](auto change) {
        net::Trust t;
        change(t);
        return t;
    };
    const auto noChange = [](net::Trust&) {};
    const struct Case {
        const char* name;
        HttpsTestServer* server;
        net::Trust trust;
        Error expected;
    } cases[] = {
        {"system store does not know the test CA", server_.get(), trust(noChange), Error::Tls},
        {"pinned CA file", server_.get(), trust([&](auto& t) { t.pinnedCaPath = server_->caCertPath(); }), Error::None},
        {"pinned CA as DER bytes", server_.get(), trust([&](auto& t) { t.pinnedCertificates = {server_->caCertDer()}; }), Error::None},
        {"pin does not cover a self-signed certificate", &selfSigned, trust([&](auto& t) { t.pinnedCaPath = server_->caCertPath(); }), Error::Tls},
        {"pin of another CA", server_.get(), trust([&](auto& t) { t.pinnedCaPath = selfSigned.caCertPath(); }), Error::Tls},
        {"host name not in the certificate", &wrongHost, trust([&](auto& t) { t.pinnedCaPath = wrongHost.caCertPath(); }), Error::Tls},
        {"unusable pin", server_.get(), trust([](auto& t) { t.pinnedCertificates = {"garbage"}; }), Error::Other},
        {"checks off without the test flag are refused", &selfSigned,
         trust([](auto& t) { t.verifyPeer = t.verifyHost = false; }), Error::Other},
        {"checks off with the test flag", &selfSigned,
         trust([](auto& t) { t.verifyPeer = t.verifyHost = false; t.allowInsecureForTests = true; }), Error::None},
    };
    for (const auto& c : cases) {
        Request request = Request::get(c.server->baseUrl() + "/ping");
        request.trust = c.trust;
        Response response = sendAndWait(request);
        EXPECT_EQ(response.error, c.expected) << c.name << ": " << response.errorMessage;
        if (c.expected == Error::None) {
            EXPECT_EQ(response.body, "pong") << c.name;
        }
    }
    // Of all the cases against the self-signed server, only the one with checks turned off for
    // tests reached it.
    EXPECT_EQ(selfSigned.requests().size(), 1u);  // only the insecure test request got through
    EXPECT_TRUE(wrongHost.requests().empty());

    // The system store is what unpinned requests trust; a pin replaces it.
    client_->setSystemCaFile(server_->caCertPath());
    EXPECT_TRUE(sendAndWait(Request::get(url("/ping"))).ok());
    Request otherPin = Request::get(url("/ping"));
    otherPin.trust.pinnedCaPath = selfSigned.caCertPath();
    EXPECT_EQ(sendAndWait(otherPin).error, Error::Tls);
}

// A request's reply, and which connection of the server carried it.
struct Carried {
    Response response;
    int remotePort = 0;
    bool tlsResumed = false;
};

TEST_F(HttpClientTest, ReusesConnectionsAndTlsSessionsToTheSameHost) {
    HttpsTestServer keepAlive(HttpsTestServer::Options{.keepAlive = true});
    for (auto* server : {server_.get(), &keepAlive}) server->on("GET", "/ping", reply("pong"));
    // Sends one pinned GET and takes the port and resumption flag from the server's latest
    // recorded request. If nothing was recorded, they stay 0 and false.
    auto carried = [&](HttpsTestServer& server) {
        Request request = Request::get(server.baseUrl() + "/ping");
        request.trust.pinnedCaPath = server.caCertPath();
        Carried out{sendAndWait(request)};
        EXPECT_EQ(out.response.body, "pong") << out.response.errorMessage;
        auto seen = server.requests();
        if (!seen.empty()) out = {out.response, seen.back().remotePort, seen.back().tlsResumed};
        return out;
    };

    // A server that keeps connections open serves every request on the first one.
    const Carried first = carried(keepAlive);
    EXPECT_FALSE(first.tlsResumed);
    // The keep-alive server must see all three follow-up requests on the first request's port.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(carried(keepAlive).remotePort, first.remotePort) << "request " << i;

    // A server that closes each connection gets new ones, each resuming the session.
    std::set<int> ports{carried(*server_).remotePort};
    for (int i = 0; i < 3; ++i) {
        const Carried next = carried(*server_);
        EXPECT_TRUE(next.tlsResumed) << "request " << i;
        ports.insert(next.remotePort);
    }
    EXPECT_EQ(ports.size(), 4u);
}

// Other trust rules than those a connection or session was verified under
// never reuse it: the server's certificate is checked again, on a server that
// keeps connections open and on one that closes them.
TEST_F(HttpClientTest, OtherTrustNeverRidesAnEarlierConnectionOrSession) {
    // Only its CA file is used, as a trust that does not cover `server`.
    HttpsTestServer otherCa;  // its CA did not sign the servers below
    for (bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive ? "kept-alive connections" : "one request per connection");
        // A fresh client for each pass, so nothing is reused between the keep-alive pass and the
        // closing pass.
        auto client = std::make_unique<net::HttpClient>();
        HttpsTestServer server(HttpsTestServer::Options{.keepAlive = keepAlive});
        server.on("GET", "/ping", reply("pong"));
        auto send = [&](auto setTrust) {
            Request request = Request::get(server.baseUrl() + "/ping");
            setTrust(request.trust);
            return wait([&](auto done) { return client->send(std::move(request), done); });
        };
        const auto pinServerCa = [&](net::Trust& t) { t.pinnedCaPath = server.caCertPath(); };
        const auto pinServerCaDer = [&](net::Trust& t) { t.pinnedCertificates = {server.caCertDer()}; };
        const auto pinOtherCa = [&](net::Trust& t) { t.pinnedCaPath = otherCa.caCertPath(); };
        const auto pinOtherCaDer = [&](net::Trust& t) { t.pinnedCertificates = {otherCa.caCertDer()}; };
        const auto systemStore = [](net::Trust&) {};

        // The first request leaves a verified connection or session behind. The next three use
        // other trust and must still fail with Tls, so none of them may reuse it.
        ASSERT_TRUE(send(pinServerCa).ok());
        EXPECT_EQ(send(pinOtherCa).error, Error::Tls);
        EXPECT_EQ(send(pinOtherCaDer).error, Error::Tls);
        EXPECT_EQ(send(systemStore).error, Error::Tls);  // the system store does not know the test CA
        EXPECT_TRUE(send(pinServerCaDer).ok());

        // The trusted CA file changes under requests that pin nothing.
        client->setSystemCaFile(server.caCertPath());
        EXPECT_TRUE(send(systemStore).ok());
        client->setSystemCaFile(otherCa.caCertPath());
        EXPECT_EQ(send(systemStore).error, Error::Tls);
        // Only three requests reached the server: the two pinned to its CA and the unpinned one
        // sent while the store held its CA.
        EXPECT_EQ(server.requests().size(), 3u);
        client.reset();  // its connections close before the server stops
    }
}

TEST_F(HttpClientTest, ServerWithANewCertificateIsVerifiedAgain) {
    auto first = std::make_unique<HttpsTestServer>(HttpsTestServer::Options{.keepAlive = true});
    first->on("GET", "/ping", reply("first"));
    // Remembered so that the second server can be bound to the same address.
    const int port = first->port();
    Request trustFirst = Request::get(first->baseUrl() + "/ping");
    trustFirst.trust.pinnedCertificates = {first->caCertDer()};  // outlives the server's files
    ASSERT_EQ(sendAndWait(trustFirst).body, "first");

    // Same address, a new certificate from a CA the request does not trust.
    first.reset();
    HttpsTestServer second(HttpsTestServer::Options{.port = port, .keepAlive = true});
    second.on("GET", "/ping", reply("second"));
    ASSERT_EQ(second.port(), port);
    // Same host and port as before, but the pinned DER covers only the first server's CA. The
    // request must be refused with Tls before reaching the server, whatever is cached from before.
    Response refused = sendAndWait(trustFirst);
    EXPECT_EQ(refused.error, Error::Tls) << refused.errorMessage;
    EXPECT_TRUE(second.requests().empty());

    Request trustSecond = trustFirst;
    trustSecond.trust.pinnedCertificates = {second.caCertDer()};
    EXPECT_EQ(sendAndWait(trustSecond).body, "second");
    ASSERT_EQ(second.requests().size(), 1u);
    // The successful request used a full handshake; no session from the first server was resumed.
    EXPECT_FALSE(second.requests()[0].tlsResumed);
}

TEST_F(HttpClientTest, AnotherHostNeverRidesTheFirstHostsConnectionOrSession) {
    for (bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive ? "kept-alive connections" : "one request per connection");
        auto client = std::make_unique<net::HttpClient>();
        HttpsTestServer both(HttpsTestServer::Options{.keepAlive = keepAlive});
        HttpsTestServer addressOnly(
            HttpsTestServer::Options{.certificate = HttpsTestServer::Certificate::AddressOnly, .keepAlive = keepAlive});
        // Registers the route on each call (the same reply again) and sends to `host` on the
        // server's port, pinning that server's CA.
        auto send = [&](HttpsTestServer& server, const std::string& host) {
            server.on("GET", "/ping", reply("pong"));
            Request request = Request::get("https://" + host + ":" + std::to_string(server.port()) + "/ping");
            request.trust.pinnedCaPath = server.caCertPath();
            return wait([&](auto done) { return client->send(std::move(request), done); });
        };

        // A certificate for both names: the second name gets a connection and a handshake of its own.
        ASSERT_TRUE(send(both, "127.0.0.1").ok());
        ASSERT_TRUE(send(both, "localhost").ok());
        auto seen = both.requests();
        ASSERT_EQ(seen.size(), 2u);
        // "localhost" must use another client port and a full handshake, even though the
        // certificate also covers it.
        EXPECT_NE(seen[1].remotePort, seen[0].remotePort);
        EXPECT_FALSE(seen[1].tlsResumed);

        // A certificate for the address only: the name is refused after the address succeeded.
        ASSERT_TRUE(send(addressOnly, "127.0.0.1").ok());
        EXPECT_EQ(send(addressOnly, "localhost").error, Error::Tls);
        EXPECT_EQ(send(addressOnly, "localhost").error, Error::Tls);
        EXPECT_TRUE(send(addressOnly, "127.0.0.1").ok());
        EXPECT_EQ(addressOnly.requests().size(), 2u);
        client.reset();
    }
}

TEST_F(HttpClientTest, ReplyAboveTheSizeLimitFailsAndTheClientGoesOn) {
    // A 50 MiB body, above the 32 MB limit named in the expected message.
    server_->on("GET", "/huge", reply(std::string(50u * 1024 * 1024, 'x')));
    server_->on("GET", "/ping", reply("pong"));
    Response huge = sendAndWait(pinned(Request::get(url("/huge"))));
    EXPECT_EQ(huge.error, Error::Other);
    EXPECT_NE(huge.errorMessage.find("larger than 32 MB"), std::string::npos) << huge.errorMessage;
    EXPECT_TRUE(huge.body.empty());
    EXPECT_EQ(sendAndWait(pinned(Request::get(url("/ping")))).body, "pong");

    // Streamed and downloaded replies are not held in memory: no limit.
    const std::string big = patternBytes(40u * 1024 * 1024);
    server_->on("GET", "/big", reply(big));
    const fs::path target = root() / "big.bin";
    ASSERT_TRUE(downloadAndWait(pinned(Request::get(url("/big"))), target).ok());
    EXPECT_EQ(fs::file_size(target), big.size());
}

TEST_F(HttpClientTest, DownloadWritesFileWithProgressAndHonoursRange) {
    const std::string package = patternBytes(300000);
    server_->on("GET", "/skin.zip", reply(package));
    const fs::path caches = root() / "caches";
    fs::create_directories(caches);
    const fs::path target = caches / "checkFile";

    std::vector<net::Progress> progress;
    Request request = pinned(Request::get(url("/skin.zip"), {{"fId", "9"}}));
    // With an open-ended range from 0 the server answers 206 with the whole package, as checked
    // below.
    request.setHeader("Range", "bytes=0-");
    request.onProgress = [&](net::Progress p) { progress.push_back(p); };
    Response response = downloadAndWait(request, target);
    ASSERT_TRUE(response.ok()) << response.errorMessage;
    EXPECT_EQ(response.status, 206);
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(readFile(target), package);
    ASSERT_FALSE(progress.empty());
    // Each progress report must have received at least as many bytes as the one before, and the
    // last must report the full size, both received and expected.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].received, progress[i - 1].received);
    EXPECT_EQ(progress.back().received, static_cast<std::int64_t>(package.size()));
    EXPECT_EQ(progress.back().expected, static_cast<std::int64_t>(package.size()));
    EXPECT_EQ(server_->requests("/skin.zip")[0].header("Range"), "bytes=0-");

    Request tail = pinned(Request::get(url("/skin.zip")));
    // Asks for only the last 10 of 300000 bytes. The file afterwards must hold exactly those 10,
    // so a download replaces the target rather than appending to it.
    tail.setHeader("Range", "bytes=299990-");
    ASSERT_TRUE(downloadAndWait(tail, target).ok());
    EXPECT_EQ(readFile(target), package.substr(299990));

    // A failed download leaves the old file and no temporary behind.
    Response missing = downloadAndWait(pinned(Request::get(url("/nothing"))), target);
    EXPECT_EQ(missing.error, Error::HttpStatus);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(readFile(target), package.substr(299990));
    EXPECT_EQ(filesNamedLike(target), std::vector<std::string>{"checkFile"});
}

TEST_F(HttpClientTest, StreamsResponseThenBodyChunks) {
    const std::string package = patternBytes(150000);
    server_->on("GET", "/stream", reply(package));
    std::vector<std::string> events;
    std::string streamed;
    Request request = pinned(Request::get(url("/stream")));
    // onResponse receives the head before any body. Its Content-Length is recorded so it can be
    // checked as 150000.
    request.onResponse = [&](const Response& head) {
        events.push_back("response " + std::to_string(head.status) + " " + head.header("Content-Length").value_or("?"));
    };
    request.onData = [&](std::string_view chunk) {
        // Only the first chunk adds "data", so the event list stays two entries long however the
        // body is split.
        if (streamed.empty()) events.push_back("data");
        streamed.append(chunk);
    };
    Response response = sendAndWait(request);
    ASSERT_TRUE(response.ok());
    // When onData takes the body, none of it is kept in the Response.
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(streamed, package);
    EXPECT_EQ(events, (std::vector<std::string>{"response 200 150000", "data"}));
}

TEST_F(HttpClientTest, TransportFailures) {
    ScriptedReply drop = reply("never");
    // The server closes the connection without sending the scripted body.
    drop.closeConnection = true;
    server_->on("GET", "/drop", drop);
    server_->on("GET", "/slow", delayed("late", std::chrono::seconds(30)));

    Response dropped = sendAndWait(pinned(Request::get(url("/drop"))));
    EXPECT_EQ(dropped.error, Error::Other);
    EXPECT_FALSE(dropped.ok());

    const fs::path target = root() / "dropped.bin";
    EXPECT_EQ(downloadAndWait(pinned(Request::get(url("/drop"))), target).error, Error::Other);
    // A download that fails this way leaves neither the target nor a temporary.
    EXPECT_TRUE(filesNamedLike(target).empty());

    Request slow = pinned(Request::get(url("/slow")));
    // A 1 second limit against a 30 second delay must end in Timeout.
    slow.timeout = std::chrono::seconds(1);
    EXPECT_EQ(sendAndWait(slow).error, Error::Timeout);

    const std::string address = url("/gone");
    // The URL is built before the server stops, so the request goes to a port where nobody listens
    // any more.
    server_->stop();
    EXPECT_EQ(sendAndWait(pinned(Request::get(address))).error, Error::CannotConnect);
}

// A plain HTTP server on loopback that drops the second request it gets, as
// `drop` says, whatever connection it comes on. It answers the first request
// and keeps that connection open; later requests are answered, each closing
// its connection. Counts the requests it read in full.
class DroppingServer {
public:
    enum class Drop {
        ReadThenClose,       // reads the request, closes without a reply
        CloseBeforeReading,  // closes once the whole request arrived, unread (the client gets a reset)
        ResetMidReply,       // reads the request, sends part of a reply, resets the connection
    };

    explicit DroppingServer(Drop drop) : drop_(drop) {
        // addr is zeroed, so sin_port is 0 and bind lets the kernel pick a free port. getsockname
        // writes the chosen port back into addr. The && chain stops at the first failed step.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        const bool listening = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), length) == 0 &&
                               ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) == 0 &&
                               ::listen(listener_, 16) == 0;
        EXPECT_TRUE(listening) << "cannot listen on loopback";
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptConnections(); });
    }
    ~DroppingServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (auto& connection : connections_) connection.join();
        ::close(listener_);
    }
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requestsRead() const { return requestsRead_; }

private:
    void acceptConnections() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // accept fails once the destructor has shut the listener down, which ends this thread.
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            // A connection accepted while the server stops is closed at once instead of being
            // served.
            if (stopping_) {
                ::close(fd);
                return;
            }
            open_.insert(fd);
            // One thread per connection. The fd leaves open_ before it is closed, so the
            // destructor never shuts down a closed or reused descriptor.
            connections_.emplace_back([this, fd] {
                serve(fd);
                {
                    std::lock_guard lock(mutex_);
                    open_.erase(fd);
                }
                ::close(fd);  // with a request unread: a reset
            });
        }
    }

    void serve(int fd) {
        for (;;) {
            // The client sends a request only after the reply to the one before.
            const auto size = waitForRequest(fd);
            if (!size) return;
            // The count is shared across all connections, so "the second request" means the second
            // one this server received, on whichever connection.
            const int number = ++requestsArrived_;
            // Returning with the request unread means close() sends a reset instead of a normal
            // end.
            if (number == 2 && drop_ == Drop::CloseBeforeReading) return;
            std::string request(*size, '\0');
            // Reads exactly the bytes that waitForRequest counted, with MSG_WAITALL, so the next
            // request starts cleanly after them.
            if (::recv(fd, request.data(), request.size(), MSG_WAITALL) != static_cast<ssize_t>(request.size())) return;
            ++requestsRead_;
            if (number == 2 && drop_ == Drop::ReadThenClose) return;
            if (number == 2 && drop_ == Drop::ResetMidReply) {
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"code\"");
                // SO_LINGER with on = 1 and a zero timeout makes the close() in the connection
                // thread send a reset rather than a FIN, cutting the 100-byte reply after its
                // first few bytes.
                linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                return;
            }
            const std::string body = R"({"code":0})";
            // Only the first request keeps its connection. Later replies add "Connection: close"
            // and end the connection, which the client can see before it sends again.
            const bool keepOpen = number == 1;
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n" + (keepOpen ? "" : "Connection: close\r\n") +
                                 "\r\n" + body) ||
                !keepOpen) {
                return;
            }
        }
    }

    // Waits, reading nothing, until a whole request (head and Content-Length
    // body) has arrived; its size, or nothing when the connection ended first.
    static std::optional<std::size_t> waitForRequest(int fd) {
        std::string queued(65536, '\0');  // more than any request here
        for (;;) {
            // MSG_PEEK leaves the bytes queued, so serve can still close with them unread
            // (CloseBeforeReading) or read them all at once.
            const ssize_t got = ::recv(fd, queued.data(), queued.size(), MSG_PEEK);
            if (got <= 0) return std::nullopt;
            const std::string_view bytes(queued.data(), static_cast<std::size_t>(got));
            if (const std::size_t headEnd = bytes.find("\r\n\r\n"); headEnd != std::string_view::npos) {
                std::string head(bytes.substr(0, headEnd));
                for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::size_t length = 0;
                // Lowercased, with the leading CR LF, so only a header at the start of a line
                // matches. 17 is the length of "\r\ncontent-length:". For example,
                // "content-length: 27" gives 27, and the request is whole at headEnd + 4 + 27
                // bytes.
                if (auto at = head.find("\r\ncontent-length:"); at != std::string::npos) length = std::stoul(head.substr(at + 17));
                if (bytes.size() >= headEnd + 4 + length) return headEnd + 4 + length;
            }
            // Busy-waits until more bytes have arrived. Without a Content-Length the body length
            // is 0, so a complete head is enough.
            std::this_thread::yield();  // the rest is on its way
        }
    }
    static bool sendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
            // The loop covers partial sends.
            const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    const Drop drop_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> requestsArrived_{0};
    std::atomic<int> requestsRead_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // acceptor thread only, until it ends
    std::mutex mutex_;
    std::set<int> open_;     // guarded by mutex_
    bool stopping_ = false;  // guarded by mutex_
};

// The server drops a request on the connection kept open from the one before.
// A POST whose body may have reached the server is never sent again: it fails,
// for the caller to decide. A GET may go again on a fresh connection while no
// reply had begun. A POST without body bytes takes a new connection of its
// own, which is never retried.
TEST_F(HttpClientTest, ADroppedConnectionNeverSendsABodyAgain) {
    using Drop = DroppingServer::Drop;
    enum class Kind { JsonPost, MultipartPost, EmptyMultipartPost, Get };
    test::TempDir files;
    std::ofstream(files.path() / "photo.jpg", std::ios::binary) << patternBytes(3000);
    auto make = [&](Kind kind, std::string address) {
        switch (kind) {
            case Kind::JsonPost:
                return Request::postJson(std::move(address), R"({"oldPwd":"a","newPwd":"b"})");
            case Kind::MultipartPost:
                return Request::postMultipart(
                    std::move(address),
                    {net::MultipartPart::filePath("photo", files.path() / "photo.jpg", "me.jpg", "image/jpeg"),
                     net::MultipartPart::field("note", "x")});
            case Kind::EmptyMultipartPost:  // an upload without items: one empty field
                return Request::postMultipart(std::move(address), {net::MultipartPart::field("file", "")});
            case Kind::Get:
                break;
        }
        return Request::get(std::move(address));
    };
    // The wording expected when a POST whose body may have been delivered fails instead of being
    // sent again.
    constexpr const char* kNotSentAgain = "not sent again";
    const struct Case {
        const char* name;
        Drop drop;
        Kind kind;
        int read;           // requests the server read after the warm-up
        Error error;
        const char* says;   // part of the error message, or nullptr
    } cases[] = {
        {"read then close, JSON POST", Drop::ReadThenClose, Kind::JsonPost, 1, Error::Other, kNotSentAgain},
        {"read then close, multipart POST", Drop::ReadThenClose, Kind::MultipartPost, 1, Error::Other, kNotSentAgain},
        {"read then close, multipart POST of one empty field", Drop::ReadThenClose, Kind::EmptyMultipartPost, 1,
         Error::Other, nullptr},
        {"read then close, GET", Drop::ReadThenClose, Kind::Get, 2, Error::None, nullptr},
        {"close before reading, JSON POST", Drop::CloseBeforeReading, Kind::JsonPost, 0, Error::Other, kNotSentAgain},
        {"close before reading, multipart POST", Drop::CloseBeforeReading, Kind::MultipartPost, 0, Error::Other,
         kNotSentAgain},
        {"close before reading, GET", Drop::CloseBeforeReading, Kind::Get, 1, Error::None, nullptr},
        {"reset mid-reply, JSON POST", Drop::ResetMidReply, Kind::JsonPost, 1, Error::Other, nullptr},
        {"reset mid-reply, multipart POST", Drop::ResetMidReply, Kind::MultipartPost, 1, Error::Other, nullptr},
        {"reset mid-reply, GET", Drop::ResetMidReply, Kind::Get, 1, Error::Other, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DroppingServer server(c.drop);
        auto client = std::make_unique<net::HttpClient>();
        auto send = [&](Request request) { return wait([&](auto done) { return client->send(std::move(request), done); }); };
        // The warm-up is request 1 and its connection stays open, so the request under test is
        // number 2, the one the server drops.
        ASSERT_TRUE(send(Request::get(server.url("/warm-up"))).ok());
        const Response response = send(make(c.kind, server.url("/account/password")));
        // The warm-up is subtracted. A GET after ReadThenClose reads 2 because it was sent again
        // on a fresh connection, while a POST reads at most 1 because it was never sent again.
        EXPECT_EQ(server.requestsRead() - 1, c.read);
        // Compared by name, so that a mismatch prints readable error names.
        EXPECT_STREQ(net::errorName(response.error), net::errorName(c.error)) << response.errorMessage;
        if (c.error != Error::None) {
            EXPECT_FALSE(response.errorMessage.empty());
        }
        if (c.says) {
            EXPECT_NE(response.errorMessage.find(c.says), std::string::npos) << response.errorMessage;
        }
        client.reset();  // its connections close before the server stops
    }
}

// Without a network nothing leaves the device, whether or not anything
// monitors it; with the network back requests go out again.
TEST_F(HttpClientTest, NoNetworkFailsEveryRequestBeforeSending) {
    server_->on("GET", "/hello", reply("hello"));
    auto& reachability = net::Reachability::shared();
    // Marked offline without starting monitoring. Requests must still fail before any connection
    // is made.
    reachability.setNetworkStatus(net::ReachabilityStatus::NotReachable);
    const Response offline = sendAndWait(pinned(Request::get(url("/hello"))));
    EXPECT_EQ(offline.error, Error::NotConnected);
    // No reply began, so the status stays 0 and the download creates no file.
    EXPECT_EQ(offline.status, 0);
    const fs::path target = root() / "offline.bin";
    EXPECT_EQ(downloadAndWait(pinned(Request::get(url("/hello"))), target).error, Error::NotConnected);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(server_->requests().empty());

    // With the status back to reachable, requests reach the server again.
    reachability.setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    EXPECT_EQ(sendAndWait(pinned(Request::get(url("/hello")))).body, "hello");
    EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(HttpClientTest, CancelEndsTransferOnceWithCancelled) {
    server_->on("GET", "/slow", delayed("late", std::chrono::seconds(30)));
    const fs::path target = root() / "slow.bin";
    int calls = 0;
    std::vector<Response> results;
    auto record = [&](Response response) {
        ++calls;
        results.push_back(std::move(response));
    };
    net::Task sending = client_->send(pinned(Request::get(url("/slow"))), record);
    net::Task downloading = client_->download(pinned(Request::get(url("/slow"))), target, record);
    // Waits until the server has both requests, so cancel() stops transfers that are under way
    // rather than ones not yet started.
    ASSERT_TRUE(server_->waitForRequests(2));
    sending.cancel();
    downloading.cancel();
    sending.cancel();  // twice is harmless
    EXPECT_TRUE(sending.isCancelled());
    // After both completions, the main loop is drained so that a late second call would still be
    // counted.
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));
    dispatch::mainloop::drain();
    EXPECT_EQ(calls, 2);
    for (const auto& response : results) EXPECT_EQ(response.error, Error::Cancelled);
    // A cancelled download leaves neither the target nor a temporary behind.
    EXPECT_TRUE(filesNamedLike(target).empty());
}

TEST_F(HttpClientTest, ClientShutdownCancelsWhatIsInFlight) {
    server_->on("GET", "/slow", delayed("late", std::chrono::seconds(30)));
    std::optional<Response> result;
    client_->send(pinned(Request::get(url("/slow"))), [&](Response response) { result = std::move(response); });
    ASSERT_TRUE(server_->waitForRequests(1));
    // Destroying the client with a transfer in flight still calls its completion, with Cancelled.
    client_.reset();
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->error, Error::Cancelled);
}

TEST_F(HttpClientTest, SecretsNeverReachTheLog) {
    // The old level is saved so it can be restored. Verbose console logging makes the client log
    // as much as it can while stderr is captured.
    const int oldLevel = sys::xlog::level();
    sys::xlog::setLevel(sys::xlog::kVerbose);
    sys::xlog::setConsoleLogOpen(true);
    server_->on("POST", "/logout-path", reply("{}"));
    Request request = pinned(Request::postJson(url("/logout-path") + "?token=query-secret", R"({"password":"body-secret"})"));
    request.setHeader("Authorization", "auth-secret");
    request.setHeader("connectToken", "connect-secret");
    testing::internal::CaptureStderr();
    const bool ok = sendAndWait(request).ok();
    const std::string all = testing::internal::GetCapturedStderr();
    // Logging is restored as soon as the capture ends, before any checks run.
    sys::xlog::setConsoleLogOpen(false);
    sys::xlog::setLevel(oldLevel);

    EXPECT_TRUE(ok);
    // The path and the header name must appear, which shows the request was logged. The header
    // value, the query value and the body must not.
    EXPECT_NE(all.find("/logout-path"), std::string::npos) << "the request was not logged at all";
    EXPECT_NE(all.find("Authorization"), std::string::npos);
    for (const char* secret : {"auth-secret", "connect-secret", "body-secret", "query-secret"}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    }
}

TEST(UrlEncoding, EncodesQueriesAndComponents) {
    // Only the query is encoded: the scheme, host, port and path stay as they are, and a bare %
    // becomes %25.
    EXPECT_EQ(net::percentEncodeQuery(R"(https://h:9070/a/b?attrValArr={"k":"v w","n":1}&x=%)"),
              "https://h:9070/a/b?attrValArr=%7B%22k%22:%22v%20w%22,%22n%22:1%7D&x=%25");
    // A single component also encodes &, =, + and #, but leaves / and ?. The non-ASCII character
    // becomes its three UTF-8 bytes.
    EXPECT_EQ(net::percentEncodeQueryComponent("a b&c=d+e/?#汉"), "a%20b%26c%3Dd%2Be/?%23%E6%B1%89");
    // Lowercase escapes decode. Malformed ones such as %zz, %4 and a trailing % pass through
    // unchanged.
    EXPECT_EQ(net::percentDecode("a%20b%2fc%E6%B1%89%zz%4%"), "a b/c汉%zz%4%");
    EXPECT_EQ(net::percentDecode(net::percentEncodeQueryComponent("a b&c=d+e/?#汉")), "a b&c=d+e/?#汉");
    const struct {
        std::string url;
        net::QueryFields fields;
        std::string expected;
    } cases[] = {
        {"https://h/p", {}, "https://h/p"},
        {"https://h/p", {{"a", "1"}, {"b", "x y"}}, "https://h/p?a=1&b=x%20y"},
        {"https://h/p?z=0", {{"a", "1"}}, "https://h/p?z=0&a=1"},
        {"https://h/p#frag", {{"a", "1"}}, "https://h/p?a=1#frag"},
    };
    // Fields are appended with ? or, when a query exists, with &. They go before any fragment.
    for (const auto& c : cases) EXPECT_EQ(net::appendQuery(c.url, c.fields), c.expected) << c.url;
}

TEST(Response, SuggestedFilename) {
    const struct {
        std::string url;
        std::string disposition;
        std::string expected;
    } cases[] = {
        {"https://h/files/skin.zip?fId=3", "", "skin.zip"},
        {"https://h/download?fId=3", R"(attachment; filename="blue skin.zip")", "blue skin.zip"},
        {"https://h/download", "attachment; filename=../../etc/passwd", "passwd"},
        {"https://h/", "", "Unknown"},
        {"https://h", "", "Unknown"},
    };
    for (const auto& c : cases) {
        Response response;
        response.url = c.url;
        if (!c.disposition.empty()) response.headers.emplace_back("Content-Disposition", c.disposition);
        // The name comes from Content-Disposition if present, otherwise from the URL path without
        // its query. Directory parts are dropped (../../etc/passwd gives passwd), and a URL with
        // no name gives "Unknown".
        EXPECT_EQ(response.suggestedFilename(), c.expected) << c.url;
    }
}

class ReachabilityTest : public test::LumenhallTest {};

TEST_F(ReachabilityTest, ReportsChangesWhileMonitoring) {
    auto& reachability = net::Reachability::shared();
    using Status = net::ReachabilityStatus;
    // The status is Unknown until monitoring starts.
    EXPECT_EQ(reachability.status(), Status::Unknown);

    std::vector<int> handled;
    std::vector<std::int64_t> notified;
    // The observer is registered under this owner object.
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, net::Reachability::kDidChangeNotification, [&](const foundation::Notification& n) {
            EXPECT_TRUE(dispatch::isMainThread());
            notified.push_back(n.userInfo[net::Reachability::kStatusKey].intValue());
        });
    reachability.setStatusChangeHandler([&](Status s) { handled.push_back(static_cast<int>(s)); });

    // The status is set while monitoring is off, so neither the handler nor the notification is
    // called for it.
    reachability.setNetworkStatus(Status::ReachableViaWWAN);  // not monitoring yet: no report
    reachability.startMonitoring();
    EXPECT_EQ(reachability.status(), Status::ReachableViaWWAN);
    reachability.setNetworkStatus(Status::NotReachable);
    EXPECT_FALSE(reachability.isReachable());
    reachability.setNetworkStatus(Status::NotReachable);  // no change, no report
    reachability.setNetworkStatus(Status::ReachableViaWiFi);
    dispatch::mainloop::drain();
    // The values are the enum cast to int for WWAN, NotReachable and WiFi. The repeated
    // NotReachable added nothing. The notification carries the same values under kStatusKey.
    EXPECT_EQ(handled, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(notified, (std::vector<std::int64_t>{1, 0, 2}));

    reachability.setNetworkStatus(Status::NotReachable);
    reachability.stopMonitoring();  // the queued report is dropped too
    reachability.setNetworkStatus(Status::ReachableViaWiFi);
    dispatch::mainloop::drain();
    EXPECT_EQ(handled.size(), 3u);
    // After stopMonitoring, later status changes are not reported and the status reads Unknown
    // again.
    EXPECT_EQ(reachability.status(), Status::Unknown);
}

}  // namespace
