// The pasteboard with paste into text inputs, the label's text rectangle and
// its drawing as a subclass moves it, the long-press Copy menu of labels, and
// the tag list: lines that wrap and widen, selection by tap, its notices and
// the caller's label class.

#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TagListView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/ui/ShownScreenTest.h"

namespace uit = test::uitest;
using ui::Rect;

namespace {

// Uses the input-screen fixture, whose add places views on a shown window, so views can become
// first responder and receive taps.
class PasteboardTagListTest : public uitests::InputScreenTest {};

// Refuses every change that would insert more than `most` units at once.
struct Limit : ui::TextViewDelegate {
    // Compared with the replacement's byte length, not its character count: "héllo wörld" is 11
    // characters but 13 bytes.
    std::size_t most = 0;
    std::vector<std::string> asked;
    // Records every question before answering, so the test can count how many times the delegate
    // was asked per paste.
    bool textViewShouldChangeText(ui::TextView&, ui::TextRange, const std::string& replacement) override {
        asked.push_back(replacement);
        return replacement.size() <= most;
    }
};

TEST_F(PasteboardTagListTest, PasteInsertsThePasteboardTextAsOneEdit) {
    auto& board = ui::Pasteboard::general();
    // The general pasteboard is expected to start each test empty.
    EXPECT_FALSE(board.hasStrings());
    auto view = add(std::make_shared<ui::TextView>(), {10, 100, 300, 100});
    auto limit = std::make_shared<Limit>();
    limit->most = 100;
    view->setDelegate(limit);
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_FALSE(view->paste()) << "nothing on the pasteboard";

    board.setString("héllo wörld");
    ASSERT_TRUE(view->paste());
    // Each paste asks the delegate once with the whole string and inserts it as one edit, giving
    // 11 + 11 = 22 UTF-16 units.
    ASSERT_TRUE(view->paste());
    EXPECT_EQ(view->text(), "héllo wörldhéllo wörld");
    EXPECT_EQ(limit->asked, (std::vector<std::string>{"héllo wörld", "héllo wörld"})) << "one question per paste";
    // 13 bytes is more than 3, so the third paste is refused whole and inserts nothing, and the
    // length stays 22.
    limit->most = 3;
    EXPECT_FALSE(view->paste()) << "the delegate refuses the whole";
    EXPECT_EQ(ui::utf16::length(view->text()), 22u);

    // A field takes it at the caret, in place of the selection.
    auto field = add(std::make_shared<ui::TextField>(), {10, 220, 300, 30});
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(uit::type(field, "abcd"));
    // The range {1, 2} selects "bc" in "abcd", so "XY" replaces it to give "aXYd", and the caret
    // lands after the insert at 1 + 2 = 3.
    field->setSelectedRange({1, 2});
    board.setString("XY");
    ASSERT_TRUE(field->paste());
    EXPECT_EQ(field->text(), "aXYd");
    EXPECT_EQ(field->selectedRange().location, 3u);
    (void)field->resignFirstResponder();
    EXPECT_FALSE(field->paste()) << "only while editing";
}

TEST_F(PasteboardTagListTest, TextRectFollowsAlignmentAndCentresVertically) {
    auto label = add(std::make_shared<ui::Label>(), {0, 0, 200, 40});
    label->setFont(ui::Font::systemFont(14));
    label->setText("tag");
    // Measured on one line with no width limit, as the label lays out its text.
    const auto size = ui::TextMeasure::measure("tag", label->font(), 0, 1);
    const struct {
        ui::TextAlignment alignment;
        double x;
    } cases[] = {{ui::TextAlignment::Left, 10}, {ui::TextAlignment::Center, 110 - size.width / 2},
                 {ui::TextAlignment::Right, 210 - size.width}};
    // With bounds starting at x = 10 and 200 wide: left alignment starts at 10, centred starts at
    // 110 − w/2, right alignment starts at 210 − w; each text rect is centred vertically within
    // the 40-point height.
    for (const auto& c : cases) {
        label->setTextAlignment(c.alignment);
        const auto r = label->textRectForBounds({10, 0, 200, 40}, 1);
        EXPECT_NEAR(r.x(), c.x, 0.01);
        EXPECT_NEAR(r.y(), (40 - size.height) / 2, 0.01);
        EXPECT_NEAR(r.width(), size.width, 0.01);
    }
    // A text wider than the bounds is cut to them; no text takes no room.
    label->setText(std::string(200, 'w'));
    // 200 w's are far wider than 50 points, so the rect is cut to the bounds' width.
    EXPECT_DOUBLE_EQ(label->textRectForBounds({0, 0, 50, 40}, 1).width(), 50);
    label->setText("");
    EXPECT_DOUBLE_EQ(label->textRectForBounds({0, 0, 50, 40}, 1).width(), 0);
}

// Draws its text into the top left quarter only.
class QuarterLabel : public ui::Label {
public:
    // Keeps the origin and halves both sides of the rect it is given, so all of the text falls
    // within the top-left quarter of that rect.
    void drawTextInRect(const Rect& rect) override {
        ui::Label::drawTextInRect({rect.x(), rect.y(), rect.width() / 2, rect.height() / 2});
    }
};

TEST_F(PasteboardTagListTest, SubclassDecidesWhereTheTextIsDrawn) {
    // Renders the label at 120 x 60 on white and counts the non-white pixels in the top half (rows
    // 0–30) and the bottom half (rows 30–60).
    const auto ink = [](const std::shared_ptr<ui::Label>& label) {
        label->setFrame({0, 0, 120, 60});
        label->setBackgroundColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setText("WWWW");
        auto bitmap = ui::decodePng(ui::renderToPngData(*label));
        EXPECT_TRUE(bitmap);
        // A failed decode yields zero counts, so the expectations below still run and fail
        // visibly.
        if (!bitmap) return std::make_pair(0, 0);
        return std::make_pair(bitmap->countDifferent(0, 0, 120, 30, 0xFFFFFFFF),
                              bitmap->countDifferent(0, 30, 120, 60, 0xFFFFFFFF));
    };
    const auto [plainTop, plainBottom] = ink(std::make_shared<ui::Label>());
    EXPECT_GT(plainTop, 0);
    // The plain label centres its text vertically, so its ink crosses row 30 and appears in both
    // halves.
    EXPECT_GT(plainBottom, 0) << "centred across the middle";
    const auto [movedTop, movedBottom] = ink(std::make_shared<QuarterLabel>());
    EXPECT_GT(movedTop, 0);
    // The halved rect keeps all of the text above row 30.
    EXPECT_EQ(movedBottom, 0);
}

TEST_F(PasteboardTagListTest, LongPressOffersCopyOfTheLabelText) {
    auto label = add(std::make_shared<ui::Label>(), {20, 300, 200, 30});
    label->setText("400-800-1234");
    // Labels start non-interactive, so a long press reaches nothing and shows no menu.
    EXPECT_FALSE(label->isUserInteractionEnabled());
    ASSERT_TRUE(uit::longPress(label));
    EXPECT_FALSE(ui::MenuController::shared().isMenuVisible()) << "copying is off";

    label->setCopyingEnabled(true);
    // Turning copying on also turns user interaction on; turning it off later restores the earlier
    // state.
    EXPECT_TRUE(label->isUserInteractionEnabled());
    ASSERT_TRUE(uit::longPress(label));
    auto& menu = ui::MenuController::shared();
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.itemTitles(), std::vector<std::string>{"Copy"});
    // Both rects are converted to window coordinates (nullptr) so that the bottom of the menu bar
    // can be compared with the top of the label.
    const auto bar = menu.menuBar()->convertRectTo(menu.menuBar()->bounds(), nullptr);
    EXPECT_LE(bar.maxY(), label->convertRectTo(label->bounds(), nullptr).y()) << "above the label";
    // The text as it is when Copy is tapped.
    label->setText("400-800-9999");
    ASSERT_TRUE(uit::tapText("Copy"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(ui::Pasteboard::general().string(), "400-800-9999");

    // A tap beside the menu only hides it; an empty label offers nothing.
    ASSERT_TRUE(uit::longPress(label));
    ASSERT_TRUE(menu.isMenuVisible());
    // A touch at (5, 600) lands outside the menu; it hides the menu without copying, so only the
    // earlier Copy has changed the pasteboard and the count stays at 1.
    auto touch = window->touchBegan({5, 600});
    ASSERT_TRUE(touch);
    window->touchEnded(touch);
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(ui::Pasteboard::general().changeCount(), 1u);
    label->setText("");
    // A label with empty text offers no menu, even with copying enabled.
    ASSERT_TRUE(uit::longPress(label));
    EXPECT_FALSE(menu.isMenuVisible());

    label->setCopyingEnabled(false);
    EXPECT_FALSE(label->isUserInteractionEnabled()) << "back as it was";
}

// Records every tap as text, index and new selected state, and every content size reported, so the
// test can check both their order and how many there were.
struct TagEvents : ui::TagListViewDelegate {
    std::vector<std::tuple<std::string, std::size_t, bool>> taps;
    std::vector<ui::Size> sizes;
    void tagListDidTapTag(ui::TagListView&, const std::string& text, std::size_t index, bool selected) override {
        taps.emplace_back(text, index, selected);
    }
    void tagListDidUpdateContentSize(ui::TagListView&, ui::Size size) override { sizes.push_back(size); }
};

// An empty subclass whose only use is to show that tag labels come from the caller's factory.
class MarkedLabel : public ui::Label {};

TEST_F(PasteboardTagListTest, TagListWrapsWidensAndToggles) {
    auto list = add(std::make_shared<ui::TagListView>(), {10, 100, 300, 200});
    auto& config = list->defaultConfig();
    config.textFont = ui::Font::systemFont(14);
    config.horizontalSpacing = 10;
    config.verticalSpacing = 12;
    config.backgroundColor = ui::Color::white();
    config.selectedBackgroundColor = ui::Color::rgb(77, 123, 254);
    config.borderWidth = 1;
    config.selectedBorderWidth = 2;
    list->setLabelFactory([] { return std::make_shared<MarkedLabel>(); });
    auto events = std::make_shared<TagEvents>();
    list->setTagDelegate(events);
    // Three short tags fit a line; a long one goes to the next.
    const std::vector<std::string> texts{"one", "two", "three", std::string(30, 'x')};
    list->addTags(texts);
    // Tags are laid out by reload, after addTags; the frames are read only after it.
    list->reload();
    ASSERT_EQ(list->allTags(), texts);
    const auto frame = [&](std::size_t i) { return list->tagLabel(i)->frame(); };
    const double height = frame(0).height();
    EXPECT_DOUBLE_EQ(frame(0).y(), 0);
    EXPECT_DOUBLE_EQ(frame(2).y(), 0);
    // The long tag starts a second line at one tag height plus the vertical spacing of 12.
    EXPECT_DOUBLE_EQ(frame(3).y(), height + 12);
    // Neighbouring tags on a line are separated by the horizontal spacing of 10.
    EXPECT_NEAR(frame(1).x(), frame(0).maxX() + 10, 0.01);
    EXPECT_LT(frame(2).maxX(), 300) << "not widened yet";
    ASSERT_EQ(events->sizes.size(), 1u);
    // The first size reported covers two lines and one gap: 2h + 12.
    EXPECT_DOUBLE_EQ(events->sizes.back().height, 2 * height + 12);
    EXPECT_DOUBLE_EQ(list->intrinsicContentSizeForWidth(300).height, 2 * height + 12);
    EXPECT_TRUE(std::dynamic_pointer_cast<MarkedLabel>(list->tagLabel(0))) << "the caller's label class";

    // Widening stretches the tags of each line until the line fills the full 300-point width.
    list->setWidensLines(true);
    list->layoutIfNeeded();
    EXPECT_NEAR(frame(2).maxX(), 300, 0.01) << "every line fills the width";
    EXPECT_NEAR(frame(3).maxX(), 300, 0.01);
    EXPECT_NEAR(frame(1).x(), frame(0).maxX() + 10, 0.01);
    // Each tag on a line grows by the same amount, so two tags still differ in width only by the
    // difference in their text widths.
    EXPECT_NEAR(frame(0).width() - frame(1).width(),
                ui::TextMeasure::measure("one", config.textFont, 0, 1).width -
                    ui::TextMeasure::measure("two", config.textFont, 0, 1).width, 0.01)
        << "the tags of a line grow alike";
    // Widening leaves the height unchanged, and an unchanged size is not reported to the delegate
    // again.
    EXPECT_EQ(events->sizes.size(), 1u) << "the same size is not told again";

    // Taps toggle, any number at once, and restyle the tag.
    ASSERT_TRUE(uit::tap(list->tagLabel(1)));
    // Selection toggles per tag and allows several tags at once; selected tags are listed in tag
    // order.
    ASSERT_TRUE(uit::tap(list->tagLabel(3)));
    EXPECT_EQ(list->allSelectedTags(), (std::vector<std::string>{"two", std::string(30, 'x')}));
    EXPECT_EQ(list->tagLabel(1)->backgroundColor(), ui::Color::rgb(77, 123, 254));
    // A selected tag takes the selected background colour and the selected border width of 2.
    EXPECT_DOUBLE_EQ(list->tagLabel(1)->layer()->borderWidth(), 2);
    ASSERT_TRUE(uit::tap(list->tagLabel(1)));
    EXPECT_EQ(list->allSelectedTags(), std::vector<std::string>{std::string(30, 'x')});
    EXPECT_EQ(list->tagLabel(1)->backgroundColor(), ui::Color::white());
    // The third tap deselected "two", so it is reported again with selected set to false.
    ASSERT_EQ(events->taps.size(), 3u);
    EXPECT_EQ(events->taps[0], std::make_tuple(std::string("two"), std::size_t(1), true));
    EXPECT_EQ(events->taps[2], std::make_tuple(std::string("two"), std::size_t(1), false));
    // The point (299, 199) lies below both lines of tags, at 2h + 12, so no tag is hit and no tap
    // is reported.
    ASSERT_TRUE(uit::tapAt(list, {299, 199}));
    EXPECT_EQ(events->taps.size(), 3u) << "a tap beside the tags changes nothing";

    // Dropped and added again: unselected, in the new order; none at all takes no room.
    list->removeAllTags();
    list->addTags({"b", "a"});
    list->reload();
    // Adding tags again after removing them keeps the new order and does not carry over the
    // earlier selections.
    EXPECT_EQ(list->allTags(), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(list->allSelectedTags().empty());
    // A single line of tags reports one tag height; no tags report a height of 0.
    EXPECT_EQ(events->sizes.back().height, height);
    list->removeAllTags();
    list->reload();
    EXPECT_EQ(events->sizes.back().height, 0);
}

TEST_F(PasteboardTagListTest, ManyAndOverlongTagsStayInside) {
    auto list = add(std::make_shared<ui::TagListView>(), {0, 0, 200, 100});
    list->setWidensLines(true);
    std::vector<std::string> many;
    // 500 short tags plus a single 500-character tag, far wider than the 200-point list.
    for (int i = 0; i < 500; ++i) many.push_back("tag " + std::to_string(i));
    many.push_back(std::string(500, 'w'));
    list->addTags(many);
    list->reload();
    for (std::size_t i = 0; i < many.size(); ++i) {
        const auto f = list->tagLabel(i)->frame();
        ASSERT_GE(f.x(), 0) << i;
        // Allows 0.01 of floating-point slack at the right edge; the overlong tag must be cut to
        // the list's width rather than overflow it.
        ASSERT_LE(f.maxX(), 200.01) << i;
    }
    // The content is taller than the 100-point bounds, so the list scrolls instead of growing.
    EXPECT_GT(list->contentSize().height, list->bounds().height()) << "it scrolls";
}

}  // namespace
