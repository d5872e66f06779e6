/*
 * Percent-encodes and decodes URL text and builds query strings. Both encoders share one byte loop
 * that keeps letters, digits and a caller-given punctuation set, and writes every other byte as
 * "%" plus two upper-case hex digits. queryString encodes each name and value as a component and
 * joins them with "=" and "&". appendQuery splices that string in before any "#" fragment.
 */
#include "platform/net/UrlEncoding.h"

namespace net {

namespace {

bool isAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string encode(std::string_view text, std::string_view allowedPunctuation) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isAlnum(c) || (c != '\0' && allowedPunctuation.find(static_cast<char>(c)) != std::string_view::npos)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high nibble picks the first digit and the low nibble the second, so byte 0xE9
            // becomes "%E9".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // i + 2 < size requires both hex digits to lie inside the text, so a trailing "%" or "%4"
        // is copied as is; "%41" decodes to 'A' (4 * 16 + 1 = 65).
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits consumed; the loop's ++i then moves past the escape.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string percentEncodeQuery(std::string_view text) { return encode(text, "-._~!$&'()*+,;=:@/?"); }

std::string percentEncodeQueryComponent(std::string_view text) { return encode(text, "-._~/?"); }

std::string queryString(const QueryFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out.push_back('&');
        out += percentEncodeQueryComponent(name);
        out.push_back('=');
        out += percentEncodeQueryComponent(value);
    }
    return out;
}

std::string appendQuery(std::string_view url, const QueryFields& fields) {
    std::string out(url);
    if (fields.empty()) return out;
    // The fragment is cut off and re-attached after the new fields, so "a?x=1#top" with {b, c}
    // becomes "a?x=1&b=c#top", and a "?" inside the fragment is never mistaken for a query.
    auto fragment = out.find('#');
    std::string tail;
    if (fragment != std::string::npos) {
        tail = out.substr(fragment);
        out.resize(fragment);
    }
    if (out.find('?') == std::string::npos) {
        out.push_back('?');
    } else if (out.back() != '?' && out.back() != '&') {
        out.push_back('&');
    }
    return out + queryString(fields) + tail;
}

}  // namespace net
