// 1,000 small JSON POSTs to the loopback HTTPS server, one after another:
// through QZRequest (signed headers, routing, callbacks on the main loop)
// against the same requests sent with plain libcurl. The test server takes one
// request per connection, so every request opens a TLS connection; the shared
// HTTP client resumes its TLS session there, as one reused libcurl handle does.
// The goal is 1.05x the reused handle, measured by the interleaved benchmark:
// both sides in one process, in alternating blocks, so that both see the same
// machine load.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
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

// Made on first use and ended before the program's exit, while the server and
// the database can still be used; its folders go with it.
std::unique_ptr<World> made;
World& world() {
    if (!made) made = std::make_unique<World>();
    return *made;
}

struct Counter : QZRequestDelegate {
    int finished = 0;
    int failed = 0;
    void didFinish(QZRequest&) { ++finished; }
    void didFail(QZRequest&) { ++failed; }
};

// Sends one signed POST through QZRequest and waits on the main loop until it
// has finished or failed. A request that times out is caught by the count.
void postThroughQZRequest(const std::shared_ptr<Counter>& counter, int i) {
    const int before = counter->finished + counter->failed;
    auto request = QZRequest::requestWithName("AppCenterAppList");
    request->setHttpBody({{"pageNo", i}, {"pageSize", 20}});
    request->setDelegate(counter, &Counter::didFinish, &Counter::didFail);
    request->start();
    (void)dispatch::mainloop::runUntil([&] { return counter->finished + counter->failed > before; },
                                       std::chrono::seconds(10));
}

void BM_QZRequestPosts(benchmark::State& state) {
    world();
    for (auto _ : state) {
        auto counter = std::make_shared<Counter>();
        for (int i = 0; i < kRequests; ++i) postThroughQZRequest(counter, i);
        if (counter->finished != kRequests) state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// POSTs with plain libcurl, with the same header set as a signed request
// (values of the same length) and the same bodies. With `reuseHandle` one easy
// handle serves them all (it resumes its TLS session on every new
// connection); otherwise each request gets a handle of its own, as each
// QZRequest does.
class PlainCurl {
public:
    explicit PlainCurl(bool reuseHandle) {
        auto& w = world();
        url_ = w.server->baseUrl() + kPath;
        ca_ = w.server->caCertPath().string();
        for (const char* h : {"Content-Type: application/json",
                              "Authorization: bVQ0cXJ0bHNKZkNvS2Zkb2J5b1hQWmZ0bFFvT1hpV2RqY2tZVUpjY1N5WnJtR2R5WHpxbm5t"
                              "YVdRcnZ5Qkx6d0dVSXZ2b0N6dUVsZXhQc0ZxZ2Rm",
                              "RYN: dGVzdHRlc3Q=", "version: v2.0.8"})
            headers_ = curl_slist_append(headers_, h);
        if (reuseHandle) shared_ = makeHandle();
    }
    ~PlainCurl() {
        if (shared_) curl_easy_cleanup(shared_);
        curl_slist_free_all(headers_);
    }
    PlainCurl(const PlainCurl&) = delete;
    PlainCurl& operator=(const PlainCurl&) = delete;

    // Sends POST number `i`; true when it was answered with 200.
    bool post(int i) {
        CURL* easy = shared_ ? shared_ : makeHandle();
        const std::string json = R"({"pageNo":)" + std::to_string(i) + R"(,"pageSize":20})";
        body_.clear();
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, json.c_str());
        long status = 0;
        const bool ok = curl_easy_perform(easy) == CURLE_OK &&
                        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        if (!shared_) curl_easy_cleanup(easy);
        return ok;
    }

private:
    CURL* makeHandle() {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca_.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 35000L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body_);
        return easy;
    }

    std::string url_;
    std::string ca_;
    std::string body_;
    curl_slist* headers_ = nullptr;
    CURL* shared_ = nullptr;
};

void plainCurlPosts(benchmark::State& state, bool reuseHandle) {
    PlainCurl curl(reuseHandle);
    for (auto _ : state) {
        int ok = 0;
        for (int i = 0; i < kRequests; ++i) ok += curl.post(i) ? 1 : 0;
        if (ok != kRequests) state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_PlainCurlPostsHandleEach(benchmark::State& state) { plainCurlPosts(state, false); }
void BM_PlainCurlPostsOneHandle(benchmark::State& state) { plainCurlPosts(state, true); }

// Both sides in one process, in alternating blocks of 50 requests (20 blocks
// each, 1,000 requests a side; the side that goes first alternates), so both
// are measured under the same machine load. Counters: each side's time per
// 1,000 requests and their ratio, QZRequest over the reused handle.
void BM_QZRequestVsOneHandleInterleaved(benchmark::State& state) {
    constexpr int kBlocks = 20;
    constexpr int kBlockSize = kRequests / kBlocks;
    world();
    PlainCurl curl(true);
    using Clock = std::chrono::steady_clock;
    Clock::duration qzTime{}, plainTime{};
    int failed = 0;

    auto qzBlock = [&](int first) {
        auto counter = std::make_shared<Counter>();
        const auto start = Clock::now();
        for (int i = first; i < first + kBlockSize; ++i) postThroughQZRequest(counter, i);
        qzTime += Clock::now() - start;
        failed += kBlockSize - counter->finished;
    };
    auto plainBlock = [&](int first) {
        const auto start = Clock::now();
        for (int i = first; i < first + kBlockSize; ++i) failed += curl.post(i) ? 0 : 1;
        plainTime += Clock::now() - start;
    };

    // One unmeasured block each: the first TLS handshakes and first-use costs.
    qzBlock(0);
    plainBlock(0);
    qzTime = plainTime = {};
    failed = 0;

    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            const int first = block * kBlockSize;
            if (block % 2 == 0) {
                qzBlock(first);
                plainBlock(first);
            } else {
                plainBlock(first);
                qzBlock(first);
            }
        }
    }
    if (failed != 0) {
        state.SkipWithError("a request failed");
        return;
    }
    const double runs = static_cast<double>(state.iterations());
    const double qzMs = std::chrono::duration<double, std::milli>(qzTime).count() / runs;
    const double plainMs = std::chrono::duration<double, std::milli>(plainTime).count() / runs;
    state.counters["qzrequest_per_1000_ms"] = qzMs;
    state.counters["one_handle_per_1000_ms"] = plainMs;
    state.counters["ratio"] = plainMs > 0 ? qzMs / plainMs : 0;
    state.SetItemsProcessed(state.iterations() * 2 * kRequests);
}

BENCHMARK(BM_QZRequestPosts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCurlPostsHandleEach)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCurlPostsOneHandle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QZRequestVsOneHandleInterleaved)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenEnd(argc, argv, [] { made.reset(); });
}
