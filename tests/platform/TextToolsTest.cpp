// Regular expressions, Base64 and the password cipher of the platform.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/security/Base64.h"
#include "platform/security/PasswordCipher.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Regex, WholeMatchFindCountReplace) {
    foundation::Regex digits("\\d+");
    // matches() must cover the whole text, so a trailing letter fails it, while find() accepts a
    // run of digits anywhere in the text.
    EXPECT_TRUE(digits.matches("123"));
    EXPECT_FALSE(digits.matches("123a"));
    EXPECT_TRUE(digits.find("a123"));
    // count() counts separate runs, so "1", "22" and "333" give 3.
    EXPECT_EQ(digits.count("1 22 333 x"), 3u);
    EXPECT_EQ(digits.replace("a1b22", "#"), "a#b#");
    // The range and the text are multibyte, so each character must match as one character and not
    // as bytes.
    EXPECT_TRUE(foundation::Regex("[一-龥]+").matches("中文"));
    EXPECT_TRUE(foundation::Regex("abc", foundation::Regex::kCaseInsensitive).matches("AbC"));

    // A bad pattern does not throw: it only reports isValid() false, matches nothing and leaves
    // text unchanged on replace.
    foundation::Regex broken("([a-");
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.matches("a"));
    EXPECT_EQ(broken.replace("text", "x"), "text");
}

TEST(Text, LineBreaksAndGraphemes) {
    auto breaks = foundation::text::lineBreaks("ab cd\nef");
    ASSERT_EQ(breaks.size(), 3u);
    // Offset 3 is where "cd" starts: a break after the space, not a forced one.
    EXPECT_EQ(breaks[0].offset, 3u);
    EXPECT_FALSE(breaks[0].hard);
    // The newline sits at index 5, so the forced break comes after it at 6; the last break is the
    // end of the text at 8.
    EXPECT_EQ(breaks[1].offset, 6u);
    EXPECT_TRUE(breaks[1].hard);
    EXPECT_EQ(breaks[2].offset, 8u);
    // "e" + combining acute, then a flag of two regional indicators: two characters.
    EXPECT_EQ(foundation::text::graphemeEnds("e\xCC\x81\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"),
              (std::vector<std::size_t>{3, 11}));
}

TEST(Text, SplitKeepsEmptyPiecesAndLongSeparators) {
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a=1&b=&&c", "&", {"a=1", "b=", "", "c"}},
        {"no separator", "?", {"no separator"}},
        {"", "&", {""}},
        {"&", "&", {"", ""}},
        {"1.0#qze2.1#qze", "#qze", {"1.0", "2.1", ""}},
        {"#q#qze", "#qze", {"#q", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(foundation::text::split(c.text, c.separator), c.pieces) << c.text;
}

TEST(Base64, StandardAlphabetAndStrictDecoding) {
    const struct {
        const char* plain;
        const char* encoded;
    } vectors[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
    for (const auto& v : vectors) {
        EXPECT_EQ(security::base64::encode(std::string_view(v.plain)), v.encoded);
        auto decoded = security::base64::decode(v.encoded);
        ASSERT_TRUE(decoded) << v.encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), v.plain);
    }
    // Decoding is strict: missing, inner or extra padding, whitespace and characters outside the
    // alphabet each give nullopt.
    for (const char* bad : {"Zg=", "Zg==Zg==", "Z===", "Zm9v\n", "Zm 9", "Zm9*"}) {
        EXPECT_EQ(security::base64::decode(bad), std::nullopt) << bad;
    }
}

TEST(PasswordCipher, ReadsWhatTheOpensslToolWrites) {
    test::TempDir dir;
    { std::ofstream(dir.path() / "plain") << "key body\nwith two lines"; }
    // -a -A writes Base64 on one line, and the cipher, key derivation, iteration count and digest
    // must be the ones decrypt uses.
    const std::string command = "openssl enc -aes-256-cbc -pbkdf2 -iter 10000 -md sha256 -a -A -pass pass:s3cret -in " +
                                (dir.path() / "plain").string() + " -out " + (dir.path() / "enc").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::stringstream enciphered;
    enciphered << std::ifstream(dir.path() / "enc").rdbuf();

    EXPECT_EQ(security::passwordCipher::decrypt(enciphered.str(), "s3cret"), "key body\nwith two lines");
    // A wrong password may fail or may give other bytes, so only inequality is checked.
    EXPECT_NE(security::passwordCipher::decrypt(enciphered.str(), "wrong"), "key body\nwith two lines");
    // Valid Base64 that decrypt cannot use gives nullopt, as empty input does.
    EXPECT_EQ(security::passwordCipher::decrypt("bm21ATShbTIwOT==", "s3cret"), std::nullopt);
    EXPECT_EQ(security::passwordCipher::decrypt("", "s3cret"), std::nullopt);
}

}  // namespace
