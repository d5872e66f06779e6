// The version tests of the database-operation object.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/dbop/AppsFixture.h"

namespace {

using foundation::Value;
using apps::AppsTest;
using Text = std::optional<std::string>;

// Each case compares a new version n with an old one o. When the two are equal, the result is
// isSort, as the first two rows show. Text after "#qze" is an engine part; the row comments say
// which part decides.
TEST_F(AppsTest, MainAndPortalVersionTests) {
    // Ten kilobytes, equal on both sides: it gives false with isSort false, as equal short
    // versions do.
    const std::string tenKB(10 * 1024, '#');
    const struct {
        Text n, o;
        bool isSort, expected;
    } cases[] = {
        {"1.0", "1.0", true, true},
        {"1.0", "1.0", false, false},
        {"1.0#qze2.0", "1.0#qze2.0", true, false},
        {"1.0#qze2.1", "1.0#qze2.0", true, true},
        {"1.1", "1.0#qze2.0", true, true},          // the application part decides
        {"1.0", "1.0#qze2.0", true, false},         // no engine part in the new version
        {"1.0#qze3.0", "2.0#qze2.0", true, true},   // a higher old application part does not stop the engines
        {"1.0#qze2.0", "1.0#qze", true, true},      // empty old engine: the flag
        {"1.0#qze2.0", "1.0#qze", false, false},
        {"1.0#qze2.0", "1.0#qze(null)", false, false},
        {"", "", true, true},
        {"", "", false, false},
        {"1.10", "1.9", false, true},               // numeric search
        {std::nullopt, "1.0#qze2.0", true, false},  // absent new version
        {"2.0", std::nullopt, false, false},        // absent old version: equal application parts
        {"#qze", "#qze", true, true},
        {"(null)", "1.0", false, false},
        {tenKB, tenKB, false, false},
    };
    // Printed versions are cut to 20 characters so the 10 KB case does not flood the failure
    // message.
    for (const auto& c : cases)
        EXPECT_EQ(op().checkTheUpdate(c.n, c.o, c.isSort), c.expected)
            << c.n.value_or("<absent>").substr(0, 20) << " vs " << c.o.value_or("<absent>").substr(0, 20) << " " << c.isSort;
    EXPECT_TRUE(op().checkTheUpdate(std::string("1.0"), std::string("1.0")));  // the two-argument form passes YES

    // Compares numerically: 1.10 is newer than 1.9. Equal versions and an absent old version both
    // give false.
    EXPECT_TRUE(op().checkSelfUpdate(std::string("1.10"), std::string("1.9")));
    EXPECT_FALSE(op().checkSelfUpdate(std::string("1.0#qze3"), std::string("1.0#qze3")));
    EXPECT_FALSE(op().checkSelfUpdate(std::string("2.0"), std::nullopt));

    // Compared element by element. A longer server list with a trailing 0 counts as newer; a lower
    // element or a trailing -1 does not. String elements compare as numbers (9 < 10), and two
    // empty lists give false.
    const struct {
        Value::Array local, server;
        bool expected;
    } lists[] = {
        {{Value(1), Value(0)}, {Value(1), Value(0), Value(0)}, true},
        {{Value(1), Value(2)}, {Value(1), Value(1), Value(5)}, false},
        {{Value("1"), Value("9")}, {Value("1"), Value("10")}, true},
        {{Value(1), Value(0)}, {Value(1), Value(0), Value(-1)}, false},
        {{}, {}, false},
    };
    for (const auto& c : lists) EXPECT_EQ(op().compareLocalAndServerEditionLocalArr(c.local, c.server), c.expected);

    const struct {
        const char *n, *o;
        bool expected;
    } components[] = {{"1.0.1", "1.0", true}, {"1.5", "2.0", false}, {"2.1#qze3", "2.1#qze2", true},
                      {"1.0", "1.0.0", false}, {"", "", false}};
    // "1.0" against "1.0.0" gives false: an extra zero component is not newer.
    for (const auto& c : components) EXPECT_EQ(op().checkTheUpdateNewVersionStr(c.n, c.o), c.expected) << c.n << " " << c.o;

    // This line is written by the "1.0#qze2.1" case above, so that case must run before this
    // check.
    EXPECT_NE(logText().find("logInfo:nV = 1.0#qze2.1 > oV = 1.0#qze2.0"), std::string::npos);
}

}  // namespace
