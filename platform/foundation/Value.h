#pragma once

// foundation::Value: the dynamic object behind every dictionary, array, number
// and text that crosses a module boundary, a reply, a plist or user defaults.
//
// Two empty states are kept apart on purpose: "nothing" (a key that is absent,
// an object that was never set) and "null" (JSON null, a null object that was
// stored). Lookups that miss return nothing; they never throw.
//
// Values are plain values: copying a dictionary copies it.
//
// Arrays and dictionaries nest at most kMaxNestingDepth deep in what is read
// (JSON, property lists) and what is written; deeper input is refused. A value
// built in code stays within it too: copying, comparing and destroying recurse.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

using Data = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxNestingDepth = 512;

// A moment in time, seconds since 1970-01-01 UTC with fraction.
struct Date {
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Value {
public:
    enum class Type { Nothing, Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    Value() = default;  // nothing
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(foundation::Data d) : v_(std::move(d)) {}
    Value(foundation::Date d) : v_(d) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Dictionary d) : v_(std::move(d)) {}

    static Value null();
    static Value array(std::initializer_list<Value> items = {});
    static Value dict(std::initializer_list<std::pair<const std::string, Value>> items = {});

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNothing() const { return type() == Type::Nothing; }
    bool isNull() const { return type() == Type::Null; }
    // Nothing or null: the "no object" of the callers' checks.
    bool isNil() const { return isNothing() || isNull(); }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    // A number in the platform's sense: bool, integer or real.
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    explicit operator bool() const { return !isNil(); }

    // Conversions in the platform's manner; none of them fails.
    // intValue: a number truncated, or the leading decimal integer of a text
    // (leading blanks and a sign allowed; "12abc" is 12, "abc" is 0); else 0.
    // What has no 64-bit integer value gives the nearer end of the range, or
    // 0 for NaN and the infinities.
    std::int64_t intValue() const;
    // intValue where it is exact, for numbers from outside (a reply, a file)
    // that must not be read as something else: nullopt for a real that
    // integerFromReal refuses and for a text whose leading integer does not
    // fit 64 bits.
    [[nodiscard]] std::optional<std::int64_t> checkedIntValue() const;
    // doubleValue: a number, or the leading decimal number of a text; else 0.
    double doubleValue() const;
    // boolValue: a number that is not 0; a text whose first non-blank character
    // is Y, y, T, t or a digit 1-9 (after an optional sign and leading zeros).
    bool boolValue() const;
    // stringValue: a text as is; a number as decimal text (bool as "1"/"0");
    // everything else the empty text.
    std::string stringValue() const;

    // Typed access: a pointer into the value, or null when it is of another type.
    const std::string* asString() const { return std::get_if<std::string>(&v_); }
    const foundation::Data* asData() const { return std::get_if<foundation::Data>(&v_); }
    const foundation::Date* asDate() const { return std::get_if<foundation::Date>(&v_); }
    const Array* asArray() const { return std::get_if<Array>(&v_); }
    Array* asArray() { return std::get_if<Array>(&v_); }
    const Dictionary* asDict() const { return std::get_if<Dictionary>(&v_); }
    Dictionary* asDict() { return std::get_if<Dictionary>(&v_); }

    // Dictionary access. A missing key, or a value that is no dictionary, gives nothing.
    const Value& operator[](std::string_view key) const;
    bool has(std::string_view key) const;
    // Sets a key; a value that is not yet a dictionary becomes an empty one first.
    // Setting nothing removes the key, as setting nil on a mutable dictionary would fail.
    void set(std::string_view key, Value value);
    void remove(std::string_view key);
    std::vector<std::string> keys() const;

    // Array access. An index out of range, or a value that is no array, gives nothing.
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
    // Appends; a value that is not yet an array becomes an empty one first.
    void append(Value value);

    // Number of elements of an array or dictionary, otherwise 0.
    std::size_t count() const;

    friend bool operator==(const Value& a, const Value& b);
    // Equal as a stored file holds them: the same type at every level (an
    // integer never equals a real, nor a Boolean a number), reals and dates to
    // the bit. Values that pass encode to the same bytes in every format.
    bool isIdenticalTo(const Value& other) const;

    // JSON. Parsing keeps integers and reals apart; null becomes null.
    // nullopt for text that is not JSON (including trailing garbage) and for
    // nesting deeper than kMaxNestingDepth.
    static std::optional<Value> fromJson(std::string_view text);
    // Compact JSON (no whitespace, UTF-8 kept as is). nullopt when the value
    // holds something JSON cannot carry (data, a date, nothing, a non-finite
    // real, text that is not UTF-8, nesting deeper than kMaxNestingDepth).
    std::optional<std::string> toJson() const;
    std::optional<std::string> toJsonPretty() const;

    // Property lists, XML or binary (detected). nullopt for bytes that are no
    // plist, and for plists this platform cannot carry whole: a text or key
    // holding NUL or not UTF-8, a date outside the years 1000-9999, nesting
    // deeper than kMaxNestingDepth.
    static std::optional<Value> fromPlist(std::string_view bytes);
    // nullopt when the value holds null or nothing (plists cannot carry them),
    // a text or key holding NUL or not UTF-8, a date that is not finite or outside the
    // years 1000-9999, or nesting deeper than kMaxNestingDepth.
    std::optional<std::string> toXmlPlist() const;
    std::optional<std::string> toBinaryPlist() const;

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, foundation::Data,
                 foundation::Date, Array, Dictionary>
        v_;
};

// The integer part of `real` (rounded toward zero) when it lies in the 64-bit
// range; nullopt for NaN, the infinities and anything outside [-2^63, 2^63).
// The one way a real becomes an integer: a plain cast of a value outside the
// range is undefined.
[[nodiscard]] std::optional<std::int64_t> integerFromReal(double real);

// The shared empty value returned by lookups that miss.
const Value& nothing();

// A readable description (JSON-like; data as <hex>, dates as @seconds), for
// test failure messages and diagnostics.
std::string describe(const Value& value);
void PrintTo(const Value& value, std::ostream* os);

}  // namespace foundation
