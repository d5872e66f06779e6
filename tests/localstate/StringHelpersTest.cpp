// Validators, text helpers, date helpers and the device model name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/ui/TextMeasure.h"
#include "tests/support/LumenhallTest.h"
#include "utility/date/NSCalendarQZExtension.h"
#include "utility/date/NSStringDateFormat.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/string/NSStringChangeString.h"
#include "utility/string/NSStringChinese.h"
#include "utility/string/NSStringPredicate.h"
#include "utility/string/QZPhoneValidateObject.h"

namespace {

// One row of the table in WholeTextMustMatch: a label shown on failure, the predicate under test,
// the input, and the answer the predicate must give.
struct PatternCase {
    const char* name;
    // Every predicate used here has the signature bool(std::string_view), so functions from three
    // helper classes fit this one pointer type.
    bool (*test)(std::string_view);
    // The row keeps its own std::string, so rows built by concatenation, such as "abc" + cjk +
    // "123", outlive the initialiser, and the predicate gets a view into that stored text.
    std::string text;
    bool expected;
};

// The rows pin down each pattern's bounds. Strict mobile numbers fail at 10 or 12 digits and with
// digits of other scripts; complex passwords pass at 6 and 20 characters but fail at 5 and 21. A
// trailing line feed or a leading space makes an otherwise valid number fail, so a match somewhere
// inside the text is not enough.
TEST(ValidatorPatterns, WholeTextMustMatch) {
    // Two ideographs, used alone and spliced into other inputs to show how each predicate treats
    // text outside ASCII.
    const std::string cjk = "中文";
    const PatternCase cases[] = {
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "19912345678", true},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "13000000000", true},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "12912345678", false},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "1391234567", false},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "139123456789", false},
        // Digits of other scripts are no mobile number: full-width and Arabic-Indic after an ASCII "13".
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "13\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19", false},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "13\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669", false},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "13912345678\n", false},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, " 13912345678", false},
        {"strict", QZPhoneValidateObject::validateMobileNoStrict, "", false},
        {"mobile", QZPhoneValidateObject::validateMobile, "15012345678", true},
        {"mobile", QZPhoneValidateObject::validateMobile, "15412345678", false},
        {"mobile", QZPhoneValidateObject::validateMobile, "14712345678", true},
        {"mobile", QZPhoneValidateObject::validateMobile, "14612345678", false},
        {"mobile", QZPhoneValidateObject::validateMobile, "17012345678", true},
        {"mobile", QZPhoneValidateObject::validateMobile, "17212345678", false},
        {"mobile", QZPhoneValidateObject::validateMobile, "19812345678", true},
        {"mobile", QZPhoneValidateObject::validateMobile, "19712345678", false},
        {"mobile", QZPhoneValidateObject::validateMobile, "16612345678", false},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "abc123", true},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "abcdef", true},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "abc12", false},
        {"complex", QZPhoneValidateObject::validateComplexPassword, std::string(20, 'a'), true},
        {"complex", QZPhoneValidateObject::validateComplexPassword, std::string(21, 'a'), false},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "abc 123", false},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "abc\t123", false},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "abc" + cjk + "123", false},
        {"complex", QZPhoneValidateObject::validateComplexPassword, "ab\xE3\x90\x80" "cdef", true},  // U+3400 is allowed
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abc-de", true},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abc=de", true},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abc,de", true},  // inside the "+" to "=" range
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abc\"de", true},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "a~!@#$%^&*()_+[]{}|;':<>?/.", false},  // 27 characters
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "~!@#$%^&*()_", true},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "`[]{}|;':<>?", true},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abc de", false},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abcd\xC3\xA9", false},  // é
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "abc" + cjk + "d", false},
        {"checkPassWord", QZPhoneValidateObject::checkPassWord, "12345", false},
        {"isUserName", NSStringPredicate::isUserName, "ab1", true},
        {"isUserName", NSStringPredicate::isUserName, "ab", false},
        {"isUserName", NSStringPredicate::isUserName, "a_b1", false},
        {"isPassword", NSStringPredicate::isPassword, "a", true},
        {"isPassword", NSStringPredicate::isPassword, "a-b", false},
        {"isPassword", NSStringPredicate::isPassword, std::string(21, '1'), false},
        {"isEmail", NSStringPredicate::isEmail, "a.b@c.com", true},
        {"isEmail", NSStringPredicate::isEmail, "A_B+x@mail.example.info", true},
        {"isEmail", NSStringPredicate::isEmail, "a@b", false},
        {"isEmail", NSStringPredicate::isEmail, "a@b.museum", false},
        {"isEmail", NSStringPredicate::isEmail, "mail a@b.com", false},
        {"isUrl", NSStringPredicate::isUrl, "http://www.example.com", true},
        {"isUrl", NSStringPredicate::isUrl, "https://a.b/c d?e=1&f=%20", true},
        {"isUrl", NSStringPredicate::isUrl, "ftp://a.b", false},
        {"isUrl", NSStringPredicate::isUrl, "http://localhost", false},
        {"isTelephone", NSStringPredicate::isTelephone, "13012345678", true},
        {"isTelephone", NSStringPredicate::isTelephone, "18212345678", true},
        {"isTelephone", NSStringPredicate::isTelephone, "01012345678", true},
        {"isTelephone", NSStringPredicate::isTelephone, "07551234567", true},
        {"isTelephone", NSStringPredicate::isTelephone, "14712345678", false},
        {"isTelephone", NSStringPredicate::isTelephone, "17012345678", false},
        {"isChinese", NSStringChinese::isChinese, cjk, true},
        {"isChinese", NSStringChinese::isChinese, "\xE9\xBE\xA5", true},       // U+9FA5, the last of the range
        {"isChinese", NSStringChinese::isChinese, "\xE9\xBE\xA6", false},      // U+9FA6
        {"isChinese", NSStringChinese::isChinese, cjk + "a", false},
        {"isChinese", NSStringChinese::isChinese, "", false},
        {"includeChinese", NSStringChinese::includeChinese, "a" + cjk, true},
        {"includeChinese", NSStringChinese::includeChinese, "\xE4\xB8\x80", false},  // U+4E00 does not count
        {"includeChinese", NSStringChinese::includeChinese, "\xE9\xBF\xBE", true},   // U+9FFE
        {"includeChinese", NSStringChinese::includeChinese, "\xE9\xBF\xBF", false},  // U+9FFF
        {"includeChinese", NSStringChinese::includeChinese, "", false},
        {"isNumberOrLetter", NSStringChinese::isNumberOrLetter, "abc123", true},
        {"isNumberOrLetter", NSStringChinese::isNumberOrLetter, "", false},
        {"isNumberOrLetter", NSStringChinese::isNumberOrLetter, "ab c", false},
        {"isNumberOrLetter", NSStringChinese::isNumberOrLetter, cjk, false},
    };
    // Each row calls its predicate on the stored text. The loop gives no index, so the label and
    // the quoted text in the failure message identify which row broke.
    for (const auto& c : cases) EXPECT_EQ(c.test(c.text), c.expected) << c.name << ": \"" << c.text << "\"";
}

TEST(ValidatorPatterns, PasswordCharacterClasses) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"123456", 1}, {"abcdef", 1}, {"######", 1}, {"", 1},     {"abc123", 2}, {"ABC123", 2},
        {"123###", 2}, {"abc###", 2}, {"abc12#", 3}, {"A1 b2", 3}, {"a1\xE4\xB8\xAD", 3},
    };
    // checkIsHaveNumAndLetter counts the kinds of character present. Going by the rows, digits,
    // letters of either case, and everything else (symbols, a space, a CJK ideograph) each count
    // once, so "abc12#" gives 3. A single kind gives 1, and so does the empty string.
    for (const auto& c : cases) EXPECT_EQ(QZPhoneValidateObject::checkIsHaveNumAndLetter(c.text), c.expected) << c.text;
}

TEST(ChangeString, TrimNilAndHex) {
    // Whitespace and line breaks are removed from both ends, including the U+3000 after the CRLF,
    // while the one inner space stays.
    EXPECT_EQ(NSStringChangeString::trimSpace(" \t\n ab c \r\n\xE3\x80\x80"), "ab c");  // U+3000 ideographic space
    // Text made only of whitespace trims to the empty string.
    EXPECT_EQ(NSStringChangeString::trimSpace(" \n "), "");
    // An empty Value and an explicit null both become the empty string, while any other value,
    // such as 7, passes through unchanged.
    EXPECT_EQ(NSStringChangeString::nilObjcToNilStr(foundation::Value()), foundation::Value(""));
    EXPECT_EQ(NSStringChangeString::nilObjcToNilStr(foundation::Value::null()), foundation::Value(""));
    EXPECT_EQ(NSStringChangeString::nilObjcToNilStr(foundation::Value(7)), foundation::Value(7));
    // Each byte becomes two lowercase hex digits with its leading zero kept: 0x0A gives "0a" and
    // 0xFF gives "ff".
    EXPECT_EQ(NSStringChangeString::hexStringForData(foundation::Data{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(NSStringChangeString::hexStringForData(foundation::Data{}), "");
    // Absent data stays absent, which differs from empty data giving "".
    EXPECT_EQ(NSStringChangeString::hexStringForData(std::nullopt), std::nullopt);

    auto placeholder = NSStringChangeString::attriPlaceHolder("name");
    EXPECT_EQ(placeholder.string(), "name");
    // The placeholder keeps the text as given and colours it white at 40 percent opacity from its
    // first character.
    EXPECT_EQ(placeholder.attributesAt(0).foregroundColor, ui::Color::white().withAlpha(0.4));
}

// Lines are measured by a fixed measurer: every character 10 points wide, a CJK ideograph 20.
class LineBreakingTest : public ::testing::Test {
protected:
    // Installs the fixed measurer for every LineBreakingTest, so the widths expected below all
    // come from this lambda rather than from real font metrics.
    void SetUp() override {
        // The width limit and the last argument are ignored; only the text and the font affect the
        // result.
        ui::TextMeasure::setMeasurer([](const std::string& text, const ui::Font& font, double, int) {
            double width = 0;
            for (char ch : text) {
                auto c = static_cast<unsigned char>(ch);
                // Continuation bytes are skipped so that each UTF-8 character counts once: "中" is
                // three bytes but adds 20, not 60.
                if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
                // Any lead byte of 0xE0 or above counts as wide, so "a中" measures 10 + 20 = 30.
                width += c >= 0xE0 ? 20 : 10;      // three-byte characters (CJK) are wide
            }
            // The height comes from the font's own line height, which StopsAtTheLayoutHeight takes
            // as 12 for this font.
            return ui::Size{width, ui::TextMeasure::lineHeight(font)};
        });
    }
    // Clearing the measurer keeps these made-up widths from leaking into later tests.
    void TearDown() override { ui::TextMeasure::setMeasurer(nullptr); }
    ui::Font font_ = ui::Font::systemFont(10);
};

// The rows trace the breaking rule. "hello " is 60 points, and adding "world" (50 more) reaches
// 110, past the limit of 100, so the line breaks after the space, which stays on the first line.
// At width 110 the same text fits, so a line exactly as wide as the limit is kept. A word wider
// than the limit is cut into 50-point pieces, and a line feed ends its own line.
TEST_F(LineBreakingTest, BreaksAtWordsCharactersAndLineFeeds) {
    const struct {
        std::string text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world foo", 100, {"hello ", "world foo"}},
        {"hello world", 110, {"hello world"}},
        {"abcdefghijklmnop", 50, {"abcde", "fghij", "klmno", "p"}},
        {"ab abcdefghij", 50, {"ab ", "abcde", "fghij"}},
        {"a\nb\n", 100, {"a\n", "b\n"}},
        {"a\n\nb", 100, {"a\n", "\n", "b"}},
        {"中文中文中", 40, {"中文", "中文", "中"}},
        {"", 100, {}},
        {"abc", 0, {}},
    };
    for (const auto& c : cases) {
        // With 0 as the last argument these few short lines stay far below the height limit, so
        // only the width decides the breaks.
        EXPECT_EQ(NSStringChangeString::linesArrayOfStringText(c.text, font_, c.width, 0), c.lines) << c.text;
    }
}

TEST_F(LineBreakingTest, StopsAtTheLayoutHeight) {
    // Line height 12: the second line would start at 12 + 99990 and end beyond 100000 points.
    EXPECT_EQ(NSStringChangeString::linesArrayOfStringText("a\nb\nc", font_, 100, 99990),
              (std::vector<std::string>{"a\n"}));
    // Starting at 99976, two 12-point lines end at exactly 100000 and both are kept. A third line
    // would end at 100012, so it is dropped and "c" never appears.
    EXPECT_EQ(NSStringChangeString::linesArrayOfStringText("a\nb\nc", font_, 100, 99976),
              (std::vector<std::string>{"a\n", "b\n"}));
}

TEST_F(LineBreakingTest, SizeIsBoundedByTheMaximum) {
    // "abc" measures 3 × 10 = 30 wide and one line of 12 high, which is inside the 100 × 100
    // bound, so the measured size comes back unchanged.
    EXPECT_EQ(NSStringPredicate::sizeWithFont("abc", font_, {100, 100}), (ui::Size{30, 12}));
    // Twelve letters measure 120 wide, above 50, and the 12-point height exceeds 5, so each
    // dimension is cut to the maximum.
    EXPECT_EQ(NSStringPredicate::sizeWithFont("abcdefghijkl", font_, {50, 5}), (ui::Size{50, 5}));
}

// Dates in a fixed device time zone (UTC+8, no daylight saving).
class DateHelpersTest : public test::LumenhallTest {
protected:
    // The base fixture's setup runs first and its teardown runs last, so they wrap the time-zone
    // change.
    void SetUp() override {
        LumenhallTest::SetUp();
        // The current zone is saved so TearDown can restore it. The ASSERT below stops this test's
        // setup if the zone name is not accepted.
        savedZone_ = foundation::deviceTimeZone();
        ASSERT_TRUE(foundation::setDeviceTimeZone("Asia/Shanghai"));
    }
    void TearDown() override {
        // This restore also runs when a test has changed the zone itself, as
        // KeptFormattersFollowTheDeviceTimeZone does.
        EXPECT_TRUE(foundation::setDeviceTimeZone(savedZone_));
        LumenhallTest::TearDown();
    }
    // Reads a local time in the device zone using the full pattern. A parse failure is recorded
    // against the input, and a default Date is returned so the caller can go on.
    static foundation::Date at(const char* text) {
        auto date = NSStringDateFormat::dateFromString(text, "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(date) << text;
        return date.value_or(foundation::Date{});
    }
    std::string savedZone_;
};

TEST_F(DateHelpersTest, FormatsAndReadsInTheDeviceTimeZone) {
    // The epoch is 08:00 in UTC+8.
    EXPECT_EQ(NSStringDateFormat::dateToString(foundation::Date{0}, "yyyy-MM-dd HH:mm:ss"), "1970-01-01 08:00:00");
    // The fraction is dropped, not rounded: 1.999 seconds shows as 08:00:01, not 08:00:02.
    EXPECT_EQ(NSStringDateFormat::dateToString(foundation::Date{1.999}, "HH:mm:ss"), "08:00:01");
    // 10:00 in UTC+8 is 02:00 UTC. Midnight of 2020-01-01 UTC is 1577836800, and adding 7200 gives
    // 1577844000.
    EXPECT_EQ(at("2020-01-01 10:00:00").secondsSince1970, 1577844000);
    // Calendar year, not the week-based year: 2019-12-30 belongs to week 1 of 2020.
    EXPECT_EQ(NSStringDateFormat::dateToString(at("2019-12-30 12:00:00"), "yyyy-MM-dd"), "2019-12-30");

    // Parsing accepts only text that fills the whole pattern: an empty string, month 13, a missing
    // time, trailing text and free words all give nullopt.
    for (const char* bad : {"", "2020-13-01 10:00:00", "2020-01-01", "2020-01-01 10:00:00 x", "yesterday"}) {
        EXPECT_EQ(NSStringDateFormat::dateFromString(bad, "yyyy-MM-dd HH:mm:ss"), std::nullopt) << bad;
    }
    // The argument is in milliseconds, so 1500 becomes 1.5 seconds.
    EXPECT_EQ(NSStringDateFormat::timeStampToDate(1500).secondsSince1970, 1.5);
}

// Formatters are kept per pattern; a change of the device's time zone reaches
// the kept ones too.
TEST_F(DateHelpersTest, KeptFormattersFollowTheDeviceTimeZone) {
    // The first call runs under UTC+8, which leaves a kept formatter for this pattern before the
    // zone changes.
    const char* pattern = "yyyy-MM-dd HH:mm";
    EXPECT_EQ(NSStringDateFormat::dateToString(foundation::Date{0}, pattern), "1970-01-01 08:00");
    // TearDown restores the saved zone, so switching zones here does not leak into other tests.
    ASSERT_TRUE(foundation::setDeviceTimeZone("UTC"));
    // The same pattern now renders the epoch in UTC, so the kept formatter did not hold on to the
    // old zone.
    EXPECT_EQ(NSStringDateFormat::dateToString(foundation::Date{0}, pattern), "1970-01-01 00:00");
    // Parsing follows the same rule: 08:00 read as UTC is 8 × 3600 = 28800 seconds.
    EXPECT_EQ(NSStringDateFormat::dateFromString("1970-01-01 08:00", pattern)->secondsSince1970, 8 * 3600);
}

TEST_F(DateHelpersTest, SameWeekNeedsTheSameWeekBasedYear) {
    // Two days within one week of June 2020 match, while 06-10 and 06-20, ten days apart, do not.
    EXPECT_TRUE(NSCalendarQZExtension::isDate(at("2020-06-09 08:00:00"), at("2020-06-11 20:00:00")));
    EXPECT_FALSE(NSCalendarQZExtension::isDate(at("2020-06-10 08:00:00"), at("2020-06-20 08:00:00")));
    // The last days of a year can share the first week of the next.
    EXPECT_TRUE(NSCalendarQZExtension::isDate(at("2019-12-31 12:00:00"), at("2020-01-01 12:00:00")));

    // The same week number one year apart is another week.
    auto a = at("2020-06-10 12:00:00"), b = at("2021-06-09 12:00:00");
    // Both dates share a week number, so the false result below can only come from their different
    // week-based years.
    ASSERT_EQ(foundation::calendar::weekOfYear(a).weekOfYear, foundation::calendar::weekOfYear(b).weekOfYear);
    EXPECT_FALSE(NSCalendarQZExtension::isDate(a, b));
}

// Each test overrides the machine identifier, and the teardown clears it before the base fixture
// tears down.
class DeviceModelTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        sys::setMachineIdentifier("");
        LumenhallTest::TearDown();
    }
};

TEST_F(DeviceModelTest, NamesFromTheMachineIdentifier) {
    const struct {
        const char* identifier;
        const char* name;
    } cases[] = {
        {"x86_64", "iPhone Simulator"},
        {"iPhone12,1", "iPhone 11"},
        {"iPhone9,4", "iPhone7 plus"},
        {"iPhone10,4", "iPhone8"},
        {"iPhone10,6", "iPhoneX"},
        {"iPhone11,6", "iPhone XS Max"},
        {"iPod9,1", "iPod Touch 7G"},
        {"iPad2,4", "iPad 2(WiFi + New Chip)"},
        {"iPad8,8", "iPad Pro (12.9-inch) (3rd generation) Wi-Fi + Cellular"},
        {"iPad11,4", "iPad Air (3rd generation) Wi-Fi + Cellular"},
        {"iPad13,1", "iPad"},
        {"AppleTV5,3", "AppleTV5,3"},
        {"iPhone13,2", "iPhone13,2"},
    };
    for (const auto& c : cases) {
        sys::setMachineIdentifier(c.identifier);
        // With true, known identifiers map to display names, and unknown ones such as "AppleTV5,3"
        // come back unchanged.
        EXPECT_EQ(SSHardwareInfo::systemDeviceTypeFormatted(true), c.name) << c.identifier;
        // With false, every row returns its raw identifier.
        EXPECT_EQ(SSHardwareInfo::systemDeviceTypeFormatted(false), c.identifier);
    }
    // An empty override still yields a non-empty raw identifier, so the empty string is not passed
    // back as it is.
    sys::setMachineIdentifier("");
    EXPECT_FALSE(SSHardwareInfo::systemDeviceTypeFormatted(false).empty());
}

}  // namespace
