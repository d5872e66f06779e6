/*
 * Wraps one libmosquitto client in a session that connects over a TLS context built here, runs the
 * network loop on a thread of its own, and turns library callbacks into handlers and delegate
 * calls posted to the main run loop. setTls or setPinnedCertificates must succeed before connect,
 * which otherwise fails at once. connect bumps a generation counter, stores the connect handler
 * and starts run on the thread. The outcome reaches finishConnect from the early checks, onConnect
 * or the end of run, and counts at most once per generation. Mutable state is guarded by mutex_,
 * and posted callbacks hold the session weakly.
 */
#include "platform/net/MqttSession.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"

namespace net {

namespace {

// Makes mosquitto_lib_init run once per process, when the first session is constructed.
std::once_flag gLibInit;

// The error code is rc itself. The library's text is appended only for a non-success rc:
// MOSQ_ERR_NO_CONN with "connection closed" gives "connection closed: " followed by the library's
// description.
std::shared_ptr<foundation::Error> mqttError(int rc, const std::string& what) {
    std::string text = what;
    if (rc != MOSQ_ERR_SUCCESS) text += ": " + std::string(mosquitto_strerror(rc));
    return foundation::Error::make(kMqttErrorDomain, rc, text);
}

// Takes the oldest queued OpenSSL error and then clears the rest of the queue, so later reasons
// are not mixed with stale ones. An empty queue gives "unknown reason".
std::string opensslReason() {
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return "unknown reason";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// Tries DER first, then PEM from a memory BIO. It returns nullptr when neither parses, and the
// caller owns the result and must X509_free it.
X509* readCertificate(const foundation::Data& bytes) {
    const unsigned char* p = bytes.data();
    // d2i_X509 advances p, so the PEM attempt starts again from bytes.data(). The clear below
    // drops the DER parse error before PEM is tried.
    if (X509* der = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) return der;
    ERR_clear_error();
    BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
    if (!bio) return nullptr;
    X509* pem = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return pem;
}

}  // namespace

// Keeps the libmosquitto and OpenSSL handles out of the header. mosq stays null when mosquitto_new
// fails, and every method checks for that. ctx is the context most recently accepted by setTls.
struct MqttSession::Native {
    mosquitto* mosq = nullptr;
    SSL_CTX* ctx = nullptr;  // our reference; the library holds its own
};

// The library's callbacks, on the network thread.
struct MqttCallbacks {
    // self is the session pointer given to mosquitto_new as user data.
    static void onConnect(mosquitto*, void* self, int rc) { static_cast<MqttSession*>(self)->onConnect(rc); }
    static void onDisconnect(mosquitto*, void* self, int rc) { static_cast<MqttSession*>(self)->onDisconnect(rc); }
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted) {
        // A negative count is treated as zero, so the vector is never built from a reversed range.
        std::vector<int> qos(granted, granted + (count > 0 ? count : 0));
        static_cast<MqttSession*>(self)->onSubscribe(mid, std::move(qos));
    }
    static void onMessage(mosquitto*, void* self, const mosquitto_message* m) {
        if (!m) return;
        const auto* bytes = static_cast<const std::uint8_t*>(m->payload);
        // The payload is copied so the posted delegate call owns its bytes. A zero or negative
        // length gives empty data, and a null topic becomes an empty string.
        foundation::Data data(bytes, bytes + (m->payloadlen > 0 ? m->payloadlen : 0));
        static_cast<MqttSession*>(self)->onMessage(m->topic ? m->topic : "", std::move(data), m->qos, m->retain,
                                                   m->mid);
    }
};

// Posted callbacks use weak_from_this, which is empty unless a shared_ptr owns the session. A
// session built without one would silently drop every handler and delegate call.
std::shared_ptr<MqttSession> MqttSession::create(MqttSessionOptions options) {
    return std::make_shared<MqttSession>(std::move(options));
}

MqttSession::MqttSession(MqttSessionOptions options) : options_(std::move(options)), native_(std::make_unique<Native>()) {
    std::call_once(gLibInit, [] { mosquitto_lib_init(); });
    // An empty client id passes nullptr so the library picks one. It also forces a clean session,
    // because the library rejects a persistent session without an id.
    native_->mosq = mosquitto_new(options_.clientId.empty() ? nullptr : options_.clientId.c_str(),
                                  options_.cleanSession || options_.clientId.empty(), this);
    if (!native_->mosq) {
        PLATFORM_LOG(foundation::LogLevel::Error, "mqtt: session could not be created");
        return;
    }
    auto* m = native_->mosq;
    // Declares threaded use, because mosquitto_loop runs on a thread this class creates and other
    // threads call into the handle.
    mosquitto_threaded_set(m, true);
    // Any protocolLevel other than 3 selects MQTT 3.1.1.
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION,
                         options_.protocolLevel == 3 ? MQTT_PROTOCOL_V31 : MQTT_PROTOCOL_V311);
    // Makes the library use the context from setTls as it is, without adding its own defaults.
    mosquitto_int_option(m, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    // A password is sent only together with a user name.
    if (options_.userName)
        mosquitto_username_pw_set(m, options_.userName->c_str(), options_.password ? options_.password->c_str() : nullptr);
    if (options_.will) {
        const auto& w = *options_.will;
        // A refused will is only logged, and construction goes on.
        if (mosquitto_will_set(m, w.topic.c_str(), static_cast<int>(w.payload.size()), w.payload.data(), w.qos,
                               w.retain) != MOSQ_ERR_SUCCESS)
            PLATFORM_LOG(foundation::LogLevel::Warning, "mqtt: last will refused");
    }
    mosquitto_connect_callback_set(m, &MqttCallbacks::onConnect);
    mosquitto_disconnect_callback_set(m, &MqttCallbacks::onDisconnect);
    mosquitto_subscribe_callback_set(m, &MqttCallbacks::onSubscribe);
    mosquitto_message_callback_set(m, &MqttCallbacks::onMessage);
}

// stopThread runs first, so the network loop is no longer running on this thread when the handle
// it uses is destroyed.
MqttSession::~MqttSession() {
    stopThread();
    if (native_->mosq) mosquitto_destroy(native_->mosq);
    if (native_->ctx) SSL_CTX_free(native_->ctx);
}

// The delegate is held weakly, so the session never keeps it alive.
void MqttSession::setDelegate(std::weak_ptr<MqttSessionDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// Builds settings with no client bundle. Once accepted, any earlier client identity is replaced by
// none.
bool MqttSession::setPinnedCertificates(const std::vector<foundation::Data>& certificates, std::string* error) {
    MqttTls tls;
    tls.pinnedCaCertificates = certificates;
    return setTls(tls, error);
}

// Each call builds a fresh context and installs it only at the end. Every failing branch frees the
// new context, and the previously installed one stays in place.
bool MqttSession::setTls(const MqttTls& tls, std::string* error) {
    auto fail = [&](std::string why) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "mqtt: TLS settings refused: " + why);
        if (error) *error = std::move(why);
        return false;
    };
    if (!native_->mosq) return fail("no session");
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return fail(opensslReason());
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // The broker must prove itself against the pinned CAs only.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // Only the pinned CAs are added to this store, and no default trust paths are loaded. An empty
    // list therefore lets no broker chain verify.
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (const auto& bytes : tls.pinnedCaCertificates) {
        X509* cert = readCertificate(bytes);
        if (!cert) {
            SSL_CTX_free(ctx);
            return fail("a pinned certificate is unreadable");
        }
        // X509_STORE_add_cert keeps its own reference, so the parsed certificate is freed right
        // away.
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
    }
    if (tls.clientPkcs12) {
        const unsigned char* p = tls.clientPkcs12->data();
        PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(tls.clientPkcs12->size()));
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* chain = nullptr;
        // Success needs the bundle to parse and to yield both a key and a certificate. An empty
        // passphrase is passed as "", not nullptr.
        bool ok = p12 && PKCS12_parse(p12, tls.pkcs12Passphrase.c_str(), &key, &cert, &chain) == 1 && key && cert;
        if (p12) PKCS12_free(p12);
        // Short-circuiting runs each step only if the previous one passed. check_private_key
        // confirms the key belongs to the certificate.
        ok = ok && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1 &&
             SSL_CTX_check_private_key(ctx) == 1;
        // Shifting each extra certificate off the stack hands ownership to ctx. Whatever is left
        // on the stack is freed just below.
        if (ok && chain) {
            while (X509* extra = sk_X509_shift(chain)) SSL_CTX_add_extra_chain_cert(ctx, extra);  // ctx owns it
        }
        // The certificate and key calls take their own references, so the parsed objects are
        // released on both success and failure.
        if (chain) sk_X509_pop_free(chain, X509_free);
        if (cert) X509_free(cert);
        if (key) EVP_PKEY_free(key);
        if (!ok) {
            // Clears OpenSSL errors so they do not surface later through opensslReason.
            ERR_clear_error();
            SSL_CTX_free(ctx);
            return fail("the client certificate bundle is unreadable");
        }
    }
    // Taken only for installing, because connect reads native_->ctx and sets its verify parameters
    // under this same lock.
    std::lock_guard lock(mutex_);
    // If the library refuses, the new context is freed and the old one kept. Unlike the other
    // failures, this one is not logged.
    if (mosquitto_void_option(native_->mosq, MOSQ_OPT_SSL_CTX, ctx) != MOSQ_ERR_SUCCESS) {
        SSL_CTX_free(ctx);
        if (error) *error = "the library refused the TLS context";
        return false;
    }
    // The previous context is released only after the new one is installed.
    if (native_->ctx) SSL_CTX_free(native_->ctx);
    native_->ctx = ctx;
    return true;
}

void MqttSession::connect(const std::string& host, int port, ConnectHandler handler) {
    // Ends and joins any earlier network thread first, so a session has at most one. The stop_
    // flag that stopThread sets is cleared just below.
    stopThread();
    std::uint64_t generation = 0;
    ErrorPtr early;
    {
        std::lock_guard lock(mutex_);
        // A new generation makes finishConnect ignore outcomes that still arrive from earlier
        // attempts.
        generation = ++generation_;
        stop_ = false;
        connected_ = false;
        peerVerified_ = false;
        userDisconnect_ = false;
        connecting_ = true;
        // The handler is stored before the checks, so early failures reach it through
        // finishConnect like any other outcome.
        connectHandler_ = std::move(handler);
        // Checked in order: no session, then no TLS context, then an empty host or a port outside
        // 1 to 65535.
        if (!native_->mosq)
            early = mqttError(MOSQ_ERR_NOMEM, "no session");
        else if (!native_->ctx)
            early = mqttError(MOSQ_ERR_TLS, "TLS is not prepared");
        else if (host.empty() || port <= 0 || port > 65535)
            early = mqttError(MOSQ_ERR_INVAL, "no broker address");
        else {
            // The broker's certificate must name the host connected to.
            X509_VERIFY_PARAM* param = SSL_CTX_get0_param(native_->ctx);
            unsigned char ip[16];
            // An IPv4 or IPv6 literal is matched against the certificate's IP entries and the host
            // check is cleared. Any other text clears the IP check and sets the host name. The
            // clearing matters because the context's parameters carry over between connects.
            if (inet_pton(AF_INET, host.c_str(), ip) == 1 || inet_pton(AF_INET6, host.c_str(), ip) == 1) {
                X509_VERIFY_PARAM_set1_host(param, nullptr, 0);
                X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
            } else {
                X509_VERIFY_PARAM_set1_ip(param, nullptr, 0);
                X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
            }
        }
    }
    // An early failure starts no thread. The handler gets the error posted, and the delegate hears
    // nothing.
    if (early) {
        finishConnect(generation, early);
        return;
    }
    // Host and port are captured by value, because the caller's strings may be gone when the
    // thread runs.
    thread_ = std::thread([this, host, port, generation] { run(host, port, generation); });
}

void MqttSession::run(std::string host, int port, std::uint64_t generation) {
    auto* m = native_->mosq;
    // A failed blocking connect ends the attempt without entering the loop or telling the
    // delegate.
    int rc = mosquitto_connect(m, host.c_str(), port, options_.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "mqtt: connection failed: " + std::string(mosquitto_strerror(rc)));
        finishConnect(generation, mqttError(rc, "connection failed"));
        std::lock_guard lock(mutex_);
        connected_ = false;
        return;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
        }
        // Each pass waits up to 100 ms for socket activity, so stop_ is rechecked at least that
        // often. Any non-success rc ends the loop and is carried into the messages below.
        rc = mosquitto_loop(m, 100, 1);
        if (rc != MOSQ_ERR_SUCCESS) break;
    }
    // The connection is over: unanswered handlers fail, the delegate hears why.
    bool asked = false;
    std::vector<std::pair<int, SubscribeHandler>> pending;
    {
        std::lock_guard lock(mutex_);
        // The end counts as requested when disconnect or stopThread ran. In that case the delegate
        // gets a nullptr error and nothing is logged.
        asked = userDisconnect_ || stop_;
        connected_ = false;
        // Taking the list under the lock means a late SUBACK can no longer find these handlers in
        // onSubscribe.
        pending.swap(pendingSubscriptions_);
    }
    ErrorPtr error = asked ? nullptr : mqttError(rc, "connection lost");
    // This does nothing if the attempt already had its outcome. If the connection ends before a
    // CONNACK, the handler hears "connection lost" or, when the end was requested, "connection
    // closed".
    finishConnect(generation, error ? error : mqttError(MOSQ_ERR_NO_CONN, "connection closed"));
    for (auto& [mid, handler] : pending) {
        if (!handler) continue;
        // Each unanswered subscription fails on the main loop, and only if the session is still
        // alive then.
        dispatch::mainloop::post([weak = weak_from_this(), handler = handler] {
            if (weak.lock()) handler(mqttError(MOSQ_ERR_NO_CONN, "connection closed"), {});
        });
    }
    if (!asked) PLATFORM_LOG(foundation::LogLevel::Info, "mqtt: connection lost: " + std::string(mosquitto_strerror(rc)));
    postToDelegate([error](MqttSessionDelegate& d, MqttSession& s) { d.connectionClosed(s, error); });
}

// Returns early when no attempt is pending or the generation is stale, so each connect's handler
// runs at most once. Clearing connecting_ also releases waitForConnection.
void MqttSession::finishConnect(std::uint64_t generation, ErrorPtr error) {
    ConnectHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!connecting_ || generation != generation_) return;
        connecting_ = false;
        handler = std::move(connectHandler_);
        connectHandler_ = nullptr;
    }
    // Notified after the lock is released. Waiters recheck connecting_ under the lock.
    outcome_.notify_all();
    if (handler)
        dispatch::mainloop::post([weak = weak_from_this(), handler, error] {
            if (weak.lock()) handler(error);
        });
}

void MqttSession::onConnect(int rc) {
    std::uint64_t generation = 0;
    bool verified = false;
    if (rc == 0) {
        auto* ssl = static_cast<SSL*>(mosquitto_ssl_get(native_->mosq));
        // Verified needs a peer certificate and a chain verification result of X509_V_OK.
        verified = ssl && SSL_get0_peer_certificate(ssl) && SSL_get_verify_result(ssl) == X509_V_OK;
    }
    {
        std::lock_guard lock(mutex_);
        // Uses the current generation, so the CONNACK is credited to the latest attempt.
        generation = generation_;
        // Connected only when the broker accepted and the peer verified.
        connected_ = rc == 0 && verified;
        peerVerified_ = verified;
    }
    if (rc != 0) {
        // A nonzero rc here is the broker's CONNACK refusal code. Its text comes from
        // mosquitto_connack_string.
        finishConnect(generation, foundation::Error::make(kMqttErrorDomain, rc,
                                                          "connection refused: " +
                                                              std::string(mosquitto_connack_string(rc))));
    } else if (!verified) {
        // Never reached with the verifying context; kept as a last line.
        mosquitto_disconnect(native_->mosq);
        finishConnect(generation, mqttError(MOSQ_ERR_TLS, "broker certificate not verified"));
    } else {
        finishConnect(generation, nullptr);
    }
}

void MqttSession::onDisconnect(int rc) {
    // Only logs. The state reset, failing handlers and delegate call all happen when run's loop
    // ends.
    if (rc != 0) PLATFORM_LOG(foundation::LogLevel::Debug, "mqtt: disconnected by the network or the broker");
}

// Matches the SUBACK to its handler by message id. An unknown id, for example after run has taken
// the pending list, is ignored.
void MqttSession::onSubscribe(int mid, std::vector<int> granted) {
    SubscribeHandler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(pendingSubscriptions_.begin(), pendingSubscriptions_.end(),
                               [mid](const auto& p) { return p.first == mid; });
        if (it == pendingSubscriptions_.end()) return;
        handler = std::move(it->second);
        pendingSubscriptions_.erase(it);
    }
    if (!handler) return;
    ErrorPtr error;
    // Any granted value outside 0 to 2, such as the broker's 128, turns the result into an error
    // whose code is the last such value. The handler still gets the whole granted list.
    for (int q : granted)
        if (q < 0 || q > 2) error = foundation::Error::make(kMqttErrorDomain, q, "subscription refused by the broker");
    dispatch::mainloop::post([weak = weak_from_this(), handler, error, granted] {
        if (weak.lock()) handler(error, granted);
    });
}

void MqttSession::onMessage(std::string topic, foundation::Data data, int qos, bool retained, int mid) {
    postToDelegate([topic = std::move(topic), data = std::move(data), qos, retained, mid](MqttSessionDelegate& d,
                                                                                        MqttSession& s) {
        d.newMessage(s, data, topic, qos, retained, mid);
    });
}

// The delegate is looked up when the call runs, not when it is posted. The lock is released before
// the call, so the delegate may call back into the session.
void MqttSession::postToDelegate(std::function<void(MqttSessionDelegate&, MqttSession&)> call) {
    dispatch::mainloop::post([weak = weak_from_this(), call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<MqttSessionDelegate> target;
        {
            std::lock_guard lock(self->mutex_);
            target = self->delegate_.lock();
        }
        if (target) call(*target, *self);
    });
}

bool MqttSession::waitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Returns connected_ whether the wait ended with an outcome or at the timeout, and returns at
    // once when no attempt is pending. The connect handler has not run yet, because the main loop
    // is not run here.
    outcome_.wait_for(lock, timeout, [this] { return !connecting_; });
    return connected_;
}

bool MqttSession::isConnected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

bool MqttSession::isPeerVerified() const {
    std::lock_guard lock(mutex_);
    // Also requires connected_, so a verified flag left from a closed connection reads false.
    return connected_ && peerVerified_;
}

void MqttSession::subscribe(const std::string& topic, int qos, SubscribeHandler handler) {
    int rc = MOSQ_ERR_NO_CONN;
    {
        std::lock_guard lock(mutex_);
        if (connected_ && native_->mosq) {
            int mid = 0;
            // The library's message id is what onSubscribe later matches against.
            rc = mosquitto_subscribe(native_->mosq, &mid, topic.c_str(), qos);
            // The handler is moved only on success, so on failure it is still intact for the post
            // below.
            if (rc == MOSQ_ERR_SUCCESS) pendingSubscriptions_.emplace_back(mid, std::move(handler));
        }
    }
    // Failures are posted. When not connected, rc stays MOSQ_ERR_NO_CONN.
    if (rc != MOSQ_ERR_SUCCESS && handler)
        dispatch::mainloop::post([weak = weak_from_this(), handler, rc] {
            if (weak.lock()) handler(mqttError(rc, "subscription failed"), {});
        });
}

bool MqttSession::publish(const std::string& topic, const foundation::Data& payload, int qos, bool retain) {
    std::lock_guard lock(mutex_);
    if (!connected_ || !native_->mosq) return false;
    // No message id is requested. The payload size is narrowed to int for the library.
    return mosquitto_publish(native_->mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                             qos, retain) == MOSQ_ERR_SUCCESS;
}

void MqttSession::disconnect() {
    {
        std::lock_guard lock(mutex_);
        // Set before the DISCONNECT goes out, so run treats the end as requested. The thread
        // leaves its loop when mosquitto_loop reports the end.
        userDisconnect_ = true;
        if (native_->mosq) mosquitto_disconnect(native_->mosq);
    }
}

void MqttSession::dropConnection() {
    std::lock_guard lock(mutex_);
    if (!native_->mosq) return;
    int fd = mosquitto_socket(native_->mosq);
    // Shutting the socket down makes the loop see a broken connection. userDisconnect_ is left
    // alone, so the delegate is told of an error.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void MqttSession::stopThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // DISCONNECT is sent only when a network thread exists, so the loop can leave and the join
        // can finish.
        if (thread_.joinable() && native_->mosq) mosquitto_disconnect(native_->mosq);
    }
    if (thread_.joinable()) {
        // A thread cannot join itself, so when called on the network thread it detaches instead.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

}  // namespace net
