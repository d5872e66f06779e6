#include "platform/foundation/Value.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace foundation {

namespace {

const Value kNothing;

// Skips blanks as the platform's text-to-number conversions do.
std::size_t skipBlanks(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// The leading decimal integer of a text (leading blanks and a sign allowed;
// none reads as 0); nullopt when its digits do not fit 64 bits, `negative`
// telling past which end.
std::optional<std::int64_t> leadingInteger(const std::string& s, bool& negative) {
    std::size_t i = skipBlanks(s);
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
    std::uint64_t magnitude = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        const auto digit = static_cast<std::uint64_t>(s[i] - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // A magnitude of 2^63 (negative only) wraps to INT64_MIN.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

double leadingReal(const std::string& s) {
    std::size_t i = skipBlanks(s);
    const char* begin = s.c_str() + i;
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(d)) return end == begin ? 0 : d;
    return d;
}

std::string realText(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Prefer the shortest text that reads back as the same number.
    for (int precision = 6; precision < 17; ++precision) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, d);
        if (std::strtod(shorter, nullptr) == d) return shorter;
    }
    return buf;
}

// JSON ------------------------------------------------------------------

// True when the arrays and objects of JSON text nest at most `limit` deep.
// Counted before parsing, so that no deep tree is ever built.
bool jsonNestsWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

// Builds a Value straight from the parser's events, with no JSON tree in
// between. Containers under construction are kept as pointers into their
// parents: a parent does not change while one of its children is open. A
// repeated key keeps its last value.
class ValueBuilder {
public:
    using Json = nlohmann::json;

    explicit ValueBuilder(Value& root) : root_(root) {}

    bool null() { return place(Value::null()); }
    bool boolean(bool b) { return place(Value(b)); }
    bool number_integer(Json::number_integer_t i) { return place(Value(static_cast<std::int64_t>(i))); }
    bool number_unsigned(Json::number_unsigned_t u) {
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return place(Value(static_cast<double>(u)));
        return place(Value(static_cast<std::int64_t>(u)));
    }
    bool number_float(Json::number_float_t d, const Json::string_t&) { return place(Value(d)); }
    bool string(Json::string_t& s) { return place(Value(std::string(s))); }
    bool binary(Json::binary_t&) { return false; }  // JSON text has none
    bool start_object(std::size_t) {
        open_.push_back(&slot());
        *open_.back() = Value(Value::Dictionary{});
        return true;
    }
    bool key(Json::string_t& k) {
        key_ = &(*open_.back()->asDict())[k];
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back(&slot());
        *open_.back() = Value(Value::Array{});
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }
    // Why the text was refused, once the parser answered false.
    const std::string& error() const { return error_; }

private:
    // Where the next value goes: the root, the entry of the last key, or a new array element.
    Value& slot() {
        if (open_.empty()) return root_;
        if (auto* array = open_.back()->asArray()) return array->emplace_back();
        return *key_;
    }
    bool place(Value v) {
        slot() = std::move(v);
        return true;
    }

    Value& root_;
    std::vector<Value*> open_;
    Value* key_ = nullptr;
    std::string error_;
};

// The length of the well-formed UTF-8 sequence at the start of `s` (1-4), or 0
// where it is not one: a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF or cut short.
std::size_t utf8SequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// The JSON text of a value, written as the JSON library writes it (keys in
// their order, the same escapes, reals in its shortest form) without building
// the library's tree first. `indent` < 0: compact; otherwise that many blanks a
// level, one member a line.
class JsonWriter {
public:
    explicit JsonWriter(int indent) : indent_(indent) {}

    bool write(const Value& v, std::size_t depth = 0) {
        if ((v.isArray() || v.isDictionary()) && depth >= kMaxNestingDepth) return false;
        switch (v.type()) {
            case Value::Type::Null: out_ += "null"; return true;
            case Value::Type::Bool: out_ += v.boolValue() ? "true" : "false"; return true;
            case Value::Type::Integer: out_ += std::to_string(v.intValue()); return true;
            case Value::Type::Real:
                if (!std::isfinite(v.doubleValue())) return false;
                out_ += nlohmann::json(v.doubleValue()).dump();
                return true;
            case Value::Type::String: return string(*v.asString());
            case Value::Type::Array: {
                const auto& items = *v.asArray();
                if (items.empty()) {
                    out_ += "[]";
                    return true;
                }
                out_ += '[';
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i > 0) out_ += ',';
                    newline(depth + 1);
                    if (!write(items[i], depth + 1)) return false;
                }
                newline(depth);
                out_ += ']';
                return true;
            }
            case Value::Type::Dictionary: {
                const auto& members = *v.asDict();
                if (members.empty()) {
                    out_ += "{}";
                    return true;
                }
                out_ += '{';
                bool first = true;
                for (const auto& [key, item] : members) {
                    if (!first) out_ += ',';
                    first = false;
                    newline(depth + 1);
                    if (!string(key)) return false;
                    out_ += indent_ < 0 ? ":" : ": ";
                    if (!write(item, depth + 1)) return false;
                }
                newline(depth);
                out_ += '}';
                return true;
            }
            default: return false;
        }
    }

    std::string take() { return std::move(out_); }

private:
    void newline(std::size_t depth) {
        if (indent_ < 0) return;
        out_ += '\n';
        out_.append(depth * static_cast<std::size_t>(indent_), ' ');
    }

    // A quoted text; false for text that is not UTF-8.
    bool string(std::string_view text) {
        const auto plain = [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
        };
        out_ += '"';
        for (std::size_t i = 0; i < text.size();) {
            if (plain(text[i])) {  // a run of what stays as it is, at once
                const auto end = std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), plain);
                const auto length = static_cast<std::size_t>(end - text.begin()) - i;
                out_.append(text.substr(i, length));
                i += length;
                continue;
            }
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x80) {
                const std::size_t length = utf8SequenceLength(text.substr(i));
                if (length == 0) return false;
                out_.append(text.substr(i, length));
                i += length;
                continue;
            }
            switch (text[i]) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default: {  // the other control characters
                    char escaped[7];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
                    out_ += escaped;
                }
            }
            ++i;
        }
        out_ += '"';
        return true;
    }

    const int indent_;
    std::string out_;
};

std::optional<std::string> dumpJson(const Value& v, int indent) {
    JsonWriter writer(indent);
    if (!writer.write(v)) return std::nullopt;  // what JSON cannot carry, or text that is not UTF-8
    return writer.take();
}

// Property lists --------------------------------------------------------

// Seconds between 1970-01-01 and 2001-01-01, the plist epoch.
constexpr double kPlistEpochOffset = 978307200.0;
// The dates a property list carries, in seconds since 1970: the years 1000 to
// 9999, whose XML form has four digits.
constexpr double kEarliestPlistDate = -30610224000.0;
constexpr double kLatestPlistDate = 253402300799.0;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

bool plistDateInRange(double secondsSince1970) {
    return std::isfinite(secondsSince1970) && secondsSince1970 >= kEarliestPlistDate &&
           secondsSince1970 <= kLatestPlistDate;
}

std::uint64_t bigEndian(const unsigned char* p, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
    return v;
}

double bigEndianDouble(const unsigned char* p) {
    const std::uint64_t bits = bigEndian(p, 8);
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// XML property lists: XML has no NUL character (NULs that merely pad the end
// are let through), and arrays and dictionaries nest at most `limit` deep.
// libplist would give a NUL inside a text or key to its own asserting getters
// and frees a deep tree recursively, so both are refused before it parses.
bool checkXmlPlist(std::string_view xml, std::size_t limit, std::string& why) {
    const std::size_t end = xml.find_last_not_of('\0');
    if (end == std::string_view::npos) {
        why = "only NUL bytes";
        return false;
    }
    xml = xml.substr(0, end + 1);
    if (xml.find('\0') != std::string_view::npos) {
        why = "a NUL character";
        return false;
    }
    auto startsWith = [&](std::size_t at, std::string_view what) { return xml.substr(at, what.size()) == what; };
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
    };
    auto skipPast = [&](std::size_t from, std::string_view close) {
        const std::size_t at = xml.find(close, from);
        return at == std::string_view::npos ? xml.size() : at + close.size();
    };
    std::size_t depth = 0;
    std::size_t i = 0;
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        if (startsWith(i, "<!--")) {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (startsWith(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
            continue;
        }
        const bool closing = startsWith(i + 1, "/");
        const std::size_t nameStart = i + (closing ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < xml.size() && isNameChar(xml[nameEnd])) ++nameEnd;
        const std::string_view name = xml.substr(nameStart, nameEnd - nameStart);
        const std::size_t tagEnd = xml.find('>', nameEnd);
        const bool container = name == "array" || name == "dict";
        if (container && closing) {
            if (depth > 0) --depth;
        } else if (container && !(tagEnd != std::string_view::npos && xml[tagEnd - 1] == '/')) {
            if (++depth > limit) {
                why = "nesting deeper than " + std::to_string(limit);
                return false;
            }
        }
        i = tagEnd == std::string_view::npos ? xml.size() : tagEnd + 1;
    }
    return true;
}

// Binary property lists ("bplist00"), read from the trailer and the offset
// table alone: no text (ASCII or UTF-16) holding NUL, no date outside the years
// 1-9999 or not a number, no container referring to itself, arrays and
// dictionaries nested at most `limit` deep, and no more values than the
// document has bytes (libplist copies an object for every reference to it, so
// containers shared level upon level would multiply). Anything this walk
// cannot read is refused as well, so that libplist only ever parses what was
// checked.
bool checkBinaryPlist(std::string_view text, std::size_t limit, std::string& why) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    auto refuse = [&](std::string message) {
        why = std::move(message);
        return false;
    };
    constexpr std::size_t kHeader = 8;
    constexpr std::size_t kTrailer = 32;
    if (size < kHeader + kTrailer + 1) return refuse("a truncated binary plist");
    const unsigned char* trailer = bytes + size - kTrailer;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    const std::size_t dataEnd = size - kTrailer;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 || top >= objectCount ||
        tableOffset < kHeader || tableOffset > dataEnd || objectCount > (dataEnd - tableOffset) / offsetSize)
        return refuse("an unreadable binary plist trailer");

    auto objectOffset = [&](std::uint64_t index) {
        return bigEndian(bytes + tableOffset + index * offsetSize, offsetSize);
    };
    // The element count of the object at `at` and where its contents start.
    auto countAt = [&](std::size_t at, std::uint64_t& count, std::size_t& contents) {
        count = bytes[at] & 0x0F;
        contents = at + 1;
        if (count != 0x0F) return true;
        if (contents >= dataEnd || (bytes[contents] & 0xF0) != 0x10 || (bytes[contents] & 0x0F) > 3) return false;
        const std::size_t width = std::size_t{1} << (bytes[contents] & 0x0F);
        if (width > dataEnd - contents - 1) return false;
        count = bigEndian(bytes + contents + 1, width);
        contents += 1 + width;
        return true;
    };
    // The references a container holds (none for other objects); read again
    // in the walk below, once the loop has checked every object.
    struct Refs {
        std::size_t start = 0;
        std::uint64_t count = 0;
    };
    auto refsOf = [&](std::uint64_t index) {
        Refs r;
        const std::size_t at = objectOffset(index);
        const unsigned kind = bytes[at] >> 4;
        if ((kind == 0xA || kind == 0xC || kind == 0xD) && countAt(at, r.count, r.start)) {
            if (kind == 0xD) r.count *= 2;
        } else {
            r = {};
        }
        return r;
    };
    for (std::uint64_t index = 0; index < objectCount; ++index) {
        const std::uint64_t at = objectOffset(index);
        if (at < kHeader || at >= tableOffset) return refuse("an object outside a binary plist");
        const unsigned kind = bytes[at] >> 4;
        std::uint64_t count = 0;
        std::size_t contents = 0;
        switch (kind) {
            case 0x3: {  // date
                if (bytes[at] != 0x33 || at + 9 > tableOffset) return refuse("an unreadable date");
                if (!plistDateInRange(bigEndianDouble(bytes + at + 1) + kPlistEpochOffset))
                    return refuse("a date outside the years 1000-9999");
                break;
            }
            case 0x5:    // ASCII text
            case 0x6: {  // UTF-16 text
                if (!countAt(at, count, contents)) return refuse("an unreadable text");
                const std::uint64_t unit = kind == 0x6 ? 2 : 1;
                if (count > (tableOffset - contents) / unit) return refuse("a text outside a binary plist");
                for (std::uint64_t k = 0; k < count; ++k) {
                    const unsigned char* c = bytes + contents + k * unit;
                    if (c[0] == 0 && (unit == 1 || c[1] == 0)) return refuse("a NUL character");
                }
                break;
            }
            case 0xA:    // array
            case 0xC:    // set
            case 0xD: {  // dictionary: keys, then values
                if (!countAt(at, count, contents)) return refuse("an unreadable container");
                if (kind == 0xD) {
                    if (count > UINT64_MAX / 2) return refuse("an unreadable container");
                    count *= 2;
                }
                if (count > (tableOffset - contents) / refSize) return refuse("a container outside a binary plist");
                break;
            }
            default: break;
        }
    }

    // The deepest nesting and the number of values below the top object: a
    // walk with an explicit stack, each object computed once. The document is
    // at most 4 GiB (UINT32_MAX bytes), so a count of values that stays within
    // its size fits 32 bits, and a height within the limit 16.
    const std::uint64_t maxValues = size;
    std::vector<std::uint32_t> values(objectCount, 0);  // 0 while not known
    std::vector<std::uint16_t> height(objectCount, 0);
    std::vector<bool> onPath(objectCount, false);
    struct Frame {
        std::uint64_t object;
        Refs refs;
        std::uint64_t next = 0;
        std::uint16_t deepest = 0;  // of the children seen so far
        std::uint64_t values = 1;   // itself and the children seen so far
    };
    std::vector<Frame> path{{top, refsOf(top)}};
    onPath[top] = true;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.refs.count) {
            const std::uint64_t child = bigEndian(bytes + frame.refs.start + frame.next * refSize, refSize);
            ++frame.next;
            if (child >= objectCount) return refuse("a reference outside a binary plist");
            if (onPath[child]) return refuse("a container inside itself");
            Refs childRefs;
            if (values[child] == 0) {
                childRefs = refsOf(child);
                if (childRefs.count == 0) {
                    const unsigned kind = bytes[objectOffset(child)] >> 4;
                    height[child] = kind == 0xA || kind == 0xC || kind == 0xD ? 1 : 0;
                    values[child] = 1;
                }
            }
            if (values[child] != 0) {
                frame.deepest = std::max(frame.deepest, height[child]);
                frame.values += values[child];
                if (frame.values > maxValues) return refuse("more values than bytes");
            } else {
                if (path.size() >= limit) return refuse("nesting deeper than " + std::to_string(limit));
                onPath[child] = true;
                path.push_back({child, childRefs});
            }
            continue;
        }
        const auto done = static_cast<std::uint16_t>(frame.deepest + 1);
        const std::uint64_t count = frame.values;
        height[frame.object] = done;
        values[frame.object] = static_cast<std::uint32_t>(count);
        onPath[frame.object] = false;
        path.pop_back();
        if (!path.empty()) {
            path.back().deepest = std::max(path.back().deepest, done);
            path.back().values += count;
            if (path.back().values > maxValues) return refuse("more values than bytes");
        }
    }
    if (height[top] > limit) return refuse("nesting deeper than " + std::to_string(limit));
    return true;
}

// libplist 2.2 hands dates out and takes them in as 32-bit seconds, which
// cannot hold the years before 1933 or after 2069; inside it keeps 64 bits.
// So a date goes through the binary form, which holds it as a double.
std::optional<double> plistDateSeconds(plist_t node) {
    PlistPtr copy(plist_copy(node));
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(copy.get(), &bin, &length);
    if (!bin) return std::nullopt;
    // "bplist00", then the one object: marker 0x33 and a big-endian double.
    std::optional<double> seconds;
    const auto* b = reinterpret_cast<const unsigned char*>(bin);
    if (length >= 17 && std::memcmp(b, "bplist00", 8) == 0 && b[8] == 0x33) seconds = bigEndianDouble(b + 9);
    plist_to_bin_free(bin);
    return seconds;
}

plist_t newPlistDate(double secondsSince2001) {
    // A binary plist of one date object: header, object, offset table, trailer.
    unsigned char bin[8 + 9 + 1 + 32] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x33};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &secondsSince2001, sizeof bits);
    for (int i = 0; i < 8; ++i) bin[9 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    bin[17] = 8;  // the object's offset
    unsigned char* trailer = bin + 18;
    trailer[6] = 1;   // offset size
    trailer[7] = 1;   // reference size
    trailer[15] = 1;  // one object
    trailer[31] = 17; // offset table
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bin), sizeof bin, &node);
    if (node && plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        return nullptr;
    }
    return node;
}

// Null when the node holds what a Value cannot carry whole; the document was
// checked before parsing, this is the second line.
std::optional<Value> fromPlistNode(plist_t node, std::size_t depth = 0) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            if (!s) return Value(std::string());
            if (std::strlen(s) != length) return std::nullopt;  // holds NUL
            // Text that is not UTF-8 could not be written back (binary plists keep text as UTF-16).
            if (!text::isValidUtf8(std::string_view(s, length))) return std::nullopt;
            return Value(std::string(s, length));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            Data d(bytes, bytes + length);
            std::free(bytes);
            return Value(std::move(d));
        }
        case PLIST_DATE: {
            auto seconds = plistDateSeconds(node);
            if (!seconds || !plistDateInRange(*seconds + kPlistEpochOffset)) return std::nullopt;
            return Value(Date{*seconds + kPlistEpochOffset});
        }
        case PLIST_ARRAY: {
            if (depth >= kMaxNestingDepth) return std::nullopt;
            Value::Array a;
            std::uint32_t n = plist_array_get_size(node);
            a.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                auto item = fromPlistNode(plist_array_get_item(node, i), depth + 1);
                if (!item) return std::nullopt;
                a.push_back(std::move(*item));
            }
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            if (depth >= kMaxNestingDepth) return std::nullopt;
            Value::Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            std::unique_ptr<void, decltype(&std::free)> iterOwner(it, &std::free);
            while (it) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!key) break;
                std::unique_ptr<char, decltype(&std::free)> keyOwner(key, &std::free);
                if (!text::isValidUtf8(key)) return std::nullopt;
                auto value = fromPlistNode(item, depth + 1);
                if (!value) return std::nullopt;
                d.emplace(key, std::move(*value));
            }
            return Value(std::move(d));
        }
        case PLIST_UID: {
            std::uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        default: return Value();
    }
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Text a plist carries and reads back unchanged: UTF-8 without NUL.
bool plistText(const std::string& s) { return !holdsNul(s) && text::isValidUtf8(s); }

plist_t toPlistNode(const Value& v, std::size_t depth = 0) {
    switch (v.type()) {
        case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
        case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(v.intValue()));
        case Value::Type::Real: return plist_new_real(v.doubleValue());
        case Value::Type::String:
            if (!plistText(*v.asString())) return nullptr;
            return plist_new_string(v.asString()->c_str());
        case Value::Type::Data: {
            const auto& d = *v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date: {
            const double seconds = v.asDate()->secondsSince1970;
            if (!plistDateInRange(seconds)) return nullptr;
            return newPlistDate(seconds - kPlistEpochOffset);
        }
        case Value::Type::Array: {
            if (depth >= kMaxNestingDepth) return nullptr;
            plist_t a = plist_new_array();
            for (const auto& item : *v.asArray()) {
                plist_t child = toPlistNode(item, depth + 1);
                if (!child) {
                    plist_free(a);
                    return nullptr;
                }
                plist_array_append_item(a, child);
            }
            return a;
        }
        case Value::Type::Dictionary: {
            if (depth >= kMaxNestingDepth) return nullptr;
            plist_t d = plist_new_dict();
            for (const auto& [key, item] : *v.asDict()) {
                plist_t child = !plistText(key) ? nullptr : toPlistNode(item, depth + 1);
                if (!child) {
                    plist_free(d);
                    return nullptr;
                }
                plist_dict_set_item(d, key.c_str(), child);
            }
            return d;
        }
        default: return nullptr;
    }
}

}  // namespace

const Value& nothing() { return kNothing; }

Value Value::null() {
    Value v;
    v.v_ = NullTag{};
    return v;
}

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

Value Value::dict(std::initializer_list<std::pair<const std::string, Value>> items) {
    Dictionary d;
    for (const auto& [key, value] : items)
        if (!value.isNothing()) d.insert_or_assign(key, value);
    return Value(std::move(d));
}

std::optional<std::int64_t> integerFromReal(double real) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(real >= -kTwoTo63 && real < kTwoTo63)) return std::nullopt;  // NaN fails both
    return static_cast<std::int64_t>(real);
}

std::int64_t Value::intValue() const {
    if (auto exact = checkedIntValue()) return *exact;
    if (const auto* real = std::get_if<double>(&v_)) {
        if (!std::isfinite(*real)) return 0;
        return *real < 0 ? INT64_MIN : INT64_MAX;
    }
    bool negative = false;
    (void)leadingInteger(std::get<std::string>(v_), negative);
    return negative ? INT64_MIN : INT64_MAX;
}

std::optional<std::int64_t> Value::checkedIntValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return std::get<std::int64_t>(v_);
        case Type::Real: return integerFromReal(std::get<double>(v_));
        case Type::String: {
            bool negative = false;
            return leadingInteger(std::get<std::string>(v_), negative);
        }
        default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Real: return std::get<double>(v_);
        case Type::String: return leadingReal(std::get<std::string>(v_));
        case Type::Date: return std::get<foundation::Date>(v_).secondsSince1970;
        default: return 0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_);
        case Type::Integer: return std::get<std::int64_t>(v_) != 0;
        case Type::Real: return std::get<double>(v_) != 0;
        case Type::String: {
            const auto& s = std::get<std::string>(v_);
            std::size_t i = skipBlanks(s);
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            while (i < s.size() && s[i] == '0') ++i;
            if (i >= s.size()) return false;
            char c = s[i];
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        default: return false;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
        case Type::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case Type::Real: return realText(std::get<double>(v_));
        case Type::String: return std::get<std::string>(v_);
        default: return {};
    }
}

const Value& Value::operator[](std::string_view key) const {
    const auto* d = asDict();
    if (!d) return kNothing;
    auto it = d->find(key);
    return it == d->end() ? kNothing : it->second;
}

bool Value::has(std::string_view key) const {
    const auto* d = asDict();
    return d && d->find(key) != d->end();
}

void Value::set(std::string_view key, Value value) {
    if (!isDictionary()) v_ = Dictionary{};
    auto& d = std::get<Dictionary>(v_);
    if (value.isNothing()) {
        if (auto it = d.find(key); it != d.end()) d.erase(it);
        return;
    }
    d.insert_or_assign(std::string(key), std::move(value));
}

void Value::remove(std::string_view key) {
    if (auto* d = asDict()) {
        if (auto it = d->find(key); it != d->end()) d->erase(it);
    }
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (const auto* d = asDict())
        for (const auto& entry : *d) out.push_back(entry.first);
    return out;
}

const Value& Value::operator[](std::size_t index) const {
    const auto* a = asArray();
    if (!a || index >= a->size()) return kNothing;
    return (*a)[index];
}

void Value::append(Value value) {
    if (!isArray()) v_ = Array{};
    std::get<Array>(v_).push_back(std::move(value));
}

std::size_t Value::count() const {
    if (const auto* a = asArray()) return a->size();
    if (const auto* d = asDict()) return d->size();
    return 0;
}

bool operator==(const Value& a, const Value& b) {
    // Numbers compare by value across integer and real, as the platform's numbers do.
    if (a.isNumber() && b.isNumber() && a.type() != b.type() && !a.isBool() && !b.isBool())
        return a.doubleValue() == b.doubleValue();
    return a.v_ == b.v_;
}

namespace {

// 0.0 and -0.0 are written apart.
bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

bool Value::isIdenticalTo(const Value& other) const {
    if (type() != other.type()) return false;
    switch (type()) {
        case Type::Real: return sameBits(std::get<double>(v_), std::get<double>(other.v_));
        case Type::Date: return sameBits(asDate()->secondsSince1970, other.asDate()->secondsSince1970);
        case Type::Array: {
            const Array &a = *asArray(), &b = *other.asArray();
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](const Value& x, const Value& y) { return x.isIdenticalTo(y); });
        }
        case Type::Dictionary: {
            const Dictionary &a = *asDict(), &b = *other.asDict();
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                       return x.first == y.first && x.second.isIdenticalTo(y.second);
                   });
        }
        default: return v_ == other.v_;  // one type: nothing, null, Boolean, integer, text, data
    }
}

std::optional<Value> Value::fromJson(std::string_view text) {
    // JSON text holds no raw NUL; the parser would take one for the end of the text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        PLATFORM_LOG(foundation::LogLevel::Info, "JSON parse failed: a raw NUL at byte " + std::to_string(nul));
        return std::nullopt;
    }
    if (!jsonNestsWithin(text, kMaxNestingDepth)) {
        PLATFORM_LOG(2, "JSON refused: nested deeper than " + std::to_string(kMaxNestingDepth));
        return std::nullopt;
    }
    Value root;
    ValueBuilder builder(root);
    if (!nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
        PLATFORM_LOG(foundation::LogLevel::Info, "JSON parse failed: " + builder.error());
        return std::nullopt;
    }
    return root;
}

std::optional<std::string> Value::toJson() const { return dumpJson(*this, -1); }

std::optional<std::string> Value::toJsonPretty() const { return dumpJson(*this, 2); }

std::optional<Value> Value::fromPlist(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    std::string why;
    const bool binary = bytes.substr(0, 8) == "bplist00";
    if (!(binary ? checkBinaryPlist(bytes, kMaxNestingDepth, why) : checkXmlPlist(bytes, kMaxNestingDepth, why))) {
        PLATFORM_LOG(2, "property list refused, " + std::to_string(bytes.size()) + " bytes: " + why);
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) {
        PLATFORM_LOG(foundation::LogLevel::Info, "property list parse failed, " + std::to_string(bytes.size()) + " bytes");
        return std::nullopt;
    }
    PlistPtr owner(root);
    auto value = fromPlistNode(root);
    if (!value) PLATFORM_LOG(2, "property list refused: it holds what a value cannot carry");
    return value;
}

std::optional<std::string> Value::toXmlPlist() const {
    plist_t root = toPlistNode(*this);
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (!xml) return std::nullopt;
    std::string out(xml, length);
    plist_to_xml_free(xml);
    return out;
}

std::optional<std::string> Value::toBinaryPlist() const {
    plist_t root = toPlistNode(*this);
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    if (!bin) return std::nullopt;
    std::string out(bin, length);
    plist_to_bin_free(bin);
    return out;
}

std::string describe(const Value& value) {
    switch (value.type()) {
        case Value::Type::Nothing: return "(nothing)";
        case Value::Type::Null: return "null";
        case Value::Type::Bool: return value.boolValue() ? "true" : "false";
        case Value::Type::Integer:
        case Value::Type::Real: return value.stringValue();
        case Value::Type::String: return nlohmann::json(*value.asString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        case Value::Type::Data: {
            static const char* kHex = "0123456789abcdef";
            std::string out = "<";
            for (auto b : *value.asData()) {
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            return out + ">";
        }
        case Value::Type::Date: return "@" + realText(value.asDate()->secondsSince1970);
        case Value::Type::Array: {
            std::string out = "[";
            for (const auto& item : *value.asArray()) out += (out.size() > 1 ? "," : "") + describe(item);
            return out + "]";
        }
        case Value::Type::Dictionary: {
            std::string out = "{";
            for (const auto& [key, item] : *value.asDict())
                out += (out.size() > 1 ? "," : "") + describe(Value(key)) + ":" + describe(item);
            return out + "}";
        }
    }
    return {};
}

void PrintTo(const Value& value, std::ostream* os) { *os << describe(value); }

}  // namespace foundation
