// Documents another program (or an attacker) wrote: what a Value cannot carry
// whole is refused, nothing ends the process.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include <unistd.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/RunCommand.h"

using foundation::Date;
using foundation::Value;

namespace {

std::string operator""_b(const char* text, std::size_t size) { return std::string(text, size); }

std::string bigEndian(std::uint64_t v, std::size_t size) {
    std::string out;
    for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A binary plist of the given objects (object 0 is the top), with 4-byte
// offsets; references inside the objects are `refSize` bytes wide.
std::string binaryPlist(const std::vector<std::string>& objects, std::size_t refSize = 1) {
    std::string out = "bplist00";
    std::string table;
    for (const auto& object : objects) {
        table += bigEndian(out.size(), 4);
        out += object;
    }
    const std::size_t tableOffset = out.size();
    out += table;
    out += std::string(6, '\0');
    out.push_back(4);
    out.push_back(static_cast<char>(refSize));
    out += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(tableOffset, 8);
    return out;
}

std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

Value nestedArrays(std::size_t depth) {
    Value v = Value::array();
    for (std::size_t i = 1; i < depth; ++i) v = Value::array({v});
    return v;
}

}  // namespace

TEST(ValueHostile, PlistTextOrKeyHoldingNulIsRefused) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"XML text", xmlPlist("<dict><key>k</key><string>a\0b</string></dict>"_b)},
        {"XML key", xmlPlist("<dict><key>a\0b</key><string>v</string></dict>"_b)},
        {"binary ASCII text", binaryPlist({"\xa1\x01"_b, "\x53" "a\0b"_b})},
        {"binary UTF-16 text", binaryPlist({"\xa1\x01"_b, "\x63\0a\0\0\0b"_b})},
        {"binary UTF-16 key", binaryPlist({"\xd1\x01\x02"_b, "\x62\0k\0\0"_b, "\x51v"_b})},
        {"binary ASCII key", binaryPlist({"\xd1\x01\x02"_b, "\x52k\0"_b, "\x51v"_b})},
    };
    for (const auto& c : cases) EXPECT_EQ(Value::fromPlist(c.bytes), std::nullopt) << c.what;

    // The same documents without the NUL read; NULs that only pad the end are let through.
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xd1\x01\x02"_b, "\x62\0k\0x"_b, "\x51v"_b})),
              Value::dict({{"kx", "v"}}));
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa1\x01"_b, "\x53" "abc"_b})), Value::array({"abc"}));
    EXPECT_EQ(Value::fromPlist(xmlPlist("<dict><key>ab</key><string>v</string></dict>") + std::string(3, '\0')),
              Value::dict({{"ab", "v"}}));

    // What could not be read back is not written either.
    for (const Value& v : {Value("a\0b"_b), Value::dict({{"a\0b"_b, 1}}), Value::array({Value("\0"_b)})}) {
        EXPECT_EQ(v.toXmlPlist(), std::nullopt) << describe(v);
        EXPECT_EQ(v.toBinaryPlist(), std::nullopt) << describe(v);
    }
}

TEST(ValueHostile, PlistTextThatIsNotUtf8IsRefused) {
    // Read from XML such text could not be written back: the binary form keeps
    // text as UTF-16 and wrote a file that no longer read.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"XML text", xmlPlist("<string>\x8a" "ext</string>")},
        {"XML key", xmlPlist("<dict><key>k\xff</key><string>v</string></dict>")},
        {"XML text cut in a character", xmlPlist("<array><string>\xe4\xb8</string></array>")},
    };
    for (const auto& c : cases) EXPECT_EQ(Value::fromPlist(c.bytes), std::nullopt) << c.what;
    EXPECT_EQ(Value::fromPlist(xmlPlist("<string>\xe4\xb8\xad</string>")), Value("\xe4\xb8\xad"));

    for (const Value& v : {Value("\x8a" "ext"), Value::dict({{"k\xff", 1}}), Value::array({Value("\xed\xa0\x80")})}) {
        EXPECT_EQ(v.toXmlPlist(), std::nullopt) << describe(v);
        EXPECT_EQ(v.toBinaryPlist(), std::nullopt) << describe(v);
    }
}

TEST(ValueHostile, DatesKeepTheirYearInBothForms) {
    const struct {
        const char* what;
        double seconds;
        const char* xml;
    } cases[] = {
        {"1900", -2208988800.0, "1900-01-01T00:00:00Z"},
        {"2100", 4102444800.0, "2100-01-01T00:00:00Z"},
        {"1970", 0.0, "1970-01-01T00:00:00Z"},
        {"2001", 978307200.0, "2001-01-01T00:00:00Z"},
        {"year 1000", -30610224000.0, "1000-01-01T00:00:00Z"},
        {"year 9999", 253402300799.0, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        Value v = Value::dict({{"when", Date{c.seconds}}});
        auto xml = v.toXmlPlist();
        ASSERT_TRUE(xml) << c.what;
        EXPECT_NE(xml->find(std::string("<date>") + c.xml + "</date>"), std::string::npos) << *xml;
        EXPECT_EQ(Value::fromPlist(*xml), v) << c.what;
        EXPECT_EQ(Value::fromPlist(xmlPlist(std::string("<array><date>") + c.xml + "</date></array>")),
                  Value::array({Date{c.seconds}}))
            << c.what;
        auto bin = v.toBinaryPlist();
        ASSERT_TRUE(bin) << c.what;
        EXPECT_EQ(Value::fromPlist(*bin), v) << c.what;
    }

    // Fractions of a second survive the binary form; the XML form holds whole seconds.
    for (double seconds : {1700000000.5, 4102444800.25, -2208988800.75}) {
        Value v = Value::array({Date{seconds}});
        EXPECT_EQ(Value::fromPlist(*v.toBinaryPlist()), v) << seconds;
        auto back = Value::fromPlist(*v.toXmlPlist());
        ASSERT_TRUE(back && (*back)[0].isDate()) << seconds;
        EXPECT_LT(std::fabs((*back)[0].asDate()->secondsSince1970 - seconds), 1.0) << seconds;
    }

    // Dates no plist can hold are refused on writing and on reading.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double seconds : {nan, 1e300, -1e300, 253402300800.0, -30610224001.0}) {
        EXPECT_EQ(Value::array({Date{seconds}}).toXmlPlist(), std::nullopt) << seconds;
        EXPECT_EQ(Value::array({Date{seconds}}).toBinaryPlist(), std::nullopt) << seconds;
    }
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa1\x01"_b, "\x33" + bigEndian(0, 8)})),
              Value::array({Date{978307200.0}}));
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa1\x01"_b, "\x33" + bigEndian(0x7FF8000000000000ull, 8)})), std::nullopt);
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa1\x01"_b, "\x33" + bigEndian(0x7E37E43C8800759Cull, 8)})),
              std::nullopt);  // 1e300
}

// plistutil, an independent reader, sees the same year.
TEST(ValueHostile, DatesBeyond2038ReadTheSameByPlistutil) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("value-date-" + std::to_string(::getpid()) + ".bin");
    ASSERT_TRUE(foundation::files::writeFileAtomic(file, *Value::array({Date{4102444800.0}}).toBinaryPlist()));
    auto [status, xml] = test::runCommand("plistutil -i '" + file.string() + "' -f xml");
    fs::remove(file);
    ASSERT_EQ(status, 0);
    EXPECT_NE(xml.find("<date>2100-01-01T00:00:00Z</date>"), std::string::npos) << xml;
}

TEST(ValueHostile, JsonNestingIsBounded) {
    const std::size_t limit = foundation::kMaxNestingDepth;
    auto arrays = [](std::size_t depth) { return repeat("[", depth) + repeat("]", depth); };
    auto objects = [](std::size_t depth) { return repeat("{\"a\":", depth) + "1" + repeat("}", depth); };

    EXPECT_EQ(Value::fromJson(arrays(20000)), std::nullopt);  // 40 KB that once overflowed the stack
    EXPECT_EQ(Value::fromJson(arrays(limit + 1)), std::nullopt);
    EXPECT_EQ(Value::fromJson(objects(limit + 1)), std::nullopt);
    auto deepest = Value::fromJson(arrays(limit));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(*deepest, nestedArrays(limit));
    EXPECT_TRUE(Value::fromJson(objects(limit)));
    // Brackets inside texts are no nesting.
    EXPECT_EQ(Value::fromJson("[\"" + repeat("[{", 600) + "\\\"\"]"),
              Value::array({Value(repeat("[{", 600) + "\"")}));

    // What is written is what can be read back.
    EXPECT_EQ(nestedArrays(limit).toJson(), arrays(limit));
    EXPECT_EQ(nestedArrays(limit + 1).toJson(), std::nullopt);
    EXPECT_EQ(Value::dict({{"a", nestedArrays(limit)}}).toJson(), std::nullopt);
}

TEST(ValueHostile, JsonHoldingARawNulIsRefused) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"after a whole object, then garbage", "{\"code\":0}\0garbage"_b},
        {"after a whole array", "[1,2]\0"_b},
        {"after a number", "42\0"_b},
        {"as padding", "{\"code\":0}\0\0\0\0"_b},
        {"between the tokens", "{\"code\":\0 0}"_b},
        {"inside a text", "{\"a\":\"x\0y\"}"_b},
        {"alone", "\0"_b},
    };
    for (const auto& c : cases) EXPECT_EQ(Value::fromJson(c.text), std::nullopt) << c.what;
    // Escaped, a NUL is text like any other.
    EXPECT_EQ(Value::fromJson(R"({"a":"x\u0000y"})"), Value::dict({{"a", Value("x\0y"_b)}}));
}

TEST(ValueHostile, PlistNestingIsBounded) {
    const std::size_t limit = foundation::kMaxNestingDepth;
    auto xmlArrays = [](std::size_t depth) { return xmlPlist(repeat("<array>", depth) + repeat("</array>", depth)); };
    // A chain of arrays, each holding the next; 2-byte references.
    auto binaryArrays = [](std::size_t depth) {
        std::vector<std::string> objects;
// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        for (std::size_t i = 1; i < depth; ++i) objects.push_back("\xa1" + bigEndian(i, 2));
#pragma GCC diagnostic pop
        objects.push_back("\xa0"_b);
        return binaryPlist(objects, 2);
    };

    EXPECT_EQ(Value::fromPlist(xmlArrays(20000)), std::nullopt);
    EXPECT_EQ(Value::fromPlist(binaryArrays(20000)), std::nullopt);
    EXPECT_EQ(Value::fromPlist(xmlArrays(limit + 1)), std::nullopt);
    EXPECT_EQ(Value::fromPlist(binaryArrays(limit + 1)), std::nullopt);
    EXPECT_EQ(Value::fromPlist(xmlArrays(limit)), nestedArrays(limit));
    EXPECT_EQ(Value::fromPlist(binaryArrays(limit)), nestedArrays(limit));

    EXPECT_TRUE(nestedArrays(limit).toXmlPlist());
    EXPECT_TRUE(nestedArrays(limit).toBinaryPlist());
    EXPECT_EQ(nestedArrays(limit + 1).toXmlPlist(), std::nullopt);
    EXPECT_EQ(Value::dict({{"a", nestedArrays(limit)}}).toBinaryPlist(), std::nullopt);
}

TEST(ValueHostile, BinaryPlistReferencesCannotMultiply) {
    // An array holding itself.
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa1\x00"_b})), std::nullopt);
    // Forty levels of arrays that each hold the next level twice: 2^40 values once copied out.
    std::vector<std::string> objects;
    for (char i = 1; i <= 40; ++i) objects.push_back(std::string("\xa2") + i + i);
    objects.push_back("\x10\x07"_b);
    EXPECT_EQ(Value::fromPlist(binaryPlist(objects)), std::nullopt);
    // A text shared by many references is fine.
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa4\x01\x01\x01\x01"_b, "\x51x"_b})),
              Value::array({"x", "x", "x", "x"}));
    // References and offsets outside the document.
    EXPECT_EQ(Value::fromPlist(binaryPlist({"\xa1\x09"_b})), std::nullopt);
    std::string broken = binaryPlist({"\xa1\x01"_b, "\x51x"_b});
    broken[broken.size() - 1] = '\x7f';  // the offset table beyond the end
    EXPECT_EQ(Value::fromPlist(broken), std::nullopt);
}
