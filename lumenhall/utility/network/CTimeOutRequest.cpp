/*
 * Builds net::Request transfers for GET, JSON POST and multipart POST. All three go through
 * finish(), which applies this serializer's timeout and stored headers in the same way. GET fields
 * are flattened recursively from a value dictionary into query fields.
 */
#include "utility/network/CTimeOutRequest.h"

namespace {

// Nesting is flattened into bracketed names: {"a": {"b": [1, 2]}} gives a[b][]=1 and a[b][]=2. A
// nil value becomes an empty field rather than being dropped.
void appendFields(net::QueryFields& out, const std::string& name, const foundation::Value& value) {
    if (const auto* dict = value.asDict()) {
        for (const auto& [key, item] : *dict) appendFields(out, name + "[" + key + "]", item);
    } else if (const auto* array = value.asArray()) {
        for (const auto& item : *array) appendFields(out, name + "[]", item);
    } else if (value.isNil()) {
        out.emplace_back(name, std::string());
    } else {
        out.emplace_back(name, value.stringValue());
    }
}

}  // namespace

// A linear search keeps the order in which headers were first set; a repeated name keeps its place
// and only takes the new value.
void CTimeOutRequest::setValue(std::string value, const std::string& field) {
    for (auto& header : headers_) {
        if (header.first == field) {
            header.second = std::move(value);
            return;
        }
    }
    headers_.emplace_back(field, std::move(value));
}

net::QueryFields CTimeOutRequest::queryFields(const foundation::Value::Dictionary& fields) {
    net::QueryFields out;
    for (const auto& [key, value] : fields) appendFields(out, key, value);
    return out;
}

net::Request CTimeOutRequest::GET(const std::string& url, const foundation::Value::Dictionary& fields) const {
    return finish(net::Request::get(url, queryFields(fields)));
}

std::optional<net::Request> CTimeOutRequest::POST(const std::string& url,
                                                  const foundation::Value::Dictionary& body) const {
    auto json = foundation::Value(body).toJson();
    // Nothing is built when the body cannot be written as JSON; the caller decides how to fail.
    if (!json) return std::nullopt;
    return finish(net::Request::postJson(url, std::move(*json)));
}

net::Request CTimeOutRequest::multipartPOST(const std::string& url, std::vector<net::MultipartPart> parts) const {
    return finish(net::Request::postMultipart(url, std::move(parts)));
}

// The stored headers are applied after the builder has made the request, so they are set last on
// every transfer.
net::Request CTimeOutRequest::finish(net::Request request) const {
    request.timeout = timeoutInterval_;
    for (const auto& [name, value] : headers_) request.setHeader(name, value);
    return request;
}
