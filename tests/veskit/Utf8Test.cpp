#include <string>

#include <gtest/gtest.h>

#include "veskit/QZUtf8.h"

namespace veskit::test {
namespace {

TEST(VeskitUtf8, AcceptsOnlyWellFormedText) {
    const struct {
        std::string bytes;
        bool ok;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xe4\xb8\xad\xe6\x96\x87", true},     // CJK
        {"\xf0\x9f\x98\x80", true},             // beyond the BMP
        {"\xc0\xaf", false},                     // overlong "/"
        {"\xed\xa0\x80", false},                 // a surrogate
        {"\xf4\x90\x80\x80", false},             // beyond U+10FFFF
        {"\xe4\xb8", false},                     // cut short
        {"\x80", false},                         // a lone continuation byte
        {"\xff", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qzIsUtf8(c.bytes), c.ok) << c.bytes.size();
}

}  // namespace
}  // namespace veskit::test
