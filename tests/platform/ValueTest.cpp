/*
 * Tests foundation::Value: how missing and null entries differ, lenient and checked conversions to
 * integers, booleans and text, JSON reading and writing, and XML and binary plist round trips. The
 * JSON writer is checked byte for byte against nlohmann::json's own dump of a tree built from the
 * same value, over thousands of random values, so both must agree on escapes, number forms and
 * refusals. The plist interop test writes into the system temp directory and runs the external
 * plistutil tool through the shell, so that tool must be installed and findable. One test compares
 * the exact log text fromJson writes when it refuses input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using foundation::Value;

// A key that holds null reads as null, while a missing key reads as nothing. isNil is true for
// null, and has() reports whether the key exists, not what it holds.
TEST(Value, NothingAndNullAreDifferent) {
    Value d = Value::dict({{"a", Value::null()}});
    EXPECT_TRUE(d["a"].isNull());
    EXPECT_FALSE(d["a"].isNothing());
    EXPECT_TRUE(d["b"].isNothing());
    EXPECT_TRUE(d["a"].isNil());
    EXPECT_TRUE(d.has("a"));
    EXPECT_FALSE(d.has("b"));
    // Lookups through missing levels stay nothing instead of failing.
    EXPECT_TRUE(d["x"]["y"][3].isNothing());
}

// Each row gives the integer, boolean and text one value converts to. For example, "  -17abc"
// gives -17, so leading spaces are skipped and reading stops at the first non-digit. "YES" gives 0
// as an integer but true as a boolean, so boolValue of text does not follow intValue. A real of
// 2.0 prints as "2". Null and nothing both give empty text.
TEST(Value, Conversions) {
    const struct {
        Value v;
        std::int64_t i;
        bool b;
        std::string s;
    } cases[] = {
        {Value(42), 42, true, "42"},
        {Value("  -17abc"), -17, true, "  -17abc"},
        {Value("abc"), 0, false, "abc"},
        {Value("YES"), 0, true, "YES"},
        {Value("true"), 0, true, "true"},
        {Value("0"), 0, false, "0"},
        {Value("007"), 7, true, "007"},
        {Value(3.9), 3, true, "3.9"},
        {Value(2.0), 2, true, "2"},
        {Value(true), 1, true, "1"},
        {Value::null(), 0, false, ""},
        {Value(), 0, false, ""},
        {Value("99999999999999999999999"), INT64_MAX, true, "99999999999999999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.intValue(), c.i) << c.s;
        EXPECT_EQ(c.v.boolValue(), c.b) << c.s;
        EXPECT_EQ(c.v.stringValue(), c.s);
    }
}

// Reals and texts without a 64-bit integer value: the checked conversion
// refuses them, intValue gives the nearer end of the range (0 for NaN and the
// infinities); everything in range converts exactly, truncated.
TEST(Value, IntegersFromRealsAndTextsStayInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // 2^63 is exactly representable as a double but is one past INT64_MAX, so it must be refused.
    // The next double toward zero, 9223372036854774784, fits and converts exactly. -2^63 equals
    // INT64_MIN and converts, while 9.3e18 is above 2^63 (about 9.223e18) and is refused.
    const double twoTo63 = 9223372036854775808.0;
    const struct {
        Value v;
        std::optional<std::int64_t> checked;
        std::int64_t clamped;
    } cases[] = {
        {Value(1e19), std::nullopt, INT64_MAX},
        {Value(-1e19), std::nullopt, INT64_MIN},
        {Value(9.3e18), std::nullopt, INT64_MAX},
        {Value(twoTo63), std::nullopt, INT64_MAX},
        {Value(std::nextafter(twoTo63, 0.0)), 9223372036854774784LL, 9223372036854774784LL},
        {Value(9.21e18), 9210000000000000000LL, 9210000000000000000LL},
        {Value(-twoTo63), INT64_MIN, INT64_MIN},
        {Value(std::nextafter(-twoTo63, -inf)), std::nullopt, INT64_MIN},
        {Value(nan), std::nullopt, 0},
        {Value(inf), std::nullopt, 0},
        {Value(-inf), std::nullopt, 0},
        {Value(10), 10, 10},
        {Value(10.0), 10, 10},
        {Value(10.9), 10, 10},
        {Value(-10.9), -10, -10},
        {Value("10"), 10, 10},
        {Value("9223372036854775807"), INT64_MAX, INT64_MAX},
        {Value("9223372036854775808"), std::nullopt, INT64_MAX},
        {Value("-9223372036854775808"), INT64_MIN, INT64_MIN},
        {Value("-9223372036854775809"), std::nullopt, INT64_MIN},
        {Value(" -12abc"), -12, -12},
        {Value("abc"), 0, 0},
        {Value(true), 1, 1},
        {Value(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(foundation::describe(c.v));
        EXPECT_EQ(c.v.checkedIntValue(), c.checked);
        EXPECT_EQ(c.v.intValue(), c.clamped);
        if (c.v.isReal()) {
            // For reals, the free function integerFromReal must agree with checkedIntValue.
            EXPECT_EQ(foundation::integerFromReal(c.v.doubleValue()), c.checked);
        }
    }
}

// A default Value takes the key on set, and setting nothing afterwards deletes the key instead of
// storing an empty entry.
TEST(Value, SettingNothingRemovesTheKey) {
    Value d;
    d.set("k", 1);
    EXPECT_EQ(d["k"].intValue(), 1);
    d.set("k", Value());
    EXPECT_FALSE(d.has("k"));
}

TEST(Value, JsonRoundTripIsCompact) {
    auto v = Value::fromJson(R"({"code": 10, "msg":"成功", "list":[1, 2.5, null, true], "o":{}})");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)["code"].isInteger());
    EXPECT_TRUE((*v)["list"][1].isReal());
    EXPECT_TRUE((*v)["list"][2].isNull());
    EXPECT_EQ(v->toJson().value(), R"({"code":10,"list":[1,2.5,null,true],"msg":"成功","o":{}})");
}

TEST(Value, JsonRejectsWhatItCannotCarry) {
    EXPECT_FALSE(Value::fromJson("{\"a\":1} trailing"));
    EXPECT_FALSE(Value::fromJson("{\"a\":"));
    EXPECT_FALSE(Value::fromJson(""));
    // Data has no JSON form, and text that is not UTF-8, such as \xff\xfe, is refused when
    // written, not only when read.
    EXPECT_FALSE(Value::dict({{"d", foundation::Data{1, 2}}}).toJson());
    EXPECT_FALSE(Value(std::string("\xff\xfe")).toJson());
}

// The JSON library's own text of a value, as the tree it builds from it
// dumps it: the text toJson and toJsonPretty must give, byte for byte.
std::optional<std::string> libraryJson(const Value& v, int indent) {
    // Builds the nlohmann tree recursively and returns false for anything JSON cannot hold.
    // Non-finite reals are refused here because nlohmann would dump them as null. The default
    // branch covers nothing, Data and Date.
    const std::function<bool(const Value&, nlohmann::json&)> node = [&](const Value& in, nlohmann::json& out) {
        switch (in.type()) {
            case Value::Type::Null: out = nullptr; return true;
            case Value::Type::Bool: out = in.boolValue(); return true;
            case Value::Type::Integer: out = in.intValue(); return true;
            case Value::Type::Real: out = in.doubleValue(); return std::isfinite(in.doubleValue());
            case Value::Type::String: out = *in.asString(); return true;
            case Value::Type::Array:
                out = nlohmann::json::array();
                for (const auto& item : *in.asArray())
                    if (!node(item, out.emplace_back())) return false;
                return true;
            case Value::Type::Dictionary:
                out = nlohmann::json::object();
                for (const auto& [key, item] : *in.asDict())
                    if (!node(item, out[key])) return false;
                return true;
            default: return false;
        }
    };
    nlohmann::json tree;
    if (!node(v, tree)) return std::nullopt;
    try {
        // An indent of -1 gives the compact form and 2 the pretty form. ensure_ascii false keeps
        // UTF-8 raw, and the strict handler throws on invalid UTF-8, which becomes nullopt below.
        return tree.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Random values of every kind, with texts of control characters, quotes,
// multi-byte characters and broken UTF-8 (stray, overlong, surrogate, past
// U+10FFFF, cut short), reals at the edges of their printed forms: the text
// written is the library's, compact and indented, and refused where it refuses.
TEST(Value, JsonTextIsTheJsonLibrarysTextOfEveryKindOfValue) {
    const std::vector<std::string> pieces = {
        "a", "Z", " ", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t", std::string(1, '\0'), "\x01", "\x1f", "\x7f",
        "é", "成功", "😀", "\xef\xbf\xbf", "\xf4\x8f\xbf\xbf", "\xff", "\x80", "\xc0\x80", "\xc1\xbf", "\xe0\x9f\xbf",
        "\xed\xa0\x80", "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xe4\xb8", "\xf0\x9f\x98"};
    const std::vector<double> reals = {0.0, -0.0, 1.0, -1.5, 0.1, 1e15, 1e16, 1e17, 1e-4, 1e-5, 123456789.125,
                                       5e-324, 1.7976931348623157e308, 2.5e-310, 3.0e21, 1.0 / 3.0,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
    // The fixed seed yields the same 3000 values on every run, so a failing value index can be
    // reproduced.
    std::mt19937 random(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::uniform_int_distribution<long long> anyInteger(std::numeric_limits<long long>::min(),
                                                        std::numeric_limits<long long>::max());
    const auto text = [&] {
        std::string out;
        for (std::size_t i = pick(6); i > 0; --i) out += pieces[pick(pieces.size())];
        return out;
    };
    std::function<Value(int)> make = [&](int depth) -> Value {
        // Below depth 3 only the six scalar kinds can be chosen, so trees stay small. Cases 4 and
        // 5 both make text, which makes text twice as likely as any other scalar.
        switch (pick(depth > 3 ? 6 : 8)) {
            case 0: return Value::null();
            case 1: return Value(pick(2) == 0);
            case 2: return Value(anyInteger(random));
            case 3: return Value(reals[pick(reals.size())]);
            case 4:
            case 5: return Value(text());
            case 6: {
                Value::Array items;
                for (std::size_t i = pick(4); i > 0; --i) items.push_back(make(depth + 1));
                return Value(std::move(items));
            }
            default: {
                Value::Dictionary members;
                // emplace keeps the first member when a random key repeats, so a dictionary can
                // end up with fewer members than picked.
                for (std::size_t i = pick(4); i > 0; --i) members.emplace(text(), make(depth + 1));
                return Value(std::move(members));
            }
        }
    };
    int written = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const Value v = make(0);
        const auto compact = libraryJson(v, -1);
        ASSERT_EQ(v.toJson(), compact) << "value " << i;
        ASSERT_EQ(v.toJsonPretty(), libraryJson(v, 2)) << "value " << i;
        (compact ? written : refused)++;
    }
    // Both outcomes were met often.
    EXPECT_GT(written, 1000);
    // Refusals come from the broken UTF-8 pieces and the NaN and infinity reals. The thresholds
    // show that both the write path and the refuse path were exercised.
    EXPECT_GT(refused, 300);
    // The limits on nesting and the kinds JSON has no form for still hold.
    Value deep = Value::array();
    // This makes exactly kMaxNestingDepth levels, the deepest JSON allowed, and one more wrapping
    // level must be refused.
    for (std::size_t i = 1; i < foundation::kMaxNestingDepth; ++i) deep = Value(Value::Array{std::move(deep)});
    EXPECT_TRUE(deep.toJson());
    EXPECT_FALSE(Value(Value::Array{deep}).toJson());
    // Nothing and Date have no JSON form.
    EXPECT_FALSE(Value().toJson());
    EXPECT_FALSE(Value::array({Value(foundation::Date{})}).toJson());
}

// What JSON text reads as, value by value, and what is refused (nullopt).
TEST(Value, JsonReadsEachKindOfValue) {
    // This marks a case whose expected result is nullopt, since the table cannot hold a nullopt
    // Value. None of the accepted texts reads as this dictionary.
    const Value kRefused = Value::dict({{"refused", true}});
    const struct {
        std::string text;
        Value expected;
    } cases[] = {
        {"null", Value::null()},
        {" true ", Value(true)},
        {"-0", Value(0)},
        {"-0.0", Value(-0.0)},
        {"-9223372036854775808", Value(INT64_MIN)},
        {"9223372036854775807", Value(INT64_MAX)},
        {"9223372036854775808", Value(9223372036854775808.0)},  // past the integers: a real
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"1e2", Value(100.0)},
        {"1E-2", Value(0.01)},
        {"1e400", kRefused},
        {"01", kRefused},
        {"1.", kRefused},
        {"+1", kRefused},
        {"NaN", kRefused},
        {R"("a\u0000b\ud83d\ude00\n\/")", Value(std::string("a\0b\xF0\x9F\x98\x80\n/", 9))},
        {"\"\xff\"", kRefused},            // not UTF-8
        {R"("\ud800")", kRefused},         // a lone surrogate
        {"\"tab\there\"", kRefused},       // a control character unescaped
        {"\xEF\xBB\xBF[1]", Value::array({1})},  // a byte-order mark first
        {"[1,]", kRefused},
        {"{\"a\":1,}", kRefused},
        {"[1] [2]", kRefused},
        {"[1] // note", kRefused},
        {"{\"a\":1,\"b\":{\"c\":[]},\"a\":{\"d\":null}}",  // a repeated key keeps the last value
         Value::dict({{"a", Value::dict({{"d", Value::null()}})}, {"b", Value::dict({{"c", Value::array()}})}})},
        {"[{\"k\":[[],{}]},\"\",[[\"x\"]]]",
         Value::array({Value::dict({{"k", Value::array({Value::array(), Value::dict()})}}), Value(""),
                       Value::array({Value::array({Value("x")})})})},
        {"{}", Value::dict()},
        {"  ", kRefused},
        {std::string("[1]\0junk", 8), kRefused},  // a raw NUL is no JSON (ValueHostile)
    };
    for (const auto& c : cases) {
        auto read = Value::fromJson(c.text);
        if (c.expected == kRefused) {
            EXPECT_EQ(read, std::nullopt) << c.text;
        } else {
            ASSERT_TRUE(read) << c.text;
            // The type is checked on its own, so reading an integer where a real is expected, as
            // with "-0" against "-0.0", fails even if the values compare equal.
            EXPECT_EQ(read->type(), c.expected.type()) << c.text;
            EXPECT_EQ(*read, c.expected) << c.text;
        }
    }
}

TEST(Value, RefusedJsonIsLoggedWithWhereItFailed) {
    test::TempDir dir;
    std::string text;
    {
        // The capture only collects while it is in scope, so the text is taken before the block
        // closes and checked afterwards.
        test::LogCapture capture(dir.path());
        EXPECT_FALSE(Value::fromJson("{\"a\":1} trailing"));
        EXPECT_FALSE(Value::fromJson("[1e400]"));
        text = capture.text();
    }
    // The expected text is nlohmann's exception message word for word, after the ", fromJson] JSON
    // parse failed: " prefix. Any change in the library's wording fails this test.
    EXPECT_NE(text.find(", fromJson] JSON parse failed: [json.exception.parse_error.101] parse error at line 1, "
                        "column 11: syntax error while parsing value - invalid literal; last read: '1} tra'; "
                        "expected end of input\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(", fromJson] JSON parse failed: [json.exception.out_of_range.406] number overflow parsing "
                        "'1e400'\n"),
              std::string::npos)
        << text;
}

TEST(Value, PlistRoundTripXmlAndBinary) {
    // Covers text, negative and 40-bit integers, a real, a boolean, Data with a 255 byte, a Date
    // and nesting, and all of them must survive both plist forms unchanged.
    Value v = Value::dict({{"name", "张三"},
                           {"n", -5},
                           {"big", 1LL << 40},
                           {"r", 0.25},
                           {"flag", true},
                           {"data", foundation::Data{0, 1, 2, 255}},
                           {"when", foundation::Date{1700000000}},
                           {"list", Value::array({1, "two", Value::dict({{"x", false}})})}});
    for (auto bytes : {v.toXmlPlist(), v.toBinaryPlist()}) {
        ASSERT_TRUE(bytes);
        auto back = Value::fromPlist(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
    }
}

TEST(Value, PlistRejectsNullAndGarbage) {
    // Null has no plist form, so writing a dictionary that holds null is refused.
    EXPECT_FALSE(Value::dict({{"a", Value::null()}}).toXmlPlist());
    EXPECT_FALSE(Value::fromPlist("<?xml version=\"1.0\"?><plist><dict><key>a</key>"));
    // The magic "bplist00" followed by two bytes has no trailer or offset table, so it must be
    // refused.
    EXPECT_FALSE(Value::fromPlist(std::string("bplist00\x01\x02", 10)));
    EXPECT_FALSE(Value::fromPlist(""));
}

// plistutil (libplist-utils) is an independent reader and writer of the formats.
TEST(Value, PlistInteroperatesWithPlistutil) {
    namespace fs = std::filesystem;
    // The process id in the directory name keeps concurrent runs from sharing files.
    fs::path dir = fs::temp_directory_path() / ("value-plist-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Value v = Value::dict({{"appBundles", Value::array({"com.a", "com.b"})}, {"count", 3}, {"ok", true}});
    ASSERT_TRUE(foundation::files::writeFileAtomic(dir / "ours.plist", *v.toXmlPlist()));
    std::string cmd = "plistutil -i " + (dir / "ours.plist").string() + " -o " + (dir / "theirs.bin").string() + " -f bin";
    // std::system gives 0 here only when plistutil ran and exited successfully.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto bin = foundation::files::readFile(dir / "theirs.bin");
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->substr(0, 8), "bplist00");
    // A binary file written by another tool must read back to the very same value, not only the
    // same text.
    EXPECT_EQ(Value::fromPlist(*bin), v);

    ASSERT_TRUE(foundation::files::writeFileAtomic(dir / "ours.bin", *v.toBinaryPlist()));
    cmd = "plistutil -i " + (dir / "ours.bin").string() + " -o " + (dir / "theirs.xml").string() + " -f xml";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto xml = foundation::files::readFile(dir / "theirs.xml");
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<key>appBundles</key>"), std::string::npos);
    EXPECT_EQ(Value::fromPlist(*xml), v);
    fs::remove_all(dir);
}

TEST(Value, DescribeIsReadable) {
    Value v = Value::dict({{"a", Value::array({1, "x", Value::null()})}, {"d", foundation::Data{0xab}}});
    // describe prints JSON-like text, with Data shown as hex bytes in angle brackets.
    EXPECT_EQ(foundation::describe(v), R"({"a":[1,"x",null],"d":<ab>})");
}
