// Restricted text fields (number, decimal, character, length limit) and the
// placeholder text view.

#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "view/QZTextRestrict.h"
#include "view/QZUITextView.h"

namespace uit = test::uitest;

namespace {

// Each test shows a plain view controller in a window. field() adds a 200x30 text field to it and
// expects it to become first responder, so insertText reaches it.
class TextRestrictTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        test::LumenhallTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        window = uit::showInWindow(screen);
    }
    std::shared_ptr<ui::TextField> field() {
        auto f = std::make_shared<ui::TextField>(ui::Rect{10, 100, 200, 30});
        screen->view()->addSubview(f);
        EXPECT_TRUE(f->becomeFirstResponder());
        return f;
    }
    // Types each piece as the keyboard would (a piece of several characters is a paste).
    static void type(ui::TextField& f, std::initializer_list<const char*> pieces) {
        // Each piece goes to insertText as one edit.
        for (auto p : pieces) f.insertText(p);
    }
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ui::Window> window;
};

// Type 1 keeps only digits and type 2 digits and full stops. Type 2 drops the minus and the comma
// in "-1" and ",5". Type 3 drops the ideographs here but keeps the emoji and the accented letter.
// Types 0 and 7 attach no restriction, so the text passes untouched.
TEST_F(TextRestrictTest, KindsKeepTheirUnits) {
    const struct {
        long type;
        std::initializer_list<const char*> typed;
        const char* expected;
    } cases[] = {
        {1, {"1", "2", "a", "3"}, "123"},
        {1, {"abc"}, ""},
        {1, {"12😀3"}, "123"},
        {2, {"1.2.3"}, "1.2.3"},
        {2, {"-1", ",5", "."}, "15."},
        {3, {"abc张三", "1,!", "丰x"}, "abc1,!x"},
        {3, {"😀é"}, "😀é"},
        {0, {"any 文字"}, "any 文字"},
        {7, {"any 文字"}, "any 文字"},
    };
    for (const auto& c : cases) {
        auto f = field();
        QZTextFieldRestrict::setRestrictType(f, c.type);
        EXPECT_EQ(QZTextFieldRestrict::restrictType(*f), c.type);
        // A restriction object exists only for types 1 to 3.
        EXPECT_EQ(QZTextFieldRestrict::textRestrict(*f) != nullptr, c.type >= 1 && c.type <= 3);
        type(*f, c.typed);
        EXPECT_EQ(f->text(), c.expected) << "type " << c.type;
        f->removeFromSuperview();
    }
}

// One row per input, with what each of the three kinds leaves in the field.
// After every edit the caret stands at the end and no composition is left.
TEST_F(TextRestrictTest, EveryKindOverEveryInput) {
    // Type inserts text, Delete deletes backward, and Caret moves an empty selection to a UTF-16
    // index. Mark sets composing text, and Set replaces the text from code.
    struct Step {
        enum Kind { Type, Delete, Caret, Mark, Set } kind;
        const char* text = "";
        std::size_t at = 0;
    };
    const auto T = [](const char* text) { return Step{Step::Type, text}; };
    const Step Del{Step::Delete};
    const auto Caret = [](std::size_t at) { return Step{Step::Caret, "", at}; };
    const auto Mark = [](const char* text) { return Step{Step::Mark, text}; };
    const auto Set = [](const char* text) { return Step{Step::Set, text}; };
    const char* const kBad = "\xEF\xBF\xBD";  // U+FFFD, what a malformed sequence becomes
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::string number, decimal, character;
        // Zero means no limit is set for that row.
        std::uint64_t limit = 0;
    } cases[] = {
        {"digits one by one", {T("4"), T("0"), T("9")}, "409", "409", "409"},
        {"letters", {T("a"), T("Z"), T("q")}, "", "", "aZq"},
        {"mixed paste", {T("a1b2.c3")}, "123", "12.3", "a1b2.c3"},
        {"ideograph edges", {T("䷿一丂龥鿦〇")}, "", "", "䷿鿦〇"},
        {"ideographs between digits", {T("1"), T("中"), T("2"), T("文")}, "12", "12", "12"},
        {"surrogate pairs", {T("😀"), T("1👍🏽2"), T("𠀀")}, "12", "12", "😀1👍🏽2𠀀"},
        {"spaces and controls", {T(" 1\t2\n3 "), T("　")}, "123", "123", " 1\t2\n3 　"},
        {"at and full stop", {T("a@b.c"), T("@"), T(".")}, "", "..", "a@b.c@."},
        {"empty", {T("")}, "", "", ""},
        {"other digits", {T("٣３²½")}, "٣３", "", "٣３²½"},
        {"pasted number", {T("+86 138-0013-8000")}, "8613800138000", "8613800138000", "+86 138-0013-8000"},
        {"long pasted run", {T("12345678901234567890abcdefghij.中文😀")}, "12345678901234567890",
         "12345678901234567890.", "12345678901234567890abcdefghij.😀"},
        {"deletions", {T("1"), T("2"), T("3"), Del, T("a"), T("4"), Del, Del}, "1", "1", "12"},
        {"deleting a pair", {T("a😀"), Del}, "", "", "a"},
        {"deleting nothing", {Del}, "", "", ""},
        {"typed in the middle", {T("123"), Caret(1), T("x9"), T("5")}, "19235", "19235", "1x9235"},
        {"composition", {Mark("zh"), T("1")}, "1", "1", "zh1"},
        {"composed ideograph", {Mark("中")}, "", "", ""},
        {"set from code, then typed", {Set("ab12.中"), T("3")}, "123", "12.3", "ab12.3"},
        {"malformed bytes", {T("a\xFF" "b")}, "", "", std::string("a") + kBad + "b"},
        {"a sequence split over two edits", {T("\xE4\xB8"), T("\x80")}, "", "", std::string(kBad) + kBad},
        {"a cut sequence in the middle", {T("12"), Caret(1), T("\xE4\xB8")}, "12", "12", std::string("1") + kBad + "2"},
        {"limit typed", {T("1"), T("2"), T("3"), T("4"), T("5")}, "1234", "1234", "1234", 4},
        {"limit pasted", {T("12"), T("a😀b34")}, "1234", "1234", "12a", 4},
    };
    // Every row runs once per kind on a fresh field. In "limit pasted" with a limit of 4, the
    // character kind keeps "12a": the emoji's two units would make 5, so the cut falls before it.
    // In "composition", the marked "zh" is kept only by kind 3.
    for (const auto& c : cases) {
        for (long kind : {1L, 2L, 3L}) {
            SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(kind));
            auto f = field();
            // The limit is set before the type because only a restriction attached afterwards
            // picks it up.
            if (c.limit) QZTextFieldRestrict::setMaxTextLength(*f, c.limit);
            QZTextFieldRestrict::setRestrictType(f, kind);
            for (const auto& s : c.steps) {
                switch (s.kind) {
                    case Step::Type: f->insertText(s.text); break;
                    case Step::Delete: f->deleteBackward(); break;
                    case Step::Caret: f->setSelectedRange({s.at, 0}); break;
                    case Step::Mark: f->setMarkedText(s.text); break;
                    case Step::Set: f->setText(s.text); break;
                }
            }
            const std::string& expected = kind == 1 ? c.number : kind == 2 ? c.decimal : c.character;
            EXPECT_EQ(f->text(), expected);
            // The caret index counts UTF-16 units of the expected text. After "a😀" and a delete it
            // is 1, since the whole two-unit pair goes.
            EXPECT_EQ(f->selectedRange(), (ui::TextRange{ui::utf16::length(expected), 0}));
            EXPECT_FALSE(f->markedTextRange());
            f->removeFromSuperview();
        }
    }
}

// A limit of 4 set before type 1 is copied into the new restriction. Typing and pasting then both
// stop at "1234". A limit set after the type reaches nothing, and six digits stay.
TEST_F(TextRestrictTest, LimitReachesOnlyARestrictionAttachedAfterIt) {
    auto before = field();
    QZTextFieldRestrict::setMaxTextLength(*before, 4);
    QZTextFieldRestrict::setRestrictType(before, 1);
    EXPECT_EQ(QZTextFieldRestrict::textRestrict(*before)->maxLength(), 4u);
    type(*before, {"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(before->text(), "1234");
    type(*before, {"987654"});  // a paste is cut as well
    EXPECT_EQ(before->text(), "1234");

    auto after = field();
    QZTextFieldRestrict::setRestrictType(after, 1);
    QZTextFieldRestrict::setMaxTextLength(*after, 4);
    type(*after, {"123456"});
    EXPECT_EQ(after->text(), "123456");

    auto unset = field();
    // An unset limit reads kNoLimit, and setting 0 keeps it there.
    EXPECT_EQ(QZTextFieldRestrict::maxTextLength(*unset), QZTextRestrict::kNoLimit);
    QZTextFieldRestrict::setMaxTextLength(*unset, 0);
    EXPECT_EQ(QZTextFieldRestrict::maxTextLength(*unset), QZTextRestrict::kNoLimit);

    // The limit counts UTF-16 units.
    auto chars = field();
    QZTextFieldRestrict::setMaxTextLength(*chars, 3);
    QZTextFieldRestrict::setRestrictType(chars, 3);
    // "ab" takes 2 of the 3 units. The emoji pair would make 4, so it is dropped whole, and the
    // "c" after it is not added.
    type(*chars, {"ab😀c"});
    // Text within the limit comes back unchanged.
    EXPECT_EQ(QZTextRestrict::textRestrictWithRestrictType(3)->restrictMaxLength("ab"), "ab");
    EXPECT_EQ(chars->text(), "ab");  // the pair that would be split goes whole
}

TEST_F(TextRestrictTest, ASecondTypeReplacesTheFirst) {
    // Type 3 replaces type 1, so letters now pass. Type 9 removes the restriction, and the
    // ideograph is then accepted.
    auto f = field();
    QZTextFieldRestrict::setRestrictType(f, 1);
    QZTextFieldRestrict::setRestrictType(f, 3);
    type(*f, {"ab12张"});
    EXPECT_EQ(f->text(), "ab12");
    QZTextFieldRestrict::setRestrictType(f, 9);
    EXPECT_FALSE(QZTextFieldRestrict::textRestrict(*f));
    type(*f, {"张"});
    EXPECT_EQ(f->text(), "ab12张");
    // A restriction attached to typed text filters all of it at the next edit.
    QZTextFieldRestrict::setRestrictType(f, 1);
    // Re-attaching type 1 filters "ab12张3" as a whole down to "123".
    type(*f, {"3"});
    EXPECT_EQ(f->text(), "123");
}

// The factory makes restrictions only for types 1 to 3, each without a limit. The base class cuts
// by UTF-16 units, so a limit of 2 keeps "e" plus its combining accent and drops the rest.
TEST_F(TextRestrictTest, FactoryAndCutting) {
    for (long t : {1L, 2L, 3L}) {
        auto r = QZTextRestrict::textRestrictWithRestrictType(t);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->restrictType(), t);
        EXPECT_EQ(r->maxLength(), QZTextRestrict::kNoLimit);
    }
    EXPECT_FALSE(QZTextRestrict::textRestrictWithRestrictType(0));
    EXPECT_FALSE(QZTextRestrict::textRestrictWithRestrictType(4));
    QZTextRestrict base;
    base.setMaxLength(2);
    EXPECT_EQ(base.restrictMaxLength("张三丰"), "张三");
    EXPECT_EQ(base.restrictMaxLength("ab"), "ab");
    EXPECT_EQ(base.restrictMaxLength("e\u0301xyz"), "e\u0301");
}

// The placeholder defaults to 13-point gray. It is drawn from x 4, y 7, with the first four
// columns left white, and it shows only while the text is empty. Deleting the last character gives
// back exactly the empty picture.
TEST_F(TextRestrictTest, PlaceholderShowsOnlyWhileEmpty) {
    auto view = QZUITextView::create({0, 0, 200, 80});
    EXPECT_EQ(view->placeholderFont(), ui::Font::systemFont(13));
    EXPECT_EQ(view->placeholderColor(), ui::Color::gray());
    view->setBackgroundColor(ui::Color::white());
    view->setPlaceholder("写点什么 Say something");
    screen->view()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    const std::uint32_t white = 0xFFFFFFFF;
    auto picture = [&] { return *ui::decodePng(ui::renderToPngData(*view)); };

    auto empty = picture();
    EXPECT_TRUE(view->showsPlaceholder());
    EXPECT_GT(empty.countDifferent(4, 7, 200, 30, white), 30);
    EXPECT_EQ(empty.countDifferent(0, 0, 4, 80, white), 0);

    // Counts the redraws done plus one that is pending, for the check at the end.
    int before = view->displayCount() + (view->needsDisplay() ? 1 : 0);
    view->insertText("x");
    EXPECT_FALSE(view->showsPlaceholder());
    auto typed = picture();
    // Only the typed "x" is left: far less ink than the placeholder.
    EXPECT_LT(typed.countDifferent(0, 0, 200, 80, white), empty.countDifferent(0, 0, 200, 80, white) / 3);
    // Deleting the typed "x" empties the view again.
    view->deleteBackward();
    EXPECT_TRUE(view->showsPlaceholder());
    EXPECT_EQ(picture().pixels, empty.pixels);

    // Any text view's change asks for a redraw.
    view->displayIfNeeded();
    // After the view's pending redraw is flushed, an edit in a different text view marks this view
    // as needing display again.
    auto other = std::make_shared<ui::TextView>(ui::Rect{0, 100, 100, 40});
    screen->view()->addSubview(other);
    ASSERT_TRUE(other->becomeFirstResponder());
    other->insertText("y");
    EXPECT_TRUE(view->needsDisplay());
    EXPECT_GE(view->displayCount() + 1, before);
}

}  // namespace
