/*
 * Builds requests and multipart parts, and gives Request and Response one case-insensitive header
 * lookup. It also names error values and derives a download filename from a response.
 */
#include "platform/net/Request.h"

#include <algorithm>
#include <cctype>

#include "platform/net/Response.h"

namespace net {

namespace {

// Sizes are compared first. Each byte goes through tolower as unsigned char, which avoids
// undefined behaviour for bytes above 127.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The first match in list order wins when a name appears more than once.
std::optional<std::string> findHeader(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace

// A plain form field has no filename and no content type.
MultipartPart MultipartPart::field(std::string name, std::string value) {
    MultipartPart part;
    part.name = std::move(name);
    part.bytes = std::move(value);
    return part;
}

MultipartPart MultipartPart::fileBytes(std::string name, std::string filename, std::string contentType,
                                       std::string bytes) {
    MultipartPart part;
    part.name = std::move(name);
    part.filename = std::move(filename);
    part.contentType = std::move(contentType);
    part.bytes = std::move(bytes);
    return part;
}

MultipartPart MultipartPart::filePath(std::string name, std::filesystem::path path, std::string filename,
                                      std::string contentType) {
    MultipartPart part;
    part.name = std::move(name);
    part.path = std::move(path);
    part.filename = std::move(filename);
    part.contentType = std::move(contentType);
    return part;
}

Request Request::get(std::string url, const QueryFields& query) {
    Request request;
    request.method = Method::Get;
    request.url = appendQuery(url, query);
    return request;
}

Request Request::postJson(std::string url, std::string json) {
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.body = std::move(json);
    request.setHeader("Content-Type", "application/json");
    return request;
}

Request Request::postMultipart(std::string url, std::vector<MultipartPart> parts) {
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.parts = std::move(parts);
    return request;
}

void Request::setHeader(std::string_view name, std::string value) {
    // Removes every existing header whose name matches regardless of case, then appends. Setting
    // "Content-Type" therefore replaces "content-type" and moves it to the end.
    std::erase_if(headers, [&](const auto& header) { return sameName(header.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> Request::header(std::string_view name) const { return findHeader(headers, name); }

const char* errorName(Error error) {
    switch (error) {
        case Error::None: return "none";
        case Error::Timeout: return "timeout";
        case Error::CannotConnect: return "cannot connect";
        case Error::NotConnected: return "no network";
        case Error::Tls: return "TLS failure";
        case Error::Cancelled: return "cancelled";
        case Error::HttpStatus: return "HTTP status";
        case Error::Other: return "other";
    }
    // Reached only by values outside the enumerators.
    return "other";
}

std::optional<std::string> Response::header(std::string_view name) const { return findHeader(headers, name); }

std::string Response::suggestedFilename() const {
    // A quoted value ends at the next quote, and an unquoted one at ';'. Only the part after the
    // last '/' or '\\' is kept, so filename="a/b.txt" gives "b.txt". An empty result, ".", or ".."
    // falls back to the URL.
    if (auto disposition = header("Content-Disposition")) {
        std::string_view text = *disposition;
        auto at = text.find("filename=");
        if (at != std::string_view::npos) {
            auto value = text.substr(at + 9);
            if (!value.empty() && value.front() == '"') {
                value.remove_prefix(1);
                value = value.substr(0, value.find('"'));
            } else {
                value = value.substr(0, value.find(';'));
            }
            auto slash = value.find_last_of("/\\");
            if (slash != std::string_view::npos) value.remove_prefix(slash + 1);
            if (!value.empty() && value != "." && value != "..") return std::string(value);
        }
    }
    std::string_view address = url;
    address = address.substr(0, address.find_first_of("?#"));
    auto scheme = address.find("://");
    if (scheme != std::string_view::npos) {
        address.remove_prefix(scheme + 3);
        auto slash = address.find('/');
        address = slash == std::string_view::npos ? std::string_view() : address.substr(slash);
    }
    auto last = address.find_last_of('/');
    if (last != std::string_view::npos) address.remove_prefix(last + 1);
    if (!address.empty() && address != "." && address != "..") return std::string(address);
    return "Unknown";
}

}  // namespace net
