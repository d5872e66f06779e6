// The app-permission policy document: the two built-in templates, decoding of
// policy texts and the integer reading of switches.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/policy/QZAppPermissionDocument.h"

namespace {

using foundation::Value;

// The 39 section names in the order the template texts must list them; the first test checks both
// the count and that each name appears as a key with an object value at a strictly later offset
// than the one before, so reordering this list or the templates fails it.
const std::vector<std::string> kSections = {
    "bg_run", "backup", "autostart", "clipboard", "no_trace", "sso", "notification", "call_logs", "file", "shortcut",
    "web", "sms", "share", "audio", "protect", "net", "camera", "media_res", "range_time", "watermark",
    "launch", "call", "input", "bookmark", "print", "bluetooth", "third", "applock", "phone", "install",
    "vpn", "doc", "sensor", "location", "window", "range_zone", "config", "contacts", "gateway"};

// Paths ("section/key/...") of every leaf where a and b differ.
void differences(const Value& a, const Value& b, const std::string& path, std::set<std::string>& out) {
    // Two dictionaries are walked over the union of their keys, so a key present on only one side
    // is still compared, read through operator[] on the side that lacks it. Any other pair,
    // including a dictionary against a leaf, is compared with == as a whole and its path recorded.
    // Example: {"net":{"wifi":2}} against {"net":{"wifi":1}} gives "net/wifi".
    if (a.isDictionary() && b.isDictionary()) {
        std::set<std::string> keys;
        for (const auto& k : a.keys()) keys.insert(k);
        for (const auto& k : b.keys()) keys.insert(k);
        // A top-level key is recorded without a leading slash because the path starts empty, so
        // the results read "section/key".
        for (const auto& k : keys) differences(a[k], b[k], path.empty() ? k : path + "/" + k, out);
    } else if (!(a == b)) {
        out.insert(path);
    }
}

TEST(PolicyDocumentTest, TemplatesCarryTheSectionsInOrderAndDifferInExactlyTheSwitchableControls) {
    // The loop goes over pointers to the raw texts, not parsed values, because the order and blank
    // checks below search the text itself.
    for (const std::string* text : {&QZAppPermissionDocument::allOnTemplate(), &QZAppPermissionDocument::allOffTemplate()}) {
        auto doc = Value::fromJson(*text);
        ASSERT_TRUE(doc);
        // The top level holds only "content". Content holds exactly four keys: the three checked
        // here and the one that permission() reads the sections from.
        EXPECT_EQ(doc->count(), 1u);
        const Value& content = (*doc)["content"];
        EXPECT_EQ(content["desc"], Value("app-permission"));
        EXPECT_EQ(content["ver"], Value(1));
        EXPECT_EQ(content["app"], Value(Value::Dictionary{{"pkg", Value("")}}));
        EXPECT_EQ(content.count(), 4u);
        const Value permission = QZAppPermissionDocument::permission(*doc);
        ASSERT_EQ(permission.count(), 39u);
        // The text lists the sections in the fixed order.
        std::string::size_type last = 0;
        for (const auto& s : kSections) {
            EXPECT_TRUE(permission.has(s)) << s;
            // Searching for the quoted name followed by ":{" matches the section key with its
            // object value, not the same word used elsewhere as a value. Since last starts at 0
            // and EXPECT_GT is strict, even the first section must come after the start of the
            // text.
            auto at = text->find("\"" + s + "\":{");
            ASSERT_NE(at, std::string::npos) << s;
            EXPECT_GT(at, last) << s;
            last = at;
        }
        // If "test test" starts at offset p, the blank between its words is at p+4. The first
        // blank must be that one, and the next line finds no second blank anywhere after it, so
        // the text is otherwise free of spaces.
        EXPECT_EQ(text->find(' '), text->find("test test") + 4);  // compact: the only blank is the watermark text's
        EXPECT_EQ(text->find(' ', text->find(' ') + 1), std::string::npos);
    }

    // Dereferencing without a check is sound here because the loop above already asserted that
    // both templates parse.
    auto on = QZAppPermissionDocument::permission(*Value::fromJson(QZAppPermissionDocument::allOnTemplate()));
    auto off = QZAppPermissionDocument::permission(*Value::fromJson(QZAppPermissionDocument::allOffTemplate()));
    std::set<std::string> diff;
    differences(on, off, "", diff);
    // The 16 leaves the two templates may differ in. Every one is 2 in the all-on template and 1
    // in the all-off template, and every other leaf is equal.
    const std::set<std::string> expected = {
        "clipboard/ctl", "file/ctl", "audio/ctl", "camera/ctl", "media_res/ctl", "watermark/ctl", "print/ctl",
        "applock/ctl", "vpn/ctl", "location/ctl", "net/wifi", "net/mobile", "bluetooth/use", "third/airdrop",
        "third/open", "window/shots"};
    EXPECT_EQ(diff, expected);
    for (const auto& path : expected) {
        auto slash = path.find('/');
        // Each expected path has exactly one slash, so splitting at the first one gives the
        // section and the key.
        const std::string section = path.substr(0, slash), key = path.substr(slash + 1);
        EXPECT_EQ(on[section][key], Value(2)) << path;
        EXPECT_EQ(off[section][key], Value(1)) << path;
    }

    // A few values readers depend on.
    EXPECT_EQ(on["file"]["mode"], Value("aes256"));
    EXPECT_EQ(on["watermark"]["act"]["fecolor"], Value("22f05259"));
    EXPECT_EQ(on["applock"]["act"]["level"], Value(0));
    // In the template, level is the number 0 while fsize is the text "0", so a reader must not
    // assume one type per section.
    EXPECT_EQ(on["applock"]["act"]["fsize"], Value("0"));
    EXPECT_EQ(on["vpn"]["type"], Value("upn"));
    EXPECT_EQ(on["range_time"]["act"]["out"], Value(2));
    // range_time carries an ignore array but range_zone has no ignore key at all; the two sections
    // are not shaped alike.
    EXPECT_TRUE(on["range_time"]["ignore"].isArray());
    EXPECT_FALSE(on["range_zone"].has("ignore"));
    EXPECT_EQ(on["gateway"]["hdkey"], Value("Content-safebox"));
    EXPECT_EQ(on["sms"]["send"], Value(1));
    EXPECT_EQ(on["share"]["ctl"], Value(1));
}

// decode first parses the text as it stands and strips backslashes only if that fails. The other
// order would break a valid text whose strings hold \" or \\.
TEST(PolicyDocumentTest, DecodesTheTextAsItIsBeforeStrippingBackslashes) {
    // A valid text keeps its escapes: the watermark text holds a quote and a backslash.
    const std::string valid = R"({"content":{"permission":{"watermark":{"act":{"text":"a\"b\\c"},"ctl":"2"}}}})";
    auto doc = QZAppPermissionDocument::decode(valid);
    ASSERT_TRUE(doc);
    // After JSON unescaping, the stored text is a, quote, b, backslash, c. This shows that the
    // backslashes were not stripped before parsing.
    EXPECT_EQ(QZAppPermissionDocument::permission(*doc)["watermark"]["act"]["text"], Value("a\"b\\c"));

    // An escaped text (quotes preceded by backslashes) decodes through the fallback.
    const std::string escaped = R"({\"content\":{\"permission\":{\"clipboard\":{\"ctl\":2}}}})";
    // The text does not parse as it stands, so the result comes from parsing it again without
    // backslashes.
    auto fallback = QZAppPermissionDocument::decode(escaped);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(QZAppPermissionDocument::intValue(QZAppPermissionDocument::permission(*fallback)["clipboard"]["ctl"]), 2);

    // Three inputs are rejected: the empty text, plain words, and an escaped text that is still
    // incomplete JSON after stripping.
    for (const char* bad : {"", "not json", R"({\"content\":)"}) EXPECT_FALSE(QZAppPermissionDocument::decode(bad)) << bad;
}

TEST(PolicyDocumentTest, SwitchesReadAsNumbersOrDecimalTexts) {
    auto numbers = QZAppPermissionDocument::decode(R"({"content":{"permission":{"camera":{"ctl":2},"print":{"ctl":1}}}})");
    auto texts = QZAppPermissionDocument::decode(R"({"content":{"permission":{"camera":{"ctl":"2"},"print":{"ctl":"1"}}}})");
    ASSERT_TRUE(numbers && texts);
    for (const char* section : {"camera", "print"}) {
        // The number 2 and the text "2" read as the same integer, and so do 1 and "1".
        EXPECT_EQ(QZAppPermissionDocument::intValue(QZAppPermissionDocument::permission(*numbers)[section]["ctl"]),
                  QZAppPermissionDocument::intValue(QZAppPermissionDocument::permission(*texts)[section]["ctl"]))
            << section;
    }
    const Value permission = QZAppPermissionDocument::permission(*texts);
    EXPECT_EQ(QZAppPermissionDocument::intValue(permission["camera"]["ctl"]), 2);
    // A missing section and key read as 0 rather than failing, and a dictionary passed where a
    // switch is expected also reads as 0.
    EXPECT_EQ(QZAppPermissionDocument::intValue(permission["mail"]["ctl"]), 0);           // missing key
    EXPECT_EQ(QZAppPermissionDocument::intValue(permission["camera"]), 0);                // a dictionary

    // Without "content" it is no app-permission document.
    auto control = QZAppPermissionDocument::decode(R"({"permission":{"camera":{"ctl":2}}})");
    ASSERT_TRUE(control);
    EXPECT_TRUE(QZAppPermissionDocument::permission(*control).isNothing());
}

}  // namespace
