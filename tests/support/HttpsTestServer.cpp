/*
 * Runs a local HTTPS server for tests: it makes a throwaway CA and a server certificate chosen by
 * Options, and routes every GET, POST, PUT and DELETE to handle(). handle() records the request,
 * then answers with the reply scripted for its method and path, or with 404. The recorded
 * requests, the routes and stopping_ share mutex_, and changed_ wakes waiters on each new record
 * and on stop. The constructor binds, raises the backlog and starts the listener thread before
 * returning; stop(), also run by the destructor, cuts delayed replies short and joins that thread.
 */
#include "tests/support/HttpsTestServer.h"

#include <openssl/evp.h>
#include <sys/socket.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace test {

namespace {

// Deleters so that unique_ptr frees the OpenSSL key and certificate on every path, including when
// a later step throws.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

// A fresh P-256 key; it throws instead of returning null, so a failed set-up ends the constructor.
KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("test server: key generation failed");
    return key;
}

// Builds the extension from its config text in the context of issuer and subject, then frees this
// copy, since X509_add_ext adds a duplicate of it.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("test server: bad certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key`, signed by `issuerKey` (self-signed when issuer is null).
CertPtr makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isCa,
                        const char* subjectAltName, long serial) {
    // Version 2 is X.509 v3 (the field counts from zero). Validity starts an hour back, so a
    // client clock slightly behind still accepts it, and lasts seven days.
    CertPtr cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Lumenhall tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate is its own signer: its issuer name is its own subject, and
    // its extensions are built against itself.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // A CA may only sign certificates; a leaf is CA:FALSE, for server auth, and carries the
    // subject alternative names that host checks are made against.
    if (isCa) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    }
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // A self-signed certificate is signed with its own key, others with the issuer's key; both use
    // SHA-256.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256())) {
        throw std::runtime_error("test server: signing failed");
    }
    return cert;
}

// The CA in PEM form, so that a client can be pointed at it by file path.
void writePem(const std::filesystem::path& path, X509* cert) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("test server: cannot write " + path.string());
    PEM_write_X509(file, cert);
    std::fclose(file);
}

// i2d_X509 allocates the buffer itself when given a null pointer, so it is freed with
// OPENSSL_free; empty when encoding fails.
std::string toDer(X509* cert) {
    unsigned char* out = nullptr;
    int length = i2d_X509(cert, &out);
    std::string der;
    if (length > 0) der.assign(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    return der;
}

// ASCII case-insensitive equality; the four-iterator std::equal is false on a length mismatch, so
// "Content-Type" matches "content-type" but not "Content-Typ".
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// The first header of that name in received order; a later duplicate is never returned.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& name) const {
    auto it = query.find(name);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

// The first part of that name, as a pointer into parts that lives as long as this request; null
// when none.
const RecordedPart* RecordedRequest::part(const std::string& name) const {
    for (const auto& p : parts) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

HttpsTestServer::HttpsTestServer(Certificate certificate) : HttpsTestServer(Options{.certificate = certificate}) {}

// The CA goes both to ca.pem in the temporary folder and to DER bytes, so a test can trust it
// either as a file or in memory.
HttpsTestServer::HttpsTestServer(const Options& options) : dir_("lumenhall-https") {
    KeyPtr caKey = makeKey();
    CertPtr ca = makeCertificate(caKey.get(), "Lumenhall test CA", nullptr, nullptr, true, nullptr, 1);
    caCertPath_ = dir_.path() / "ca.pem";
    writePem(caCertPath_, ca.get());
    caCertDer_ = toDer(ca.get());

    KeyPtr serverKey = makeKey();
    CertPtr serverCert;
    // Trusted names both loopback forms; SelfSigned has the same names but no CA behind it;
    // WrongHost is CA-signed for another host; AddressOnly names only the IP, so a client reaching
    // the server as localhost finds no matching name. Each certificate gets its own serial, 1 to
    // 5.
    const char* loopbackNames = "DNS:localhost,IP:127.0.0.1";
    switch (options.certificate) {
        case Certificate::Trusted:
            serverCert = makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false, loopbackNames, 2);
            break;
        case Certificate::SelfSigned:
            serverCert = makeCertificate(serverKey.get(), "127.0.0.1", nullptr, nullptr, false, loopbackNames, 3);
            break;
        case Certificate::WrongHost:
            serverCert = makeCertificate(serverKey.get(), "wrong.invalid", ca.get(), caKey.get(), false,
                                         "DNS:wrong.invalid", 4);
            break;
        case Certificate::AddressOnly:
            serverCert = makeCertificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false, "IP:127.0.0.1", 5);
            break;
    }

    server_ = std::make_unique<httplib::SSLServer>(serverCert.get(), serverKey.get());
    if (!server_->is_valid()) throw std::runtime_error("test server: TLS set-up failed");
    // By default one request per connection: no idle keep-alive connection
    // ties up a worker or delays stop(); enough workers for many requests at once.
    server_->new_task_queue = [] { return new httplib::ThreadPool(48); };
    // With keepAlive one connection may carry up to 1000 requests.
    if (options.keepAlive) {
        server_->set_keep_alive_max_count(1000);
        server_->set_keep_alive_timeout(1);  // an idle connection holds up stop() no longer than this
    } else {
        server_->set_keep_alive_max_count(1);
    }
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, &response); };
    server_->Get(".*", handler);
    // With discardBodies a POST body is streamed through the reader and only counted, never
    // stored: each part header adds a part with no content, and every chunk counts towards the
    // last part seen and towards the total.
    if (options.discardBodies) {
        server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader) {
            RecordedRequest streamed;
            if (request.is_multipart_form_data()) {
                reader(
                    [&](const httplib::MultipartFormData& part) {
                        streamed.parts.push_back({part.name, part.filename, part.content_type, {}, 0});
                        return true;
                    },
                    [&](const char*, std::size_t length) {
                        if (!streamed.parts.empty()) streamed.parts.back().bytes += length;
                        streamed.bodyBytes += length;
                        return true;
                    });
            } else {
                reader([&](const char*, std::size_t length) {
                    streamed.bodyBytes += length;
                    return true;
                });
            }
            handle(request, &response, &streamed);
        });
    } else {
        server_->Post(".*", handler);
    }
    server_->Put(".*", handler);
    server_->Delete(".*", handler);

    // The socket options callback hands over the listening socket, so that it can be listened on
    // again below with a larger backlog.
    int listening = -1;
    server_->set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    // A fixed port that fails to bind leaves port_ at 0, and the check below then throws.
    if (options.port > 0) {
        port_ = server_->bind_to_port("127.0.0.1", options.port) ? options.port : 0;
    } else {
        port_ = server_->bind_to_any_port("127.0.0.1");
    }
    if (port_ <= 0) throw std::runtime_error("test server: no free port");
    // httplib listens with a backlog of 5; many clients connecting at once
    // would then wait for SYN retries. Listening again raises the backlog.
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    // Waits up to about two seconds (1000 tries of 2 ms) for the listener to run; it does not
    // throw if it is still not running then.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HttpsTestServer::~HttpsTestServer() { stop(); }

// stopping_ is set under the lock before the notify, so a reply waiting out its delay sees it and
// returns at once instead of holding up the join.
void HttpsTestServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string HttpsTestServer::baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

// The reply is copied into a handler that returns the same reply for each request.
void HttpsTestServer::on(const std::string& method, const std::string& path, ScriptedReply reply) {
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

// A later route for the same method and path replaces the earlier one.
void HttpsTestServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[{method, path}] = std::move(handler);
}

// A copy, taken under the lock, so the caller can read it while requests keep arriving.
std::vector<RecordedRequest> HttpsTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

std::vector<RecordedRequest> HttpsTestServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    std::copy_if(recorded_.begin(), recorded_.end(), std::back_inserter(out),
                 [&](const RecordedRequest& r) { return r.path == path; });
    return out;
}

// False on timeout; every recorded request counts, unscripted 404s included.
bool HttpsTestServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return recorded_.size() >= count; });
}

bool HttpsTestServer::waitForRequests(const std::string& path, std::size_t count,
                                      std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(recorded_.begin(), recorded_.end(),
                                                      [&](const RecordedRequest& r) { return r.path == path; })) >= count;
    });
}

// out is the httplib::Response; streamed, when given, carries the body counts from the discarding
// POST route.
void HttpsTestServer::handle(const httplib::Request& request, void* out, const RecordedRequest* streamed) {
    auto& response = *static_cast<httplib::Response*>(out);
    RecordedRequest record;
    record.method = request.method;
    record.path = request.path;
    record.target = request.target;
    record.query.insert(request.params.begin(), request.params.end());
    for (const auto& [name, value] : request.headers) {
        // httplib adds these itself; they were not sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        record.headers.emplace_back(name, value);
    }
    record.body = request.body;
    record.bodyBytes = request.body.size();
    record.remotePort = request.remote_port;
    record.tlsResumed = request.ssl && SSL_session_reused(const_cast<SSL*>(request.ssl)) == 1;
    for (const auto& [name, file] : request.files) {
        record.parts.push_back({file.name, file.filename, file.content_type, file.content, file.content.size()});
    }
    // For a streamed POST the body was never stored, so its counts and parts replace the empty
    // ones taken from the request.
    if (streamed) {
        record.bodyBytes = streamed->bodyBytes;
        record.parts = streamed->parts;
    }

    // The handler is copied out under the lock and called after it is released, so a handler may
    // itself call on() or requests() without deadlocking.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        recorded_.push_back(record);
        auto it = routes_.find({record.method, record.path});
        if (it != routes_.end()) handler = it->second;
    }
    changed_.notify_all();

    ScriptedReply reply;
    if (handler) {
        reply = handler(record);
    } else {
        reply.status = 404;
        reply.body = "not scripted";
        reply.contentType = "text/plain";
    }
    // The delay is waited on changed_, which ends early only when stopping_ is set, since the
    // predicate is checked again on every other notify.
    if (reply.delay.count() > 0) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, reply.delay, [&] { return stopping_; });
    }
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    // The declared length is one byte more than the body and the provider fails at once, so the
    // client gets the status and headers, then a connection closed before any body.
    if (reply.closeConnection) {
        response.status = reply.status;
        response.set_content_provider(
            reply.body.size() + 1, reply.contentType,
            [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    // Left unset for 200, httplib answers a Range request with 206 and the part.
    if (reply.status != 200) response.status = reply.status;
    response.set_content(reply.body, reply.contentType);
}

}  // namespace test
