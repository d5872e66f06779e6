#pragma once

// The request serializer of every server request: JSON bodies, headers that
// go with one request only, and a 35-second timeout. It turns a method, an
// address and a body into the transfer that net::HttpClient sends.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/Request.h"

class CTimeOutRequest {
public:
    static constexpr std::chrono::milliseconds kTimeoutInterval{35000};

    std::chrono::milliseconds timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(std::chrono::milliseconds interval) { timeoutInterval_ = interval; }

    // Sets a header, replacing one of the same name; headers go in the order first set.
    void setValue(std::string value, const std::string& field);
    const net::Headers& HTTPRequestHeaders() const { return headers_; }

    // GET of `url` with `fields` appended as query fields: nested dictionaries
    // as "key[sub]", arrays as "key[]", other values by their text form, keys
    // in sorted order.
    net::Request GET(const std::string& url, const foundation::Value::Dictionary& fields) const;
    // POST of `body` as compact JSON with "Content-Type: application/json";
    // nullopt when the body holds something JSON cannot carry (bytes, dates).
    std::optional<net::Request> POST(const std::string& url, const foundation::Value::Dictionary& body) const;
    // multipart/form-data POST of `parts`.
    net::Request multipartPOST(const std::string& url, std::vector<net::MultipartPart> parts) const;

    // The query fields of GET, in the order they are sent.
    static net::QueryFields queryFields(const foundation::Value::Dictionary& fields);

private:
    net::Request finish(net::Request request) const;

    std::chrono::milliseconds timeoutInterval_ = kTimeoutInterval;
    net::Headers headers_;
};
