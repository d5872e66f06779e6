#pragma once

// net::HttpClient sends HTTP(S) requests over libcurl. One worker thread per
// client drives every transfer through one curl multi handle, so many
// requests are in flight at once and none blocks the caller. Every
// completion runs exactly once, on the main run loop (dispatch::mainloop),
// also on failure and after cancel(). All members are safe from any thread.
//
// Transfers of one client share its connections (kept open for further
// requests to the same host) and its TLS sessions. A connection or session
// serves only a request to the same host and port with the same certificate
// checks (trusted CA file or pinned certificates, verify options), and the
// server's certificate is checked on every connection.
//
// A request is sent once. When a reused connection turns out dead before any
// reply, a GET goes again on a fresh connection; a POST whose body has gone
// out, and may have reached the server, fails with Error::Other instead. A
// redirect that keeps the method (307, 308) sends the body to the new address.
//
// Header values and bodies are never logged: a log line names the method,
// the address without its query, the header names and the body length.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

namespace detail {
struct Transfer;
class Engine;
}  // namespace detail

// A handle on a started transfer. Copies refer to the same transfer; an
// empty handle does nothing.
class Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) {}

    // Stops the transfer. Unless its completion has already run, the
    // completion then reports Error::Cancelled (a download leaves no file),
    // and no further onResponse/onData/onProgress callbacks run. Any thread.
    void cancel();
    bool isCancelled() const;
    std::uint64_t identifier() const;
    explicit operator bool() const { return transfer_ != nullptr; }

private:
    std::shared_ptr<detail::Transfer> transfer_;
};

class HttpClient {
public:
    using Completion = std::function<void(Response)>;

    HttpClient();
    // Cancels what is still in flight (their completions report Cancelled)
    // and stops the worker thread, waiting for it.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client (foundation::SharedInstances).
    static HttpClient& shared();

    // Sends the request; the reply body is collected into Response::body
    // (unless the request streams it through onData). A collected body larger
    // than 32 MB ends the transfer with Error::Other. Any HTTP status counts
    // as a reply (Error::None); transport failures set `error`. A malformed
    // request (bad address, header with a line break, unreadable file part,
    // certificate checks off without allowInsecureForTests) fails with
    // Error::Other before anything is sent; while the device has no network
    // (Reachability::deviceHasNetwork) every request and download fails with
    // Error::NotConnected.
    Task send(Request request, Completion completion);

    // Downloads the reply body into `destination`: it is written to a
    // temporary file in the same folder, which replaces `destination` only
    // when the transfer ends with a 2xx status; otherwise `destination` is
    // left as it was, and a non-2xx status gives Error::HttpStatus. The
    // folder must exist. Progress goes to the request's onProgress.
    Task download(Request request, std::filesystem::path destination, Completion completion);

    // Replies held: from holdReplies() to releaseReplies() what arrives for
    // any transfer (heads, data, progress, completions) waits, and then
    // reaches the main run loop in the order it arrived, after what was
    // posted there meanwhile. The device holds them over the launch, so that
    // the first screen shows what the application had stored and the replies
    // update it after. Any thread; process-wide.
    static void holdReplies();
    static void releaseReplies();
    // How many deliveries wait now.
    static std::size_t heldReplies();

    // The CA file trusted when a request pins nothing. Default (nullopt): the
    // system trust store. Tests point it at the CA they generate.
    void setSystemCaFile(std::optional<std::filesystem::path> path);

private:
    std::shared_ptr<detail::Engine> engine_;
};

}  // namespace net
