#pragma once

// One HTTP request as net::HttpClient sends it: method, address, headers,
// body or multipart parts, timeout and how the server's certificate is
// checked, plus optional streaming callbacks. A plain value; copy freely.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/UrlEncoding.h"

namespace net {

struct Response;

enum class Method { Get, Post };

// Header lines in the order they are sent (or were received).
using Headers = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data body. With an empty `filename` and no
// `path` it is a plain form field; otherwise a file part whose content comes
// from `path` when set, else from `bytes`. A file part from a path without a
// file name takes the path's last component.
struct MultipartPart {
    std::string name;
    std::string filename;
    std::string contentType;  // empty: none for a form field, "application/octet-stream" for a file
    std::string bytes;
    std::optional<std::filesystem::path> path;

    static MultipartPart field(std::string name, std::string value);
    static MultipartPart fileBytes(std::string name, std::string filename, std::string contentType, std::string bytes);
    static MultipartPart filePath(std::string name, std::filesystem::path path, std::string filename = {},
                                  std::string contentType = {});
};

// How the server's certificate is checked. The default verifies the chain
// against the system trust store and the host name. With pinned
// certificates, only they are trusted as anchors (the system store is not
// consulted); a pinned CA, intermediate or the server's own certificate all
// work. Pinned data that is neither PEM nor DER is skipped; with nothing
// usable left the request fails (Error::Other). Switching a
// check off is honoured only together with allowInsecureForTests; without it
// the request fails before anything is sent.
struct Trust {
    bool verifyPeer = true;
    bool verifyHost = true;
    std::optional<std::filesystem::path> pinnedCaPath;  // PEM or DER file
    std::vector<std::string> pinnedCertificates;        // PEM or DER bytes each
    bool allowInsecureForTests = false;

    bool isPinned() const { return pinnedCaPath.has_value() || !pinnedCertificates.empty(); }
};

// Bytes moved so far and the total expected (-1 while unknown).
struct Progress {
    std::int64_t received = 0;
    std::int64_t expected = -1;
};

struct Request {
    Method method = Method::Get;
    std::string url;  // http or https; sent as given (encode it first)
    Headers headers;
    std::string body;                    // POST body (ignored with parts)
    std::vector<MultipartPart> parts;    // non-empty: a multipart/form-data POST
    std::chrono::milliseconds timeout{60000};  // the whole transfer, connecting included
    Trust trust;

    // Optional callbacks, all on the main run loop, all before the completion,
    // none after the request was cancelled.
    // The final response's status and headers, once, before its first body bytes.
    std::function<void(const Response& head)> onResponse;
    // Body bytes as they arrive (neighbouring chunks may be joined). When set,
    // the completion's Response carries no body.
    std::function<void(std::string_view chunk)> onData;
    // Download progress; updates are coalesced, the last one shows the end.
    std::function<void(Progress)> onProgress;

    // GET of `url` with the query fields appended.
    static Request get(std::string url, const QueryFields& query = {});
    // POST of `json` with "Content-Type: application/json".
    static Request postJson(std::string url, std::string json);
    // multipart/form-data POST of `parts`.
    static Request postMultipart(std::string url, std::vector<MultipartPart> parts);

    // Sets a header, replacing any of the same name (names compare without case).
    void setHeader(std::string_view name, std::string value);
    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

}  // namespace net
