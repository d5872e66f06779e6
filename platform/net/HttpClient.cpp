#include "platform/net/HttpClient.h"

#include "platform/net/Reachability.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/Reachability.h"

namespace net {

namespace fs = std::filesystem;

namespace detail {

enum class Kind { Data, Download };

struct Transfer;

// A POST body (or one multipart part's content) that libcurl reads through
// callbacks, so that it can rewind it only with our consent: see seekBody().
struct BodySource {
    Transfer* transfer = nullptr;
    std::string_view bytes;     // content in memory, or
    std::FILE* file = nullptr;  // content from a file, owned
    std::size_t offset = 0;     // read so far from `bytes`

    BodySource() = default;
    BodySource(const BodySource&) = delete;
    BodySource& operator=(const BodySource&) = delete;
    ~BodySource() {
        if (file) std::fclose(file);
    }
};

// One transfer, shared by the caller's Task, the worker thread and the tasks
// it posts to the main loop.
struct Transfer : std::enable_shared_from_this<Transfer> {
    std::uint64_t id = 0;
    Kind kind = Kind::Data;
    Request request;
    fs::path destination;
    HttpClient::Completion completion;  // taken once, on the main loop
    std::atomic<bool> cancelled{false};
    std::weak_ptr<Engine> engine;

    // Worker thread only.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    std::vector<std::unique_ptr<BodySource>> bodySources;  // freed after the handle and the mime
    // Body bytes went to libcurl and no reply head has arrived since.
    bool bodyOutSinceReply = false;
    // libcurl wanted to send the body again and was refused.
    bool resendRefused = false;
    bool bodyReadFailed = false;  // a part's file could not be read
    std::string caBlob;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Response response;
    bool headPosted = false;
    bool writeFailed = false;
    bool tooLarge = false;
    std::int64_t received = 0;
    fs::path tempPath;
    std::FILE* file = nullptr;
    std::chrono::steady_clock::time_point started;

    // Hand-over of streamed bytes and progress to the main loop.
    std::mutex pendingMutex;
    std::string pendingData;          // guarded by pendingMutex
    bool dataPostQueued = false;      // guarded by pendingMutex
    Progress pendingProgress;         // guarded by pendingMutex
    bool progressPostQueued = false;  // guarded by pendingMutex
    std::int64_t lastProgressReceived = -1;  // worker thread only
};

class Engine : public std::enable_shared_from_this<Engine> {
public:
    Engine();
    ~Engine();

    void submit(const std::shared_ptr<Transfer>& transfer);
    void wake();
    void shutdown();
    void setSystemCaFile(std::optional<fs::path> path);

    // Guards one kind of data of the share; libcurl takes it through the lock callbacks.
    std::mutex& shareLock(curl_lock_data data) { return shareLocks_[static_cast<std::size_t>(data)]; }

private:
    void run();
    // Prepares the easy handle; an error text when the request cannot be sent.
    std::optional<std::string> start(Transfer& transfer);
    void finish(const std::shared_ptr<Transfer>& transfer, CURLcode code);
    void cleanup(Transfer& transfer);
    // An easy handle for a new transfer: an idle one reset to its defaults, or a new one.
    CURL* takeHandle();
    // Undoes start() for a transfer that never ran.
    void abandon(Transfer& transfer);
    // Makes the multi handle and the share on first use. REQUIRES: mutex_ held.
    void startCurlLocked();

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> incoming_;  // guarded by mutex_
    bool stopping_ = false;                            // guarded by mutex_
    std::optional<fs::path> systemCaFile_;             // guarded by mutex_
    std::thread thread_;                               // guarded by mutex_
    bool curlStarted_ = false;                         // guarded by mutex_
    std::atomic<bool> curlReady_{false};               // multi_ is made; set once

    // The connection cache is the multi handle's; the share adds one TLS
    // session cache and one DNS cache for every transfer of this client.
    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks_;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;  // worker thread only
    // Easy handles of finished transfers, kept for the next ones so that a
    // transfer does not set up and free libcurl's buffers each time.
    std::vector<CURL*> idleHandles_;  // worker thread only (and the destructor)
};

}  // namespace detail

using detail::BodySource;
using detail::Engine;
using detail::Kind;
using detail::Transfer;

namespace {

// Replies held while HttpClient::holdReplies() is in force: what would have
// gone to the main run loop, in order.
struct ReplyGate {
    std::mutex mutex;
    bool held = false;                             // guarded by mutex
    std::vector<dispatch::mainloop::Task> waiting;  // guarded by mutex
};

ReplyGate& replyGate() {
    static ReplyGate* gate = new ReplyGate;  // never destroyed: the worker thread may post at exit
    return *gate;
}

// Hands a reply's delivery (its head, data, progress or completion) to the main run loop, or
// keeps it while replies are held.
void postToMain(dispatch::mainloop::Task task) {
    auto& gate = replyGate();
    {
        std::lock_guard lock(gate.mutex);
        if (gate.held) {
            gate.waiting.push_back(std::move(task));
            return;
        }
    }
    dispatch::mainloop::post(std::move(task));
}


std::atomic<std::uint64_t> gNextId{1};

// A reply body collected in memory (send() without onData) stops at this size.
constexpr std::int64_t kMaxCollectedBody = 32LL * 1024 * 1024;

// The engines that have started libcurl. At exit their workers are stopped
// before the TLS library's own exit handler (registered when libcurl starts
// it, so run after ours) tears down what a transfer still in flight uses.
struct EngineRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<detail::Engine>> engines;
};

EngineRegistry& engineRegistry() {
    static auto* registry = new EngineRegistry;  // outlives every exit handler
    return *registry;
}

void shutdownEnginesAtExit() {
    std::vector<std::weak_ptr<detail::Engine>> engines;
    {
        std::lock_guard lock(engineRegistry().mutex);
        engines.swap(engineRegistry().engines);
    }
    for (const auto& weak : engines)
        if (auto engine = weak.lock()) engine->shutdown();
}

void ensureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit(shutdownEnginesAtExit);
    });
}

const char* methodName(Method method) { return method == Method::Post ? "POST" : "GET"; }

// The address without user info, query and fragment: what may be logged.
std::string loggableUrl(std::string_view url) {
    std::string_view rest = url.substr(0, url.find_first_of("?#"));
    std::string out;
    auto scheme = rest.find("://");
    if (scheme != std::string_view::npos) {
        out.append(rest.substr(0, scheme + 3));
        rest.remove_prefix(scheme + 3);
        auto hostEnd = rest.find('/');
        auto at = rest.substr(0, hostEnd).rfind('@');
        if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    }
    out.append(rest);
    if (url.find('?') != std::string_view::npos) out.append("?<query>");
    return out;
}

void log(foundation::LogLevel level, const std::string& message) { PLATFORM_LOG(level, message); }

// Whether a line of `level` would be written: the per-transfer lines are put
// together only then.
bool logs(foundation::LogLevel level) {
    const auto* sink = foundation::logSink();
    return sink && sink->accepts(static_cast<int>(level));
}

// Idle easy handles kept for reuse; a burst of parallel transfers beyond it frees its extra handles.
constexpr std::size_t kMaxIdleHandles = 8;

bool validHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name) {
        if (c == ':' || c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0') return false;
    }
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// A certificate as PEM text; DER is converted. Empty when it is neither.
std::string certificateAsPem(const std::string& bytes) {
    if (bytes.find("-----BEGIN CERTIFICATE-----") != std::string::npos) return bytes;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    X509* cert = d2i_X509(nullptr, &data, static_cast<long>(bytes.size()));
    if (!cert) return {};
    std::string pem;
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio && PEM_write_bio_X509(bio, cert) == 1) {
        char* out = nullptr;
        long length = BIO_get_mem_data(bio, &out);
        if (out && length > 0) pem.assign(out, static_cast<std::size_t>(length));
    }
    BIO_free(bio);
    X509_free(cert);
    return pem;
}

Error mapCurlError(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return Error::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Error::CannotConnect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
            return Error::Tls;
        case CURLE_ABORTED_BY_CALLBACK:
            return Error::Cancelled;
        default:
            return Error::Other;
    }
}

Response failure(const Request& request, Error error, std::string message) {
    Response response;
    response.url = request.url;
    response.error = error;
    response.errorMessage = std::move(message);
    return response;
}

// --- main-loop side ---------------------------------------------------------

void deliverData(const std::shared_ptr<Transfer>& transfer) {
    std::string chunk;
    {
        std::lock_guard lock(transfer->pendingMutex);
        chunk.swap(transfer->pendingData);
        transfer->dataPostQueued = false;
    }
    if (transfer->cancelled || chunk.empty() || !transfer->request.onData) return;
    transfer->request.onData(chunk);
}

void deliverProgress(const std::shared_ptr<Transfer>& transfer) {
    Progress progress;
    {
        std::lock_guard lock(transfer->pendingMutex);
        progress = transfer->pendingProgress;
        transfer->progressPostQueued = false;
    }
    if (transfer->cancelled || !transfer->request.onProgress) return;
    transfer->request.onProgress(progress);
}

void deliverCompletion(const std::shared_ptr<Transfer>& transfer, Response response, const fs::path& tempPath) {
    auto completion = std::exchange(transfer->completion, nullptr);
    // The worker is done with the transfer: drop the callbacks so that a kept
    // Task handle does not keep what they capture alive.
    transfer->request.onResponse = nullptr;
    transfer->request.onData = nullptr;
    transfer->request.onProgress = nullptr;
    if (transfer->cancelled && response.error != Error::Cancelled) {
        response = failure(transfer->request, Error::Cancelled, "cancelled");
    }
    if (!tempPath.empty()) {
        std::error_code ec;
        if (response.ok()) {
            fs::rename(tempPath, transfer->destination, ec);
            if (ec) {
                response.error = Error::Other;
                response.errorMessage = "cannot move the download into place: " + ec.message();
            }
        }
        if (!response.ok()) fs::remove(tempPath, ec);
    }
    const auto level = response.ok() || response.error == Error::Cancelled ? foundation::LogLevel::Debug
                                                                           : foundation::LogLevel::Warning;
    if (logs(level)) {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              transfer->started);
        std::string line = "net #" + std::to_string(transfer->id) + " " + methodName(transfer->request.method) + " " +
                           loggableUrl(transfer->request.url);
        if (response.ok()) {
            log(level, line + " -> " + std::to_string(response.status) + ", " + std::to_string(transfer->received) +
                           " bytes, " + std::to_string(elapsed.count()) + " ms");
        } else {
            log(level, line + " failed (" + errorName(response.error) + "): " + response.errorMessage);
        }
    }
    if (completion) completion(std::move(response));
}

// --- worker side ------------------------------------------------------------

void postHead(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->headPosted) return;
    transfer->headPosted = true;
    if (!transfer->request.onResponse) return;
    Response head;
    head.status = transfer->response.status;
    head.headers = transfer->response.headers;
    char* url = nullptr;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) head.url = url;
    postToMain([transfer, head = std::move(head)] {
        if (!transfer->cancelled && transfer->request.onResponse) transfer->request.onResponse(head);
    });
}

void queueProgress(const std::shared_ptr<Transfer>& transfer, std::int64_t received, std::int64_t expected) {
    if (!transfer->request.onProgress || received == transfer->lastProgressReceived) return;
    transfer->lastProgressReceived = received;
    bool post = false;
    {
        std::lock_guard lock(transfer->pendingMutex);
        transfer->pendingProgress = {received, expected};
        post = !std::exchange(transfer->progressPostQueued, true);
    }
    if (post) postToMain([transfer] { deliverProgress(transfer); });
}

// The curl callbacks get the Transfer as user data; the engine's active_ map keeps it alive.
std::shared_ptr<Transfer> owner(void* user) { return static_cast<Transfer*>(user)->shared_from_this(); }

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new reply (after a redirect or an interim 1xx): start over.
        transfer.bodyOutSinceReply = false;
        transfer.response.headers.clear();
        auto space = line.find(' ');
        if (space != std::string_view::npos) transfer.response.status = std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        auto value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        transfer.response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    const auto transfer = owner(user);
    const size_t length = size * count;
    if (transfer->cancelled) return 0;
    postHead(transfer);
    transfer->received += static_cast<std::int64_t>(length);
    if (transfer->kind == Kind::Download) {
        if (std::fwrite(data, 1, length, transfer->file) != length) {
            transfer->writeFailed = true;
            return 0;
        }
    } else if (transfer->request.onData) {
        bool post = false;
        {
            std::lock_guard lock(transfer->pendingMutex);
            transfer->pendingData.append(data, length);
            post = !std::exchange(transfer->dataPostQueued, true);
        }
        if (post) postToMain([transfer] { deliverData(transfer); });
    } else {
        if (transfer->received > kMaxCollectedBody) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->response.body.append(data, length);
    }
    return length;
}

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto& source = *static_cast<BodySource*>(user);
    const size_t room = size * count;
    source.transfer->bodyOutSinceReply = true;
    if (source.file) {
        const size_t read = std::fread(buffer, 1, room, source.file);
        if (read == 0 && std::ferror(source.file)) {
            source.transfer->bodyReadFailed = true;
            return CURL_READFUNC_ABORT;
        }
        return read;
    }
    const size_t length = std::min(room, source.bytes.size() - source.offset);
    std::memcpy(buffer, source.bytes.data() + source.offset, length);
    source.offset += length;
    return length;
}

// libcurl rewinds a body to send it again: after a reply that asks for it
// (a redirect that keeps the method), or on its own when a reused connection
// died before any reply, retrying on a fresh one. A body that went out then
// may have reached the server, which may have acted on it; such a rewind is
// refused, and the transfer ends with CURLE_SEND_FAIL_REWIND.
int seekBody(void* user, curl_off_t offset, int origin) {
    auto& source = *static_cast<BodySource*>(user);
    if (origin != SEEK_SET || offset != 0) return CURL_SEEKFUNC_CANTSEEK;
    if (source.transfer->bodyOutSinceReply) {
        source.transfer->resendRefused = true;
        return CURL_SEEKFUNC_FAIL;
    }
    if (source.file && std::fseek(source.file, 0, SEEK_SET) != 0) return CURL_SEEKFUNC_CANTSEEK;
    source.offset = 0;
    return CURL_SEEKFUNC_OK;
}

int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t) {
    const auto transfer = owner(user);
    if (transfer->cancelled) return 1;
    if (downloaded > 0) queueProgress(transfer, downloaded, downloadTotal > 0 ? downloadTotal : -1);
    return 0;
}

}  // namespace

namespace detail {

namespace {

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* engine) {
    static_cast<Engine*>(engine)->shareLock(data).lock();
}

void unlockShare(CURL*, curl_lock_data data, void* engine) { static_cast<Engine*>(engine)->shareLock(data).unlock(); }

}  // namespace

// libcurl is set up for the first transfer, not when the client is made: a
// program that only configures its client at start (a trusted CA file) maps
// no network library before it sends something.
Engine::Engine() = default;

void Engine::startCurlLocked() {
    if (curlStarted_) return;
    curlStarted_ = true;
    ensureCurlGlobal();
    if (auto self = weak_from_this(); !self.expired()) {
        std::lock_guard lock(engineRegistry().mutex);
        auto& engines = engineRegistry().engines;
        std::erase_if(engines, [](const auto& engine) { return engine.expired(); });
        engines.push_back(std::move(self));
    }
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    if (share_) {
        // A session is resumed only by a transfer to the same host and port
        // whose TLS settings (CA file or pinned blob, verify options) match
        // those it was verified under; libcurl matches connections the same way.
        bool ok = curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lockShare) == CURLSHE_OK &&
                  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlockShare) == CURLSHE_OK &&
                  curl_share_setopt(share_, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
                  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
                  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
        if (!ok) {
            log(foundation::LogLevel::Warning, "net: no shared TLS session cache; each transfer negotiates its own");
            curl_share_cleanup(share_);
            share_ = nullptr;
        }
    }
    if (multi_) curlReady_.store(true, std::memory_order_release);
}

Engine::~Engine() {
    shutdown();
    for (CURL* easy : idleHandles_) curl_easy_cleanup(easy);
    idleHandles_.clear();
    if (multi_) curl_multi_cleanup(multi_);
    // Every transfer's easy handle is gone by now, so the share is free.
    if (share_) curl_share_cleanup(share_);
}

void Engine::setSystemCaFile(std::optional<fs::path> path) {
    std::lock_guard lock(mutex_);
    systemCaFile_ = std::move(path);
}

void Engine::submit(const std::shared_ptr<Transfer>& transfer) {
    // Without a network nothing leaves the device: the request fails as the
    // platform's does, on the main run loop like every completion.
    if (!Reachability::shared().deviceHasNetwork()) {
        auto response = failure(transfer->request, Error::NotConnected, "The Internet connection appears to be offline.");
        postToMain([transfer, response] { deliverCompletion(transfer, response, {}); });
        return;
    }
    bool queued = false;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) startCurlLocked();
        if (!stopping_ && multi_) {
            incoming_.push_back(transfer);
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
            queued = true;
        }
    }
    if (queued) {
        // Woken after the lock is released, so that the worker does not wake
        // only to wait for it. The multi handle lives as long as the engine.
        curl_multi_wakeup(multi_);
        return;
    }
    auto response = failure(transfer->request, Error::Cancelled, "the HTTP client has shut down");
    postToMain([transfer, response] { deliverCompletion(transfer, response, {}); });
}

void Engine::wake() {
    if (curlReady_.load(std::memory_order_acquire)) curl_multi_wakeup(multi_);
}

void Engine::shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        worker = std::move(thread_);
    }
    wake();
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // destroyed from its own thread: let run() end on its own
        return;
    }
    worker.join();
}

void Engine::run() {
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> fresh;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            fresh.swap(incoming_);
            stopping = stopping_;
        }
        for (auto& transfer : fresh) {
            auto problem = start(*transfer);
            if (!problem && curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) problem = "cannot start the transfer";
            if (problem) {
                abandon(*transfer);
                auto response = failure(transfer->request, Error::Other, *problem);
                postToMain([transfer, response] { deliverCompletion(transfer, response, {}); });
                continue;
            }
            active_.emplace(transfer->easy, transfer);
        }
        std::vector<std::shared_ptr<Transfer>> cancelled;
        for (auto& [easy, transfer] : active_) {
            if (stopping || transfer->cancelled) cancelled.push_back(transfer);
        }
        for (auto& transfer : cancelled) finish(transfer, CURLE_ABORTED_BY_CALLBACK);
        if (stopping) {
            std::lock_guard lock(mutex_);
            for (auto& transfer : incoming_) {
                auto response = failure(transfer->request, Error::Cancelled, "the HTTP client has shut down");
                postToMain([transfer, response] { deliverCompletion(transfer, response, {}); });
            }
            incoming_.clear();
            return;
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = active_.find(message->easy_handle);
            if (it == active_.end()) continue;
            auto transfer = it->second;
            finish(transfer, message->data.result);
        }
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}

std::optional<std::string> Engine::start(Transfer& transfer) {
    const Request& request = transfer.request;

    for (const auto& [name, value] : request.headers) {
        if (!validHeader(name, value)) return "invalid header " + name;
    }
    if (logs(foundation::LogLevel::Debug)) {
        std::string names;
        for (const auto& header : request.headers) names += (names.empty() ? "" : ", ") + header.first;
        log(foundation::LogLevel::Debug, "net #" + std::to_string(transfer.id) + " " + methodName(request.method) + " " +
                                             loggableUrl(request.url) + ", headers [" + names + "], " +
                                             (request.parts.empty() ? "body " + std::to_string(request.body.size()) + " bytes"
                                                                    : std::to_string(request.parts.size()) + " parts"));
    }

    if (!request.url.starts_with("https://") && !request.url.starts_with("http://")) {
        return "not an http(s) address";
    }
    const Trust& trust = request.trust;
    if ((!trust.verifyPeer || !trust.verifyHost) && !trust.allowInsecureForTests) {
        return "certificate checks can only be switched off with allowInsecureForTests";
    }

    CURL* easy = takeHandle();
    if (!easy) return "cannot create a transfer";
    transfer.easy = easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, request.timeout.count())));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (share_) curl_easy_setopt(easy, CURLOPT_SHARE, share_);

    for (const auto& [name, value] : request.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
    }
    transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

    // A POST's body is read through readBody()/seekBody(); a GET has none, and
    // libcurl may retry it on a fresh connection.
    auto bodySource = [&transfer] {
        transfer.bodySources.push_back(std::make_unique<BodySource>());
        transfer.bodySources.back()->transfer = &transfer;
        return transfer.bodySources.back().get();
    };
    curl_off_t bodyBytes = 0;
    if (request.method == Method::Get) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (!request.parts.empty()) {
        transfer.mime = curl_mime_init(easy);
        for (const auto& part : request.parts) {
            curl_mimepart* field = curl_mime_addpart(transfer.mime);
            curl_mime_name(field, part.name.c_str());
            BodySource* source = bodySource();
            curl_off_t size = 0;
            if (part.path) {
                std::error_code ec;
                if (fs::is_regular_file(*part.path, ec)) source->file = std::fopen(part.path->c_str(), "rb");
                struct stat info {};
                if (!source->file || ::fstat(::fileno(source->file), &info) != 0) {
                    return "cannot read the file of part " + part.name;
                }
                size = info.st_size;
                std::string filename = part.filename.empty() ? part.path->filename().string() : part.filename;
                curl_mime_filename(field, filename.c_str());
            } else {
                source->bytes = part.bytes;
                size = static_cast<curl_off_t>(part.bytes.size());
                if (!part.filename.empty()) curl_mime_filename(field, part.filename.c_str());
            }
            curl_mime_data_cb(field, size, readBody, seekBody, nullptr, source);
            bodyBytes += size;
            bool isFile = part.path || !part.filename.empty();
            if (!part.contentType.empty()) {
                curl_mime_type(field, part.contentType.c_str());
            } else if (isFile) {
                curl_mime_type(field, "application/octet-stream");
            }
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime);
    } else {
        BodySource* source = bodySource();
        source->bytes = request.body;
        bodyBytes = static_cast<curl_off_t>(request.body.size());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodyBytes);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(easy, CURLOPT_READDATA, source);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, seekBody);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, source);
    }
    // Without body bytes nothing is read, so nothing can refuse a resend:
    // such a POST goes on a new connection, which libcurl never retries.
    if (request.method == Method::Post && bodyBytes == 0) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);

    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, trust.verifyPeer ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, trust.verifyHost ? 2L : 0L);
    if (trust.isPinned()) {
        std::vector<std::string> sources = trust.pinnedCertificates;
        if (trust.pinnedCaPath) {
            if (auto bytes = foundation::files::readFile(*trust.pinnedCaPath)) {
                sources.push_back(std::move(*bytes));
            } else {
                log(foundation::LogLevel::Warning, "net #" + std::to_string(transfer.id) + " pinned CA file unreadable: " + trust.pinnedCaPath->string());
            }
        }
        for (const auto& source : sources) {
            std::string pem = certificateAsPem(source);
            if (pem.empty()) {
                log(foundation::LogLevel::Warning, "net #" + std::to_string(transfer.id) + " skipped a pinned certificate that is neither PEM nor DER");
                continue;
            }
            transfer.caBlob += pem;
            if (transfer.caBlob.back() != '\n') transfer.caBlob.push_back('\n');
        }
        if (transfer.caBlob.empty()) return "no usable pinned certificate";
        curl_blob blob{transfer.caBlob.data(), transfer.caBlob.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    } else {
        std::optional<fs::path> systemCa;
        {
            std::lock_guard lock(mutex_);
            systemCa = systemCaFile_;
        }
        if (systemCa) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, systemCa->c_str());
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
    }

    if (transfer.kind == Kind::Download) {
        std::string pattern = (transfer.destination.parent_path() / (transfer.destination.filename().string() + ".download-XXXXXX")).string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) return "cannot create a file next to " + transfer.destination.string();
        ::fchmod(fd, 0600);
        transfer.tempPath = pattern;
        transfer.file = ::fdopen(fd, "wb");
        if (!transfer.file) {
            ::close(fd);
            return "cannot open the download file";
        }
    }
    return std::nullopt;
}

void Engine::finish(const std::shared_ptr<Transfer>& transfer, CURLcode code) {
    Response& response = transfer->response;
    if (transfer->easy) {
        char* url = nullptr;
        if (curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) response.url = url;
        long status = 0;
        if (curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0) response.status = status;
    }
    if (response.url.empty()) response.url = transfer->request.url;

    if (transfer->bodyReadFailed && !transfer->cancelled) {
        response.error = Error::Other;
        response.errorMessage = "cannot read the file of a part";
    } else if (transfer->cancelled || code == CURLE_ABORTED_BY_CALLBACK) {
        response.error = Error::Cancelled;
        response.errorMessage = "cancelled";
    } else if (transfer->tooLarge) {
        response.error = Error::Other;
        response.errorMessage = "the reply is larger than " + std::to_string(kMaxCollectedBody / (1024 * 1024)) + " MB";
        response.body.clear();
        response.body.shrink_to_fit();
    } else if (transfer->writeFailed) {
        response.error = Error::Other;
        response.errorMessage = "cannot write the downloaded file";
    } else if (code != CURLE_OK && transfer->resendRefused) {
        response.error = Error::Other;
        response.errorMessage = "the connection closed before a reply; the request was not sent again, "
                                "as the server may have received it";
    } else if (code != CURLE_OK) {
        response.error = mapCurlError(code);
        response.certificateRejected = code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
                                       code == CURLE_SSL_PINNEDPUBKEYNOTMATCH || code == CURLE_SSL_INVALIDCERTSTATUS;
        response.errorMessage = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(code);
    } else if (transfer->kind == Kind::Download && !response.isSuccessStatus()) {
        response.error = Error::HttpStatus;
        response.errorMessage = "HTTP status " + std::to_string(response.status);
    }

    if (response.ok() && transfer->easy) {
        postHead(transfer);
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        queueProgress(transfer, transfer->received, length >= 0 ? length : transfer->received);
    }

    fs::path tempPath;
    if (transfer->file) {
        bool flushed = std::fflush(transfer->file) == 0 && ::fsync(::fileno(transfer->file)) == 0;
        flushed = std::fclose(transfer->file) == 0 && flushed;
        transfer->file = nullptr;
        if (response.ok() && !flushed) {
            response.error = Error::Other;
            response.errorMessage = "cannot write the downloaded file";
        }
    }
    if (!transfer->tempPath.empty()) {
        if (response.ok()) {
            tempPath = transfer->tempPath;  // moved into place on the main loop
        } else {
            std::error_code ec;
            fs::remove(transfer->tempPath, ec);
        }
    }
    if (transfer->kind == Kind::Download) response.body.clear();
    auto result = std::move(response);
    postToMain([transfer, result = std::move(result), tempPath]() mutable {
        deliverCompletion(transfer, std::move(result), tempPath);
    });
    // The handle is released after the reply is on its way: the main loop
    // touches none of what cleanup() frees (the handle, its header list and
    // parts), and the request it reads stays as it is.
    cleanup(*transfer);
}

void Engine::abandon(Transfer& transfer) {
    if (transfer.file) std::fclose(transfer.file);
    transfer.file = nullptr;
    if (!transfer.tempPath.empty()) {
        std::error_code ec;
        fs::remove(transfer.tempPath, ec);
    }
    if (transfer.easy) {
        curl_easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
    }
    cleanup(transfer);
}

CURL* Engine::takeHandle() {
    if (idleHandles_.empty()) return curl_easy_init();
    CURL* easy = idleHandles_.back();
    idleHandles_.pop_back();
    return easy;
}

void Engine::cleanup(Transfer& transfer) {
    if (transfer.easy) {
        active_.erase(transfer.easy);
        curl_multi_remove_handle(multi_, transfer.easy);
        if (idleHandles_.size() < kMaxIdleHandles) {
            // Back to the default options, so that an idle handle points at
            // nothing of this transfer (body, headers, pinned CAs, buffers).
            curl_easy_reset(transfer.easy);
            idleHandles_.push_back(transfer.easy);
        } else {
            curl_easy_cleanup(transfer.easy);
        }
        transfer.easy = nullptr;
    }
    if (transfer.mime) curl_mime_free(transfer.mime);
    transfer.mime = nullptr;
    transfer.bodySources.clear();
    if (transfer.headerList) curl_slist_free_all(transfer.headerList);
    transfer.headerList = nullptr;
}

}  // namespace detail

void Task::cancel() {
    if (!transfer_ || transfer_->cancelled.exchange(true)) return;
    if (auto engine = transfer_->engine.lock()) engine->wake();
}

bool Task::isCancelled() const { return transfer_ && transfer_->cancelled; }

std::uint64_t Task::identifier() const { return transfer_ ? transfer_->id : 0; }

HttpClient::HttpClient() : engine_(std::make_shared<Engine>()) {}

HttpClient::~HttpClient() { engine_->shutdown(); }

HttpClient& HttpClient::shared() { return foundation::SharedInstances::get<HttpClient>(); }

void HttpClient::holdReplies() {
    auto& gate = replyGate();
    std::lock_guard lock(gate.mutex);
    gate.held = true;
}

void HttpClient::releaseReplies() {
    auto& gate = replyGate();
    std::lock_guard lock(gate.mutex);  // held while posting, so no later reply overtakes these
    gate.held = false;
    for (auto& task : gate.waiting) dispatch::mainloop::post(std::move(task));
    gate.waiting.clear();
}

std::size_t HttpClient::heldReplies() {
    auto& gate = replyGate();
    std::lock_guard lock(gate.mutex);
    return gate.waiting.size();
}

Task HttpClient::send(Request request, Completion completion) {
    auto transfer = std::make_shared<Transfer>();
    transfer->id = gNextId++;
    transfer->kind = Kind::Data;
    transfer->started = std::chrono::steady_clock::now();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->engine = engine_;
    engine_->submit(transfer);
    return Task(transfer);
}

Task HttpClient::download(Request request, fs::path destination, Completion completion) {
    auto transfer = std::make_shared<Transfer>();
    transfer->id = gNextId++;
    transfer->kind = Kind::Download;
    transfer->started = std::chrono::steady_clock::now();
    transfer->request = std::move(request);
    transfer->destination = std::move(destination);
    transfer->completion = std::move(completion);
    transfer->engine = engine_;
    engine_->submit(transfer);
    return Task(transfer);
}

void HttpClient::setSystemCaFile(std::optional<fs::path> path) { engine_->setSystemCaFile(std::move(path)); }

}  // namespace net
