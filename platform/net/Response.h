#pragma once

// The outcome of one net::HttpClient transfer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Request.h"

namespace net {

enum class Error {
    None,           // a reply arrived (any HTTP status for send(); 2xx for download())
    Timeout,        // the request's timeout passed
    CannotConnect,  // host unknown, connection refused or unreachable
    NotConnected,   // the device has no network (Reachability): nothing was sent
    Tls,            // handshake failed or the certificate was refused
    Cancelled,      // cancelled, or the client shut down first
    HttpStatus,     // download() only: a reply with a status outside 2xx
    Other,          // anything else: bad request, connection dropped before or during the reply, file error
};

const char* errorName(Error error);

struct Response {
    long status = 0;      // HTTP status; 0 when no reply arrived
    Headers headers;      // of the final reply (after redirects), in order
    std::string body;     // empty for downloads and when Request::onData is set
    std::string url;      // the address finally answered (after redirects)
    Error error = Error::None;
    std::string errorMessage;
    // With Error::Tls: the server's certificate failed verification (chain,
    // host name or pin), as opposed to a handshake that failed otherwise.
    bool certificateRejected = false;

    bool ok() const { return error == Error::None; }
    bool isSuccessStatus() const { return status >= 200 && status < 300; }
    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
    // The file name the reply suggests: Content-Disposition's filename, else the
    // last path component of the address, else "Unknown".
    std::string suggestedFilename() const;
};

}  // namespace net
