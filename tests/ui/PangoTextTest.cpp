// Text measured over the installed fonts through Pango.

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/TextMeasure.h"

namespace {

using ui::Font;
using ui::PangoTextMeasure;

// The expected descriptions put the Latin family first for the system font and for Latin-style
// names, and the CJK family first for the CJK-style names, so each script falls back to the other
// family; a weight word in the name (Medium as well as Bold) or a bold system font adds Bold, and
// a fractional size such as 14.5 is kept as written.
TEST(PangoText, FontNamesMapOntoInstalledFamilies) {
    EXPECT_EQ(ui::pangoFontDescription(Font::systemFont(17)), "DejaVu Sans,WenQuanYi Micro Hei 17px");
    EXPECT_EQ(ui::pangoFontDescription(Font::boldSystemFont(14.5)), "DejaVu Sans,WenQuanYi Micro Hei Bold 14.5px");
    EXPECT_EQ(ui::pangoFontDescription(Font::named("PingFangSC-Regular", 12)), "WenQuanYi Micro Hei,DejaVu Sans 12px");
    EXPECT_EQ(ui::pangoFontDescription(Font::named("PingFangSC-Medium", 12)),
              "WenQuanYi Micro Hei,DejaVu Sans Bold 12px");
    EXPECT_EQ(ui::pangoFontDescription(Font::named("Helvetica-Bold", 10)), "DejaVu Sans,WenQuanYi Micro Hei Bold 10px");
}

// Every prefix that ends at a grapheme boundary is measured, so multi-byte CJK characters are
// never cut in half; a width may not shrink as the text grows, and measuring the same prefix twice
// must give exactly the same width, not merely a close one.
TEST(PangoText, SizesAreStableAndGrowWithTheText) {
    auto font = Font::systemFont(16);
    const std::string texts[] = {"Hello, world. Keep Your Mobile Business Safe", "保障你的移动业务安全 and more",
                                 "iiiiWWWW 个人空间"};
    for (const auto& text : texts) {
        auto ends = foundation::text::graphemeEnds(text);
        double last = 0;
        for (auto end : ends) {
            auto prefix = text.substr(0, end);
            auto size = PangoTextMeasure::measure(prefix, font);
            EXPECT_GE(size.width, last) << prefix;
            EXPECT_EQ(size.width, PangoTextMeasure::measure(prefix, font).width);
            last = size.width;
        }
    }
    // Real metrics: a narrow letter is narrower than a wide one; bold is wider; bigger is wider.
    EXPECT_LT(PangoTextMeasure::measure("iiii", font).width, PangoTextMeasure::measure("WWWW", font).width);
    EXPECT_GT(PangoTextMeasure::measure("Settings", Font::boldSystemFont(16)).width,
              PangoTextMeasure::measure("Settings", font).width);
    EXPECT_GT(PangoTextMeasure::measure("Settings", Font::systemFont(20)).width,
              PangoTextMeasure::measure("Settings", font).width);
    // Empty text has no width at all, not the width of a space or a minimum glyph.
    EXPECT_EQ(PangoTextMeasure::measure("", font).width, 0);
}

TEST(PangoText, WrappedLineCountsForChineseAndLatin) {
    auto font = Font::systemFont(20);
    // Ten CJK ideographs, each about one em wide: at 105 points, five fit a line.
    std::string chinese = "保障你的移动业务安全";
    // The one-ideograph width w is the unit for the limits below, so they hold whatever the
    // installed font's exact advance is.
    double ideograph = PangoTextMeasure::measure("保", font).width;
    EXPECT_NEAR(ideograph, 20, 2);
    // At 5w+1 five of the ten ideographs fit a line, giving 2 lines; at 3w+1 the lines hold 3, 3,
    // 3 and 1, giving 4; a width of 0 means no limit, so everything stays on one line.
    EXPECT_EQ(PangoTextMeasure::lineCount(chinese, font, ideograph * 5 + 1), 2);
    EXPECT_EQ(PangoTextMeasure::lineCount(chinese, font, ideograph * 3 + 1), 4);
    EXPECT_EQ(PangoTextMeasure::lineCount(chinese, font, 0), 1);

    // Latin wraps at word boundaries: each word alone fits, two do not.
    std::string latin = "alpha bravo charlie delta";
    // "charlie " is the longest word together with its trailing space, so a limit 2 wider fits any
    // single word but never two, giving four lines; explicit newlines still break when there is no
    // width limit.
    double word = PangoTextMeasure::measure("charlie ", font).width;
    EXPECT_EQ(PangoTextMeasure::lineCount(latin, font, word + 2), 4);
    EXPECT_EQ(PangoTextMeasure::lineCount("one\ntwo\nthree", font, 0), 3);

    double line = PangoTextMeasure::lineHeight(font);
    // The same 3w+1 limit gives four lines of height, within 4 points of four times the line
    // height; a line limit of 2 cuts the height to two lines.
    auto wrapped = PangoTextMeasure::measure(chinese, font, ideograph * 3 + 1);
    EXPECT_LE(wrapped.width, ideograph * 3 + 1);
    EXPECT_NEAR(wrapped.height, 4 * line, 4);
    auto cut = PangoTextMeasure::measure(chinese, font, ideograph * 3 + 1, 2);
    EXPECT_NEAR(cut.height, 2 * line, 2);
}

TEST(PangoText, IsTheToolkitsMeasureUnlessOneIsInstalled) {
    auto font = Font::systemFont(15);
    // With no measurer installed, the toolkit's measure and line height give exactly Pango's
    // values.
    EXPECT_EQ(ui::TextMeasure::measure("iiii", font), PangoTextMeasure::measure("iiii", font));
    EXPECT_EQ(ui::TextMeasure::lineHeight(font), PangoTextMeasure::lineHeight(font));
    ui::TextMeasure::setMeasurer([](const std::string&, const Font&, double, int) { return ui::Size{7, 9}; });
    const auto installed = ui::TextMeasure::measure("iiii", font);
    // The measurer is reset before checking its result, so a failed expectation cannot leave the
    // fake measurer installed for later tests; passing null brings Pango's measure back.
    ui::TextMeasure::setMeasurer(nullptr);
    EXPECT_EQ(installed, (ui::Size{7, 9}));
    EXPECT_EQ(ui::TextMeasure::measure("iiii", font), PangoTextMeasure::measure("iiii", font));
}

}  // namespace
