#include "platform/foundation/Value.h"

#include <plist/plist.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/foundation/Log.h"

namespace foundation {

namespace {

const Value kNothing;

// Skips blanks as the platform's text-to-number conversions do.
std::size_t skipBlanks(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::int64_t leadingInteger(const std::string& s) {
    std::size_t i = skipBlanks(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Saturate rather than overflow on absurdly long digit runs.
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        unsigned digit = static_cast<unsigned>(s[i] - '0');
        if (magnitude > (static_cast<unsigned long long>(INT64_MAX) - digit) / 10) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    if (overflow) return negative ? INT64_MIN : INT64_MAX;
    return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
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

Value fromJsonNode(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return Value::null();
        case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::json::value_t::number_integer: return Value(j.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
            return Value(static_cast<std::int64_t>(u));
        }
        case nlohmann::json::value_t::number_float: return Value(j.get<double>());
        case nlohmann::json::value_t::string: return Value(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (const auto& item : j) a.push_back(fromJsonNode(item));
            return Value(std::move(a));
        }
        case nlohmann::json::value_t::object: {
            Value::Dictionary d;
            for (auto it = j.begin(); it != j.end(); ++it) d.emplace(it.key(), fromJsonNode(it.value()));
            return Value(std::move(d));
        }
        default: return Value::null();
    }
}

bool toJsonNode(const Value& v, nlohmann::json& out) {
    switch (v.type()) {
        case Value::Type::Null: out = nullptr; return true;
        case Value::Type::Bool: out = v.boolValue(); return true;
        case Value::Type::Integer: out = v.intValue(); return true;
        case Value::Type::Real:
            if (!std::isfinite(v.doubleValue())) return false;
            out = v.doubleValue();
            return true;
        case Value::Type::String: out = *v.asString(); return true;
        case Value::Type::Array: {
            out = nlohmann::json::array();
            for (const auto& item : *v.asArray()) {
                nlohmann::json j;
                if (!toJsonNode(item, j)) return false;
                out.push_back(std::move(j));
            }
            return true;
        }
        case Value::Type::Dictionary: {
            out = nlohmann::json::object();
            for (const auto& [key, item] : *v.asDict()) {
                nlohmann::json j;
                if (!toJsonNode(item, j)) return false;
                out[key] = std::move(j);
            }
            return true;
        }
        default: return false;
    }
}

std::optional<std::string> dumpJson(const Value& v, int indent) {
    nlohmann::json j;
    if (!toJsonNode(v, j)) return std::nullopt;
    try {
        return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

// Property lists --------------------------------------------------------

// Seconds between 1970-01-01 and 2001-01-01, the plist epoch.
constexpr double kPlistEpochOffset = 978307200.0;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Value fromPlistNode(plist_t node) {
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
            char* s = nullptr;
            plist_get_string_val(node, &s);
            std::string text = s ? s : "";
            std::free(s);
            return Value(std::move(text));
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
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return Value(Date{sec + usec / 1e6 + kPlistEpochOffset});
        }
        case PLIST_ARRAY: {
            Value::Array a;
            std::uint32_t n = plist_array_get_size(node);
            a.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) a.push_back(fromPlistNode(plist_array_get_item(node, i)));
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            Value::Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            while (it) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!key) break;
                d.emplace(key, fromPlistNode(item));
                std::free(key);
            }
            std::free(it);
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

plist_t toPlistNode(const Value& v) {
    switch (v.type()) {
        case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
        case Value::Type::Integer: return plist_new_uint(static_cast<std::uint64_t>(v.intValue()));
        case Value::Type::Real: return plist_new_real(v.doubleValue());
        case Value::Type::String: return plist_new_string(v.asString()->c_str());
        case Value::Type::Data: {
            const auto& d = *v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date: {
            double s = v.asDate()->secondsSince1970 - kPlistEpochOffset;
            double whole = std::floor(s);
            return plist_new_date(static_cast<std::int32_t>(whole),
                                  static_cast<std::int32_t>(std::lround((s - whole) * 1e6)));
        }
        case Value::Type::Array: {
            plist_t a = plist_new_array();
            for (const auto& item : *v.asArray()) {
                plist_t child = toPlistNode(item);
                if (!child) {
                    plist_free(a);
                    return nullptr;
                }
                plist_array_append_item(a, child);
            }
            return a;
        }
        case Value::Type::Dictionary: {
            plist_t d = plist_new_dict();
            for (const auto& [key, item] : *v.asDict()) {
                plist_t child = toPlistNode(item);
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

std::int64_t Value::intValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer: return std::get<std::int64_t>(v_);
        case Type::Real: {
            double d = std::get<double>(v_);
            if (!std::isfinite(d)) return 0;
            if (d >= 9.2e18) return INT64_MAX;
            if (d <= -9.2e18) return INT64_MIN;
            return static_cast<std::int64_t>(d);
        }
        case Type::String: return leadingInteger(std::get<std::string>(v_));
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

std::optional<Value> Value::fromJson(std::string_view text) {
    try {
        return fromJsonNode(nlohmann::json::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::exception& e) {
        PLATFORM_LOG(foundation::LogLevel::Info, std::string("JSON parse failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> Value::toJson() const { return dumpJson(*this, -1); }

std::optional<std::string> Value::toJsonPretty() const { return dumpJson(*this, 2); }

std::optional<Value> Value::fromPlist(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) {
        PLATFORM_LOG(foundation::LogLevel::Info, "property list parse failed, " + std::to_string(bytes.size()) + " bytes");
        return std::nullopt;
    }
    PlistPtr owner(root);
    return fromPlistNode(root);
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
