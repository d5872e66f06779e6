// Folding of the detail screens' long texts: the character estimate, the
// height measure, the bounded cut and the shared look.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "tests/support/LumenhallTest.h"
#include "view/QZFoldText.h"

namespace {

class FoldTextTest : public test::LumenhallTest {};

TEST_F(FoldTextTest, JudgeCountsCharactersOfSomeLines) {
    const struct {
        double width;
        float size, kern;
        int lines;
        long expected;
    } cases[] = {
        {375, 14, 1, 4, 100},  // the older detail's texts
        {345, 14, 0, 3, 73},   // the oldest detail's description on a 375-point screen
        {290, 14, 0, 3, 62},
        {290, 14, 0, 4, 82},   // truncated toward zero, never rounded
        {0, 14, 1, 4, 0},
        {375, 0, 0, 4, 0},     // nothing to divide by
        {375, 14, -15, 4, 0},  // a negative estimate
    };
    for (const auto& c : cases) {
        ui::TextView view({0, 0, c.width, 30});
        EXPECT_EQ(QZFoldText::judge(view, c.size, c.kern, c.lines), c.expected) << c.width << " " << c.size << " " << c.kern;
    }
}

TEST_F(FoldTextTest, CutIsBoundedAndKeepsWholeCharacters) {
    const struct {
        const char* text;
        long count;
        const char* expected;
    } cases[] = {
        {"abcdef", -3, ""},
        {"abcdef", 0, ""},
        {"abcdef", 4, "abcd"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 600, "abcdef"},
        {"", 5, ""},
        {"邮件应用", 3, "邮件应"},                     // one unit each
        {"a\U0001F600b", 2, "a"},                   // the emoji's two units are not split
        {"a\U0001F600b", 3, "a\U0001F600"},
        {"e\u0301x", 1, ""},                        // nor a letter from its accent
        {"e\u0301x", 2, "e\u0301"},
        {"\U0001F468\u200D\U0001F469x", 4, ""},     // nor a joined emoji sequence
        {"\U0001F468\u200D\U0001F469x", 5, "\U0001F468\u200D\U0001F469"},
    };
    for (const auto& c : cases) EXPECT_EQ(QZFoldText::cut(c.text, c.count), c.expected) << c.text << " " << c.count;
    EXPECT_EQ(QZFoldText::length("a\U0001F600b"), 4);
}

TEST_F(FoldTextTest, CutOfAHugeTextKeepsOnlyItsStart) {
    std::string huge;
    for (int i = 0; i < 200000; ++i) huge += "应用\U0001F600";
    const auto start = QZFoldText::cut(huge, 95);
    EXPECT_EQ(QZFoldText::length(start), 94);  // 95 would end inside an emoji
    EXPECT_EQ(huge.compare(0, start.size(), start), 0);
}

TEST_F(FoldTextTest, HeightFollowsTheWidth) {
    ui::TextView view({0, 0, 375, 30});
    view.setFont(ui::Font::systemFont(14));
    view.setText("短");
    const float oneLine = QZFoldText::heightForString(view, 375);
    EXPECT_GT(oneLine, 0);
    std::string text;
    for (int i = 0; i < 120; ++i) text += "字";
    view.setText(text);
    const float wide = QZFoldText::heightForString(view, 375);
    const float narrow = QZFoldText::heightForString(view, 200);
    EXPECT_GT(wide, oneLine);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(view.frame().height(), 30);  // measuring leaves the view alone
}

TEST_F(FoldTextTest, StyledCoversTheWholeText) {
    const auto s = QZFoldText::styled("说明 text");
    ASSERT_EQ(s.runs().size(), 1u);
    const auto& at = s.runs()[0].attributes;
    EXPECT_EQ(s.runs()[0].range.length, s.length());
    ASSERT_TRUE(at.font && at.lineSpacing && at.kern);
    EXPECT_EQ(at.font->size, 14);
    EXPECT_EQ(*at.lineSpacing, 5);
    EXPECT_EQ(*at.kern, 0);
}

}  // namespace
