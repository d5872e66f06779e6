// 1,000 small JSON POSTs to the loopback HTTPS server, one after another:
// through QZRequest (signed headers, routing, callbacks on the main loop)
// against the same requests sent with plain libcurl. The test server takes one
// request per connection, so every request opens a TLS connection; the shared
// HTTP client resumes its TLS session there, as one reused libcurl handle does.
// The goal is 1.2x the reused handle.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TempDir.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/network/QZRequest.h"

namespace {

constexpr int kRequests = 1000;
constexpr const char* kPath = "/tavrix/ryn/app/rest/list";

struct World {
    test::TempDir root{"request-bench"};
    std::unique_ptr<test::HttpsTestServer> server;

    World() {
        foundation::sandbox::setRoot(root.path());
        foundation::bundle::setMainBundlePath(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
        foundation::SharedInstances::resetAll();
        server = std::make_unique<test::HttpsTestServer>();
        test::ScriptedReply reply;
        reply.body = R"({"code":0,"data":{"total":0}})";
        server->on("POST", kPath, reply);
        net::HttpClient::shared().setSystemCaFile(server->caCertPath());
        QZLocalPersistenceUtil::setObject(foundation::Value(server->baseUrl()), QZSettingsKey::IPTextField);
        QZLocalPersistenceUtil::sharedInstance().setClientUserId("42");
        QZLocalPersistenceUtil::sharedInstance().setSessionToken("bench-token");
    }
    ~World() {
        foundation::SharedInstances::resetAll();
        server.reset();
    }
};

World& world() {
    static World* w = new World;  // lives until the process ends
    return *w;
}

struct Counter : QZRequestDelegate {
    int finished = 0;
    int failed = 0;
    void didFinish(QZRequest&) { ++finished; }
    void didFail(QZRequest&) { ++failed; }
};

void BM_QZRequestPosts(benchmark::State& state) {
    world();
    for (auto _ : state) {
        auto counter = std::make_shared<Counter>();
        for (int i = 0; i < kRequests; ++i) {
            auto request = QZRequest::requestWithName("AppCenterAppList");
            request->setHttpBody({{"pageNo", i}, {"pageSize", 20}});
            request->setDelegate(counter, &Counter::didFinish, &Counter::didFail);
            request->start();
            // a request that times out is caught by the count below
            (void)dispatch::mainloop::runUntil([&] { return counter->finished + counter->failed > i; },
                                               std::chrono::seconds(10));
        }
        if (counter->finished != kRequests) state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Sends the 1,000 POSTs with plain libcurl. With `reuseHandle` one easy
// handle serves them all (it resumes its TLS session on every new
// connection); otherwise each request gets a handle of its own, as each
// QZRequest does.
void plainCurlPosts(benchmark::State& state, bool reuseHandle) {
    auto& w = world();
    const std::string url = w.server->baseUrl() + kPath;
    const std::string ca = w.server->caCertPath().string();
    // The same header set as a signed request, with values of the same length.
    curl_slist* headers = nullptr;
    for (const char* h : {"Content-Type: application/json",
                          "Authorization: bVQ0cXJ0bHNKZkNvS2Zkb2J5b1hQWmZ0bFFvT1hpV2RqY2tZVUpjY1N5WnJtR2R5WHpxbm5t"
                          "YVdRcnZ5Qkx6d0dVSXZ2b0N6dUVsZXhQc0ZxZ2Rm",
                          "RYN: dGVzdHRlc3Q=", "version: v2.0.8"})
        headers = curl_slist_append(headers, h);
    std::string body;
    auto makeHandle = [&] {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 35000L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        return easy;
    };
    CURL* shared = reuseHandle ? makeHandle() : nullptr;
    for (auto _ : state) {
        int ok = 0;
        for (int i = 0; i < kRequests; ++i) {
            CURL* easy = shared ? shared : makeHandle();
            const std::string json = R"({"pageNo":)" + std::to_string(i) + R"(,"pageSize":20})";
            body.clear();
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, json.c_str());
            long status = 0;
            if (curl_easy_perform(easy) == CURLE_OK &&
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200)
                ++ok;
            if (!shared) curl_easy_cleanup(easy);
        }
        if (ok != kRequests) state.SkipWithError("a request failed");
    }
    if (shared) curl_easy_cleanup(shared);
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_PlainCurlPostsHandleEach(benchmark::State& state) { plainCurlPosts(state, false); }
void BM_PlainCurlPostsOneHandle(benchmark::State& state) { plainCurlPosts(state, true); }

BENCHMARK(BM_QZRequestPosts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCurlPostsHandleEach)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCurlPostsOneHandle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
