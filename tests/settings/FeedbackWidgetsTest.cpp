// The feedback screen's widgets: the text box's length limit for typing,
// pasting, emoji and compositions, its counter and placeholder; the cut by
// whole composed characters; the information row's tap target and copying;
// where the tag label draws its text.

#include <gtest/gtest.h>

#include "controllers/setting/feedback/QZInfoView.h"
#include "controllers/setting/feedback/QZTextViews.h"
#include "controllers/setting/feedback/TagLabel+Rect.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Utf16.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/language/QZLanguageUtil.h"

namespace {

using namespace settingstest;
namespace uit = test::uitest;

// Each test gets a fresh view controller shown in a window, so boxes added to it are laid out on
// screen and can become first responder.
class FeedbackWidgetsTest : public SettingsTest {
protected:
    // The base fixture's SetUp runs first, so its state is in place before this screen is made and
    // shown.
    void SetUp() override {
        SettingsTest::SetUp();
        screen_ = std::make_shared<ui::ViewController>();
        window_ = uit::showInWindow(screen_);
    }
    // A box of the feedback screen's maximum, being edited, holding `units` letters.
    std::shared_ptr<QZTextViews> box(std::size_t units, std::int64_t max = 240) {
        // The frame is the same for every box, and the box is 120 high; the placeholder test
        // builds its box with these same steps in the same order.
        auto made = std::make_shared<QZTextViews>(ui::Rect{15, 80, 345, 120});
        // The maximum is set before commonInit, and the box is added to the shown screen before
        // commonInit and laid out before it is asked to take focus.
        made->setMaxNumer(max);
        screen_->view()->addSubview(made);
        made->commonInit();
        window_->layoutIfNeeded();
        // Taking focus clears the grey placeholder (see PlaceholderCounterAndText), so the letters
        // inserted next are the whole text and length() then equals `units`.
        EXPECT_TRUE(made->textView()->becomeFirstResponder());
        // With zero units nothing is inserted, which leaves an empty, focused box.
        if (units > 0) {
            EXPECT_TRUE(made->textView()->insertText(std::string(units, 'a')));
        }
        return made;
    }
    // Counts UTF-16 units, not bytes, which is what the limit is measured in. A three-byte CJK
    // character counts 1, a four-byte emoji counts 2, and ASCII counts 1.
    static std::size_t length(const QZTextViews& b) { return ui::utf16::length(b.textView()->text()); }
    // The counter label's plain text, which reads like "239/240".
    static std::string counter(const QZTextViews& b) { return b.numbersLabel()->text(); }

    std::shared_ptr<ui::ViewController> screen_;
};

TEST_F(FeedbackWidgetsTest, TheBoxNeverGrowsPastItsMaximum) {
    const std::string thumbs = "\xF0\x9F\x91\x8D";  // outside the basic plane: 2 units
    // Worked cases. At 235, ten digits with 5 left keep "01234". At 237 the first emoji takes 2
    // units (239); the second needs 2 with 1 left, so it and the "z" after it are dropped, even
    // though "z" alone would fit. At 239 the accented e is one character of 2 units, so none of it
    // goes in.
    const struct {
        const char* what;
        std::size_t before;
        std::string insert;
        std::size_t after;
        const char* ends;
    } cases[] = {
        {"a 241st character", 240, "b", 240, "a"},
        {"ten ASCII at 235", 235, "0123456789", 240, "01234"},
        {"two emoji with 3 left", 237, thumbs + thumbs + "z", 239, "\xF0\x9F\x91\x8D"},
        {"an accent is not split", 239, "e\xCC\x81", 239, "a"},
        {"fits exactly", 238, "xy", 240, "xy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = box(c.before);
        (void)b->textView()->insertText(c.insert);
        EXPECT_EQ(length(*b), c.after);
        EXPECT_EQ(counter(*b), std::to_string(c.after) + "/240");
        const auto& text = b->textView()->text();
        // Compares the last bytes of the text, as many as `ends` has, so a cut in the middle of a
        // multi-byte sequence would fail here.
        EXPECT_EQ(text.substr(text.size() - std::string(c.ends).size()), c.ends);
        // Each case's box is removed so that the next one, built at the same frame, does not share
        // the screen with it.
        b->removeFromSuperview();
    }
}

TEST_F(FeedbackWidgetsTest, PasteGoesInAtTheCaretAndDeletionAlwaysWorks) {
    auto b = box(235);
    auto view = b->textView();
    view->setSelectedRange({10, 0});
    ui::Pasteboard::general().setString("0123456789");
    // Ten digits at caret 10 with 5 units left: paste reports false because the box inserted the
    // fitting part itself.
    EXPECT_FALSE(view->paste()) << "the box puts in what fits itself";
    // The first five digits go in at the caret. The letter that was after the caret now follows
    // them, at offset 15.
    EXPECT_EQ(view->text().substr(10, 6), "01234a");
    // The caret ends at 10 + 5.
    EXPECT_EQ(view->selectedRange().location, 15u) << "the caret after what went in";
    EXPECT_EQ(counter(*b), "240/240");

    // At the maximum a selection, or the character before the caret, still goes.
    view->setSelectedRange({240, 0});
    // At 240 with an empty selection at the end, one backward delete removes the last letter.
    EXPECT_TRUE(view->deleteBackward());
    EXPECT_EQ(counter(*b), "239/240");
    view->setSelectedRange({0, 3});
    // A three-unit selection is removed as a whole, so 239 becomes 236.
    EXPECT_TRUE(view->deleteBackward());
    EXPECT_EQ(counter(*b), "236/240");

    // A megabyte pasted into an empty box: its first 240 units.
    view->setText("");
    // 1 << 20 is 1,048,576 ASCII letters; only the first 240 are kept.
    ui::Pasteboard::general().setString(std::string(1 << 20, 'q'));
    (void)view->paste();
    EXPECT_EQ(length(*b), 240u);
    std::string wide;
    // 100,000 three-byte characters, each one UTF-16 unit, are also cut to 240 units, which is 240
    // characters and 720 bytes.
    for (int i = 0; i < 100000; ++i) wide += "\xE5\x95\x8F";  // 問, one unit each
    view->setText("");
    ui::Pasteboard::general().setString(wide);
    (void)view->paste();
    EXPECT_EQ(length(*b), 240u);
}

TEST_F(FeedbackWidgetsTest, CompositionIsCountedWhenCommitted) {
    auto b = box(239);
    auto view = b->textView();
    // Marked text sits in the view but is not counted, so the counter stays at 239 while
    // composing.
    view->setMarkedText("ni");
    EXPECT_TRUE(view->markedTextRange());
    EXPECT_EQ(counter(*b), "239/240") << "no count while composing";
    // The range starts at 241, past the 239 committed units, as if a two-unit composition had
    // begun at 239. The box must still accept it, or typing would stop while a composition is open
    // at the limit.
    ASSERT_TRUE(b->textViewShouldChangeText(*view, {241, 0}, "x")) << "a composition that started at 239";
    // Two one-unit characters are committed with 1 unit left, so only the first is kept; the final
    // three bytes are that character.
    view->insertText("\xE4\xBD\xA0\xE5\xA5\xBD");  // 你好 committed over the composition
    EXPECT_FALSE(view->markedTextRange());
    EXPECT_EQ(length(*b), 240u);
    EXPECT_EQ(view->text().substr(view->text().size() - 3), "\xE4\xBD\xA0");
    EXPECT_EQ(counter(*b), "240/240");

    // A committed composition that would split a composed character is cut before it.
    auto c = box(238);
    // A composition committed through unmarkText counts like typed text, taking the box from 238
    // to 239.
    c->textView()->setMarkedText("x");
    c->textView()->unmarkText();
    c->textView()->setMarkedText("e");
    // The committed text is one composed character of three units (an e and two combining marks)
    // with 1 unit left, so all of it is dropped and the length stays 239.
    c->textView()->insertText("e\xCC\x81\xCC\x81");
    EXPECT_EQ(length(*c), 239u);
}

TEST_F(FeedbackWidgetsTest, PlaceholderCounterAndText) {
    auto b = std::make_shared<QZTextViews>(ui::Rect{15, 80, 345, 120});
    b->setMaxNumer(240);
    screen_->view()->addSubview(b);
    b->commonInit();
    window_->layoutIfNeeded();
    const auto placeholder = QZLocalizedString("QZFeedbackController_describe_problem");
    auto view = b->textView();
    // Before focus, the view itself holds the localised placeholder in grey 178.
    EXPECT_EQ(view->text(), placeholder);
    EXPECT_EQ(view->textColor(), ui::Color::rgb(178, 178, 178));
    // text() reports empty while the placeholder is showing.
    EXPECT_EQ(b->text(), "");
    auto count = b->numbersLabel()->attributedText();
    EXPECT_EQ(count.string(), "0/240");
    // The counter's first character, the count, is black; attributesAt(1) checks from the slash
    // onwards, which is light grey.
    EXPECT_EQ(count.attributesAt(0).foregroundColor, ui::Color::black());
    EXPECT_EQ(count.attributesAt(1).foregroundColor, ui::Color::lightGray());
    // The counter's bottom sits on the box's 120-point bottom edge, and the text view is 108 high,
    // 12 less than the box.
    EXPECT_DOUBLE_EQ(b->numbersLabel()->frame().maxY(), 120);
    EXPECT_DOUBLE_EQ(view->frame().height(), 108);

    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(view->textColor(), ui::Color::black());
    ASSERT_TRUE(uit::type(view, "hi"));
    EXPECT_EQ(b->text(), "hi");
    ASSERT_TRUE(view->deleteBackward());
    ASSERT_TRUE(view->deleteBackward());
    (void)view->resignFirstResponder();
    // Leaving the box empty and resigning focus restores the grey placeholder.
    EXPECT_EQ(view->text(), placeholder) << "back in grey when left empty";
    EXPECT_EQ(view->textColor(), ui::Color::rgb(178, 178, 178));
    EXPECT_EQ(b->text(), "");

    // The placeholder's words typed by the user count as nothing.
    ASSERT_TRUE(view->becomeFirstResponder());
    // Typing the placeholder's exact words still reads as empty, so text() compares against the
    // placeholder string rather than asking whether the placeholder is showing.
    ASSERT_TRUE(uit::type(view, placeholder));
    EXPECT_EQ(b->text(), "");
}

TEST_F(FeedbackWidgetsTest, CutKeepsWholeComposedCharacters) {
    // A box that is default-constructed and never laid out can still cut text, so
    // enumerateSubstring needs no view state.
    QZTextViews b;
    const struct {
        std::string text;
        std::int64_t limit;
        std::string kept;
    } cases[] = {
        {"abc", 0, ""},
        {"abc", -3, ""},
        {"", 4, ""},
        {"abc", 5, "abc"},
        {"ab\xF0\x9F\x91\x8D", 3, "ab"},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx", 3, ""},       // thumbs and skin tone: one character of 4
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx", 4, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"e\xCC\x81" "e\xCC\x81", 3, "e\xCC\x81"},
    };
    // Keeps the longest prefix of whole composed characters whose UTF-16 length fits the limit. A
    // limit of zero or below gives empty, and a limit past the length gives all the text. Example:
    // two accented e's at limit 3 are 2 units each, so only the first fits.
    for (const auto& c : cases) EXPECT_EQ(b.enumerateSubstring(c.text, c.limit), c.kept) << c.text << " " << c.limit;
}

TEST_F(FeedbackWidgetsTest, InfoRowTapTargetAndCopying) {
    // A row 375 × 44: the detail text ends 25 from the right edge, the title starts 15 in, and the
    // line lies at 43.5.
    auto row = std::make_shared<QZInfoView>(ui::Rect{0, 100, 375, 44});
    screen_->view()->addSubview(row);
    row->viewSetUp();
    row->textLabelText("Support hotline");
    row->detailLabelText("400-800-1234");
    window_->layoutIfNeeded();
    EXPECT_EQ(row->detailLableText(), "400-800-1234");
    EXPECT_TRUE(row->currentButton()->isHidden()) << "no tap area without a target";
    EXPECT_DOUBLE_EQ(row->detailLabel()->frame().maxX(), 350);
    EXPECT_DOUBLE_EQ(row->titleLabel()->frame().x(), 15);
    EXPECT_DOUBLE_EQ(row->lineView()->frame().y(), 43.5);

    int taps = 0;
    auto owner = std::make_shared<int>(0);
    // The owner pointer is kept alive for the whole test alongside the handler. The handler counts
    // taps through the captured reference.
    row->handleAddTarget(owner, [&taps](ui::Control&) { ++taps; });
    window_->layoutIfNeeded();
    EXPECT_FALSE(row->currentButton()->isHidden());
    // The tap area is the row inset by 5 on each side: 375 − 10 = 365 wide and 44 − 10 = 34 high.
    EXPECT_EQ(row->currentButton()->frame(), (ui::Rect{5, 5, 365, 34}));
    // Tapping the row reaches the tap area exactly once.
    ASSERT_TRUE(uit::tap(row));
    EXPECT_EQ(taps, 1);

    // Copying the detail text is off until copyEnable turns it on.
    EXPECT_FALSE(row->detailLabel()->isCopyingEnabled());
    row->copyEnable(true);
    EXPECT_TRUE(row->detailLabel()->isCopyingEnabled());
    row->arrowHidden(true);
    row->bottomLineHidden(true);
    EXPECT_TRUE(row->arrowImageView()->isHidden());
    EXPECT_TRUE(row->lineView()->isHidden());
}

TEST_F(FeedbackWidgetsTest, TagTextStartsFivePointsInAndSevenDown) {
    const struct {
        ui::Rect plain;
        ui::Rect placed;
    } cases[] = {
        {{2, 12, 50, 17}, {5, 7, 44, 17}},
        {{8, 3, 50, 17}, {8, 7, 50, 17}},
        {{0, 0, 100, 17}, {5, 7, 90, 17}},
        {{5, 0, 20, 17}, {5, 7, 20, 17}},
    };
    // y is always set to 7, and height is kept. An x below 5 is moved up to 5, and the width
    // shrinks by twice that move, so the centre stays put. For example, x 2 → 5 (+3) gives width
    // 50 → 44, centre 27 both times. An x of 5 or more is left as it is.
    for (const auto& c : cases) EXPECT_EQ(QZRectTagLabel::placedTextRectFor(c.plain), c.placed) << ui::toString(c.plain);

    // A tag as wide as its text plus 24 keeps the text centred, 7 points from the top.
    QZRectTagLabel label;
    label.setFont(ui::Font::systemFont(14));
    label.setTextAlignment(ui::TextAlignment::Center);
    label.setText("登录缓慢");
    // A 120 × 31 tag with centred text places the text at y 7 with its centre on x 60.
    const auto placed = label.placedTextRect({0, 0, 120, 31});
    EXPECT_DOUBLE_EQ(placed.y(), 7);
    EXPECT_NEAR(placed.midX(), 60, 0.01);
}

}  // namespace
