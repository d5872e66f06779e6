// Version texts of wrapped applications.

#include <gtest/gtest.h>

#include <string>

#include "utility/version/QZVersionTool.h"

namespace {

TEST(VersionTool, EngineVersionComparison) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"", "2.1.5", -1},
        {"2.1.5", "", 1},
        {"2.1.5.80011", "2.1.5.80011", 0},
        {"2.1.5.80011", "2.1.5.9000", 1},   // numeric, not character order
        {"2.1.5.9000", "2.1.5.80011", -1},
        {"2.1.10.1", "2.1.9.1", 1},
        {"2.1.5", "2.1.5.1", 1},            // the last pieces 5 and 1 decide
        {"2.1", "2.1.0.0", 1},
        {"2.1.0", "2.1.0.0", -1},           // all equal: more pieces is greater
        {"2.1.0.0", "2.1.0", 1},
        {"2.2.5", "2.1.5.1", 1},            // leading pieces decide first
        {"2", "2.1.5.80011", -1},           // short last piece: whole texts compared
        {"80011", "2.1.5.80012", -1},       // both builds of 5 characters: builds compared
        {"80013", "2.1.5.80012", 1},
        {"80012", "2.1.5.80012", 0},
    };
    // Both inputs go into the failure message, so a failing row names itself even though every row
    // runs through the same loop.
    for (const auto& c : cases) {
        EXPECT_EQ(QZVersionTool::engineVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

// Each row pairs a one-argument splitter with an input and its expected output; name only labels
// the failure message.
TEST(VersionTool, SplittingAndStandardForms) {
    const struct {
        // A plain function pointer taking std::string_view, so every QZVersionTool splitter listed
        // below must have exactly this signature.
        std::string (*op)(std::string_view);
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {QZVersionTool::engineVersionFromVersion, "engine", "1.2#qze2.1.5", "2.1.5"},
        {QZVersionTool::engineVersionFromVersion, "engine", "1.2.0#80011", "80011"},
        {QZVersionTool::engineVersionFromVersion, "engine", "1.2.0", ""},
        {QZVersionTool::engineVersionFromVersion, "engine", "1#qze2qze3", "3"},
        {QZVersionTool::engineVersionFromQzeVersion, "qze", "1.2qze5", "5"},
        {QZVersionTool::engineVersionFromSepVersion, "sep", "1#2#3", "3"},
        {QZVersionTool::appVersionFromVersion, "app", "#qze2.1.5", ""},
        {QZVersionTool::appVersionFromVersion, "app", "1.2.0", "1.2.0"},
        {QZVersionTool::appVersionFromVersion, "app", "1.2.0#qze2.1.5", "1.2.0"},
        {QZVersionTool::appVersionFromVersion, "app", "", ""},
        {QZVersionTool::standVersionFromVersion, "stand", "1.2.0", "1.2.0"},
        {QZVersionTool::standVersionFromVersion, "stand", "1.2.0#2.1.5", "1.2.0#qze2.1.5"},
        {QZVersionTool::standVersionFromVersion, "stand", "1.2.0#qze2.1.5", "1.2.0#qze2.1.5"},
        {QZVersionTool::standVersionFromVersion, "stand", "1.2.0#", "1.2.0"},
        {QZVersionTool::qzeVersionHandle, "qze", "1.0#qze12", "12"},
        {QZVersionTool::qzeVersionHandle, "qze", "1.0#qze123", "2.1.2.123"},
        {QZVersionTool::qzeVersionHandle, "qze", "1.0#qze2.1.5.80011", "2.1.5.80011"},
        {QZVersionTool::qzeVersionHandle, "qze", "80011", "80011"},
        {QZVersionTool::qzeVersionHandle, "qze", "", ""},
        {QZVersionTool::preQzeVersionHandle, "pre", "1.0#qze2.1.5.80011", "80011"},
        {QZVersionTool::preQzeVersionHandle, "pre", "1.0#qze80011", "80011"},
        {QZVersionTool::preQzeVersionHandle, "pre", "1.0#80011", "80011"},
        {QZVersionTool::preQzeVersionHandle, "pre", "80011", "80011"},
        {QZVersionTool::preQzeVersionHandle, "pre", "", ""},
        {QZVersionTool::standEngineVersionoFromVersion, "standEngine", "1.2.0", "1.2.0"},
        {QZVersionTool::standEngineVersionoFromVersion, "standEngine", "1.2.0#qze2.1.5", "2.1.5"},
        {QZVersionTool::standEngineVersionoFromVersion, "standEngine", "", ""},
        {QZVersionTool::standVersionFromOtherVersionFormat, "other", "3.0#80011", "3.0#qze1.4.0.80011"},
        {QZVersionTool::standVersionFromOtherVersionFormat, "other", "3.0#2.1.5", "3.0#qze2.1.5"},
        {QZVersionTool::standVersionFromOtherVersionFormat, "other", "3.0#", "3.0#"},
        {QZVersionTool::standVersionFromOtherVersionFormat, "other", "3.0#qze2.1.5", "3.0#qze2.1.5"},
        {QZVersionTool::standVersionFromOtherVersionFormat, "other", "3.0#1#2", "3.0#1#2"},
        {QZVersionTool::standVersionFromOtherVersionFormat, "other", "3.0", "3.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.op(c.in), c.out) << c.name << "(" << c.in << ")";

    // The two-argument form takes the separator explicitly and gives the part after it, or an
    // empty text when the separator is absent.
    EXPECT_EQ(QZVersionTool::engineVersionFromVersion("1.2-x-3", "-"), "3");
    EXPECT_EQ(QZVersionTool::engineVersionFromVersion("1.2", "-"), "");
    // The second argument supplies an engine only when the first has none, so "1.2.0#80011" keeps
    // its own build and is not rewritten to the "qze" form.
    EXPECT_EQ(QZVersionTool::standVersionFromVersion("1.2.0", "2.1.5"), "1.2.0#qze2.1.5");
    EXPECT_EQ(QZVersionTool::standVersionFromVersion("1.2.0#80011", "2.1.5"), "1.2.0#80011");
    // isEngineVersion needs only a "#" part, but isSafeAppFromVersion needs the "qze" marker,
    // which is why "1.0#2.1" fails the second check.
    EXPECT_TRUE(QZVersionTool::isEngineVersion("1.0#80011"));
    EXPECT_FALSE(QZVersionTool::isEngineVersion("1.0"));
    EXPECT_TRUE(QZVersionTool::isSafeAppFromVersion("1.0#qze2.1"));
    EXPECT_FALSE(QZVersionTool::isSafeAppFromVersion("1.0#2.1"));
}

TEST(VersionTool, InstalledApplicationRecord) {
    using foundation::Value;
    // A missing, null or empty app version gives std::nullopt whatever the engine value is.
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value(), Value("2.1.5")), std::nullopt);
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value::null(), Value("2.1.5")), std::nullopt);
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value(""), Value("2.1.5")), std::nullopt);
    // An app version that already carries "#qze" is returned as it is, and the engine value "9.9"
    // is ignored.
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value("1.0#qze2.1"), Value("9.9")), "1.0#qze2.1");
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value("1.0"), Value()), "1.0");
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value("1.0"), Value("")), "1.0");
    // An engine value in the "#qze" form is reduced to its engine part and a three-piece prefix is
    // added: "1.2#qze80011" becomes "2.1.2.80011" behind the app version.
    EXPECT_EQ(QZVersionTool::standVersionFromLMApp(Value("1.0"), Value("1.2#qze80011")), "1.0#qze2.1.2.80011");
}

// For full four-piece versions the cut lies between builds 74665 and 74666: 74665 is lower and
// 74666 is not. A full version with a larger build such as 80011 is not lower either.
TEST(VersionTool, EngineOlderThanTheIos13Threshold) {
    EXPECT_TRUE(QZVersionTool::isEngineVersionLowerIos13("2.1.2.74665"));
    EXPECT_FALSE(QZVersionTool::isEngineVersionLowerIos13("2.1.2.74666"));
    EXPECT_FALSE(QZVersionTool::isEngineVersionLowerIos13("1.0#qze2.1.2.80011"));
    // A bare build after "#qze" or "#" counts as lower here, as the 9000 rows show, while an empty
    // text counts as not lower.
    EXPECT_TRUE(QZVersionTool::isEngineVersionLowerIos13("1.0#qze9000"));
    EXPECT_TRUE(QZVersionTool::isEngineVersionLowerIos13("1.0#9000"));
    EXPECT_FALSE(QZVersionTool::isEngineVersionLowerIos13(""));
}

}  // namespace
