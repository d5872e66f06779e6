// Text as the pictures show it: laid out with the measure it is drawn with, at
// its font's size, cut with "…" where it does not fit, and drawn smaller only
// for a label that asks for it. Each label is drawn alone, dark on white, at
// scale 2, and its ink (the box of its dark pixels) is compared with the same
// text drawn with room to spare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/View.h"
#include "tests/support/LumenhallTest.h"

namespace {

using ui::Font;
using ui::Rect;

constexpr double kScale = 2;

// The box of a picture's ink, in points; empty when nothing dark was drawn.
struct Ink {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

bool dark(std::uint32_t pixel) {
    const auto r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::min({r, g, b}) < 160;
}

// The ink of the picture's columns [x0, x1) (points; all by default).
Ink inkOf(const ui::Bitmap& picture, double x0 = 0, double x1 = 1e9) {
    Ink ink;
    const int from = std::max(0, int(x0 * kScale)), to = std::min(picture.width, int(x1 * kScale));
    for (int y = 0; y < picture.height; ++y)
        for (int x = from; x < to; ++x) {
            if (!dark(picture.at(x, y))) continue;
            const double px = x / kScale, py = y / kScale, next = 1 / kScale;
            if (!ink.any) ink = {px, py, px + next, py + next, true};
            ink.minX = std::min(ink.minX, px);
            ink.minY = std::min(ink.minY, py);
            ink.maxX = std::max(ink.maxX, px + next);
            ink.maxY = std::max(ink.maxY, py + next);
        }
    return ink;
}

// Rows of ink, in points: each band of rows with ink, top to bottom.
std::vector<std::pair<double, double>> inkBands(const ui::Bitmap& picture) {
    std::vector<std::pair<double, double>> bands;
    bool inBand = false;
    for (int y = 0; y < picture.height; ++y) {
        bool row = false;
        for (int x = 0; x < picture.width && !row; ++x) row = dark(picture.at(x, y));
        if (row && !inBand) bands.push_back({y / kScale, 0});
        if (row) bands.back().second = (y + 1) / kScale;
        inBand = row;
    }
    return bands;
}

class TextDrawingTest : public test::LumenhallTest {
protected:
    // The view alone on a white sheet of 400 x 120 points, drawn at scale 2.
    static ui::Bitmap draw(const std::shared_ptr<ui::View>& view) {
        auto sheet = std::make_shared<ui::View>(Rect{0, 0, 400, 120});
        sheet->setBackgroundColor(ui::Color::white());
        sheet->addSubview(view);
        auto picture = ui::decodePng(ui::renderToPngData(*sheet, kScale));
        EXPECT_TRUE(picture.has_value());
        return picture.value_or(ui::Bitmap{});
    }

    static std::shared_ptr<ui::Label> label(const std::string& text, const Font& font, const Rect& frame) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(font);
        l->setTextColor(ui::Color::black());
        return l;
    }

    // The text on one line with room to spare: its ink at the font's size.
    static Ink reference(const std::string& text, const Font& font) {
        return inkOf(draw(label(text, font, {10, 10, 380, 100})));
    }

    // True when the ink ends (or, from the head, starts) with the dots of a "…" `width` wide:
    // over most of that width, ink no taller than a third of the letters' and at their foot.
    static bool endsInEllipsis(const ui::Bitmap& picture, double dotsWidth, bool atHead = false) {
        const Ink all = inkOf(picture);
        const double width = dotsWidth * 0.6;
        const Ink end = atHead ? inkOf(picture, all.minX, all.minX + width) : inkOf(picture, all.maxX - width, all.maxX);
        return end.any && end.height() <= all.height() / 3 && std::abs(end.maxY - all.maxY) <= 1;
    }
};

TEST_F(TextDrawingTest, ALabelSizedToItsTextDrawsItWholeAtItsFontSize) {
    const Font fonts[] = {Font::systemFont(12), Font::boldSystemFont(17), Font::named("PingFangSC-Regular", 14),
                          Font::named("Helvetica", 16)};
    const char* texts[] = {"Install", "Open", "+86", "个人信息", "Version 2.3.1 (45)", "保障你的移动业务安全 and more"};
    for (const auto& font : fonts) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " in " + font.description());
            auto sized = label(text, font, {10, 10, 0, 0});
            sized->sizeToFit();
            const auto frame = sized->frame();
            EXPECT_EQ(frame.size, ui::TextMeasure::measure(text, font));
            const Ink ink = inkOf(draw(sized)), whole = reference(text, font);
            ASSERT_TRUE(ink.any);
            // The same glyphs at the same size as with room to spare: nothing shrunk or cut.
            EXPECT_NEAR(ink.width(), whole.width(), 0.5);
            EXPECT_NEAR(ink.height(), whole.height(), 0.5);
            // The measure is the extent drawn: the ink fills the frame's width but for the
            // glyphs' side bearings, and stays inside it.
            EXPECT_GE(ink.minX, frame.minX() - 0.5);
            EXPECT_LE(ink.maxX, frame.maxX() + 0.5);
            EXPECT_GE(ink.width(), frame.width() - font.size * 0.25);
            EXPECT_LE(ink.height(), frame.height());
        }
    }
}

TEST_F(TextDrawingTest, TextThatDoesNotFitIsTruncatedAsTheLineBreakModeSays) {
    const Font font = Font::systemFont(17);
    const std::string text(30, 'H');
    const double dots = ui::TextMeasure::measure("\u2026", font).width;
    const Ink letters = reference("HHH", font);
    struct Case {
        ui::LineBreakMode mode;
        bool dotsAtHead;
    };
    for (const auto& c : {Case{ui::LineBreakMode::TruncatingTail, false}, Case{ui::LineBreakMode::TruncatingHead, true}}) {
        SCOPED_TRACE(c.dotsAtHead ? "head" : "tail");
        auto cut = label(text, font, {10, 10, 120, 30});
        cut->setLineBreakMode(c.mode);
        const auto picture = draw(cut);
        const Ink ink = inkOf(picture);
        EXPECT_NEAR(ink.height(), letters.height(), 0.5) << "drawn at the font's size";
        EXPECT_LE(ink.maxX, 130.5);
        EXPECT_TRUE(endsInEllipsis(picture, dots, c.dotsAtHead));
    }

    // Cut off at the edge: letters to the end, no dots.
    auto clipped = label(text, font, {10, 10, 120, 30});
    clipped->setLineBreakMode(ui::LineBreakMode::Clipping);
    const auto picture = draw(clipped);
    EXPECT_NEAR(inkOf(picture).maxX, 130, 1);
    EXPECT_FALSE(endsInEllipsis(picture, dots));

    // A text that fits ends in its own letters.
    EXPECT_FALSE(endsInEllipsis(draw(label("HHH", font, {10, 10, 120, 30})), dots));
}

TEST_F(TextDrawingTest, MultiLineLabelsWrapUpToTheirLinesThenTruncateTheLast) {
    const Font font = Font::systemFont(15);
    const std::string words = "HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH";
    const double dots = ui::TextMeasure::measure("\u2026", font).width;
    auto two = label(words, font, {10, 10, 120, 100});
    two->setNumberOfLines(2);
    auto picture = draw(two);
    EXPECT_EQ(inkBands(picture).size(), 2u);
    EXPECT_TRUE(endsInEllipsis(picture, dots));
    // Its measure is the two lines it shows.
    const auto size = two->sizeThatFits({120, 0});
    EXPECT_EQ(size.height, ui::TextMeasure::measure("HHHH\nHHHH", font).height);

    // Any number of lines: as many as the text needs, all of them drawn, no dots.
    auto all = label(words, font, {10, 10, 120, 0});
    all->setNumberOfLines(0);
    all->setFrame({10, 10, 120, all->sizeThatFits({120, 0}).height});
    ASSERT_LE(all->frame().height(), 110);
    picture = draw(all);
    EXPECT_EQ(inkBands(picture).size(), std::size_t(ui::PangoTextMeasure::lineCount(words, font, 120)));
    EXPECT_GT(inkBands(picture).size(), 2u);
    EXPECT_FALSE(endsInEllipsis(picture, dots));

    // Any number, but a frame too short for them: the lines that fit, the last with dots.
    all->setFrame({10, 10, 120, 40});
    picture = draw(all);
    EXPECT_EQ(inkBands(picture).size(), 2u);
    EXPECT_TRUE(endsInEllipsis(picture, dots));

    // Paragraphs past the lines shown are marked too.
    auto paragraphs = label("HHH\nHHH\nHHH", font, {10, 10, 120, 100});
    paragraphs->setNumberOfLines(2);
    picture = draw(paragraphs);
    EXPECT_EQ(inkBands(picture).size(), 2u);
    EXPECT_TRUE(endsInEllipsis(picture, dots));
}

TEST_F(TextDrawingTest, ALabelShrinksItsTextOnlyWhenItAsksTo) {
    const Font font = Font::systemFont(17);
    const std::string text(18, 'H');  // about twice as wide as the label
    const double dots = ui::TextMeasure::measure("\u2026", font).width;
    const Ink full = reference(text, font);
    ASSERT_GT(full.width(), 200);
    struct Case {
        bool adjusts;
        double minimumScale;
        double scale;  // of the letters' height, drawn
        bool truncated;
    };
    const Case cases[] = {
        {true, 0.4, 120 / full.width(), false},  // shrinks as far as the text needs
        {true, 0.8, 0.8, true},                  // no further than it may, then cut
        {true, 0, 1, true},                      // a minimum of 0: the font's size
        {false, 0.4, 1, true},                   // not asked to
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.adjusts) + " " + std::to_string(c.minimumScale));
        auto shrinking = label(text, font, {10, 10, 120, 30});
        shrinking->setAdjustsFontSizeToFitWidth(c.adjusts);
        shrinking->setMinimumScaleFactor(c.minimumScale);
        const auto picture = draw(shrinking);
        const Ink ink = inkOf(picture);
        EXPECT_NEAR(ink.height() / full.height(), c.scale, 0.08);
        EXPECT_LE(ink.maxX, 130.5);
        EXPECT_EQ(endsInEllipsis(picture, dots * c.scale), c.truncated);
        // Its measure stays that of the font's size.
        EXPECT_EQ(shrinking->intrinsicContentSize(), ui::TextMeasure::measure(text, font));
    }
}

TEST_F(TextDrawingTest, ButtonTitlesThatFitKeepTheirFontSize) {
    // "Open" and "Install" in buttons of one size: each title as it is with room to spare.
    for (const char* title : {"Open", "Install"}) {
        SCOPED_TRACE(title);
        auto button = std::make_shared<ui::Button>(Rect{10, 10, 60, 26});
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
        button->titleLabel()->setFont(Font::systemFont(13));
        button->layoutIfNeeded();
        const Ink ink = inkOf(draw(button)), whole = reference(title, Font::systemFont(13));
        ASSERT_TRUE(ink.any);
        EXPECT_NEAR(ink.width(), whole.width(), 0.5);
        EXPECT_NEAR(ink.height(), whole.height(), 0.5);
    }
}

}  // namespace
