#pragma once

// Percent-encoding of URL texts and query strings.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Query fields in the order they are sent.
using QueryFields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte outside the URL-query set (letters, digits,
// "-._~!$&'()*+,;=:@/?"). Used on a whole URL whose query already holds raw
// text (an opening brace becomes "%7B"); an existing "%" is encoded too.
std::string percentEncodeQuery(std::string_view text);

// Percent-encodes one query field name or value: every byte except letters,
// digits and "-._~/?", so "&", "=", "+" and "#" inside a value survive.
std::string percentEncodeQueryComponent(std::string_view text);

// Decodes every "%XX" escape (hex digits of either case); a "%" without two
// hex digits after it stays as it is.
std::string percentDecode(std::string_view text);

// "name=value&name=value", each part encoded with percentEncodeQueryComponent.
std::string queryString(const QueryFields& fields);

// `url` with the fields appended after "?" (or "&" when it already has a query).
// No fields: `url` unchanged.
std::string appendQuery(std::string_view url, const QueryFields& fields);

}  // namespace net
