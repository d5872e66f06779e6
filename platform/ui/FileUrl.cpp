#include "platform/ui/FileUrl.h"

#include "platform/net/UrlEncoding.h"

namespace ui {

namespace {
// ASCII-only lowering, independent of the locale.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
}  // namespace

std::string filePathOfUrl(std::string_view url) {
    static constexpr std::string_view kScheme = "file:";
    if (url.size() < kScheme.size()) return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (lowered(url[i]) != kScheme[i]) return {};
    auto raw = url.substr(kScheme.size());
    if (raw.substr(0, 2) == "//") {  // an authority ("localhost" or none) before the path
        const auto slash = raw.find('/', 2);
        if (slash == std::string_view::npos) return {};
        raw = raw.substr(slash);
    }
    raw = raw.substr(0, raw.find_first_of("?#"));
    const std::string path = net::percentDecode(raw);
    // A decoded NUL (from "%00") would end the path early for C string APIs, so such addresses
    // give empty.
    return path.find('\0') == std::string::npos ? path : std::string();
}

std::string fileUrlOfPath(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path.string()) {
        // Control bytes, space, DEL and the listed punctuation become uppercase hex escapes; bytes
        // from 0x80 up pass through as they are. Example: a space becomes "%20".
        if (c <= 0x20 || c == 0x7F || std::string_view("%\"<>\\^`{|}[]?#").find(static_cast<char>(c)) != std::string_view::npos) {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        } else {
            url += static_cast<char>(c);
        }
    }
    return url;
}

}  // namespace ui
