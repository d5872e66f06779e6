// The editing model under text fields and text views: consent asked for
// committed edits only, compositions, UTF-16 ranges, and what a refusal
// leaves behind; and the same through a field and a view.

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextEditingModel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/ui/ShownScreenTest.h"

namespace {

// A model whose consent is recorded and refused for texts in `refuse`.
struct RecordedModel {
    ui::TextEditingModel model;
    std::vector<std::string> asked;
    std::vector<std::string> refuse;
    int changes = 0;
    RecordedModel() {
        model.setShouldChange([this](ui::TextRange r, const std::string& text) {
            asked.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + " " + text);
            return std::find(refuse.begin(), refuse.end(), text) == refuse.end();
        });
        model.setDidChange([this] { ++changes; });
    }
};

TEST(TextEditingModel, AsksConsentForCommittedEditsOnly) {
    RecordedModel m;
    m.model.setText("ab");
    EXPECT_EQ(m.changes, 0) << "text from code reports nothing";
    EXPECT_TRUE(m.model.insertText("c"));
    m.model.setMarkedText("n");
    m.model.setMarkedText("ni");
    EXPECT_EQ(m.model.text(), "abcni");
    EXPECT_EQ(m.model.markedText(), "ni");
    EXPECT_EQ(m.asked, (std::vector<std::string>{"2,0 c"})) << "the composition is not asked about";
    EXPECT_TRUE(m.model.insertText("你"));
    EXPECT_EQ(m.asked.back(), "3,0 你") << "asked about the text without the composition";
    EXPECT_EQ(m.model.text(), "abc你");
    EXPECT_FALSE(m.model.markedRange());
    m.model.setMarkedText("x");
    EXPECT_TRUE(m.model.deleteBackward()) << "removes the composition";
    EXPECT_EQ(m.model.text(), "abc你");
    EXPECT_EQ(m.asked.size(), 2u);
    m.model.setSelectedRange({1, 99});
    EXPECT_EQ(m.model.selectedRange(), (ui::TextRange{1, 3})) << "clamped to the text";
    EXPECT_TRUE(m.model.deleteBackward());
    EXPECT_EQ(m.asked.back(), "1,3 ");
    EXPECT_EQ(m.model.text(), "a");
    EXPECT_EQ(m.changes, 7);
}

TEST(TextEditingModel, RefusedEditsLeaveATextTheCaretFits) {
    struct Case {
        const char* name;
        void (*edit)(ui::TextEditingModel&);
        int changes;  // a composition shown, then gone, is two changes of the text
    };
    const Case cases[] = {
        {"typed text", [](ui::TextEditingModel& m) { EXPECT_FALSE(m.insertText("no")); }, 0},
        {"text over a composition",
         [](ui::TextEditingModel& m) {
             m.setMarkedText("zhong");
             EXPECT_FALSE(m.insertText("no"));
         },
         2},
        {"committed composition",
         [](ui::TextEditingModel& m) {
             m.setMarkedText("no");
             m.unmarkText();
         },
         2},
    };
    for (const auto& c : cases) {
        RecordedModel m;
        m.refuse = {"no"};
        m.model.setText("a😀");
        int before = m.changes;
        c.edit(m.model);
        EXPECT_EQ(m.model.text(), "a😀") << c.name;
        EXPECT_FALSE(m.model.markedRange()) << c.name;
        EXPECT_EQ(m.model.selectedRange(), (ui::TextRange{3, 0})) << c.name;
        EXPECT_EQ(m.changes - before, c.changes) << c.name;
        EXPECT_TRUE(m.model.insertText("b"));
        EXPECT_EQ(m.asked.back(), "3,0 b") << c.name << ": the next edit is asked about a range inside the text";
        EXPECT_EQ(m.model.text(), "a😀b") << c.name;
    }
}

TEST(TextEditingModel, AttributedTextLastsUntilTheNextEdit) {
    RecordedModel m;
    ui::TextAttributes bold;
    bold.font = ui::Font::boldSystemFont(20);
    m.model.setAttributedText(ui::AttributedString("ab", bold));
    EXPECT_EQ(m.model.text(), "ab");
    EXPECT_TRUE(m.model.storedAttributedText());
    EXPECT_TRUE(m.model.insertText("c"));
    EXPECT_FALSE(m.model.storedAttributedText());
    auto plain = m.model.attributedText(ui::Font::systemFont(12), ui::Color::black());
    EXPECT_EQ(plain.string(), "abc");
}

// The kept UTF-16 length matches a count of the whole text after every splice,
// also where malformed bytes join up with their neighbours; the edited bytes
// hold what was put in.
TEST(TextEditingModel, KeepsItsLengthAndTheBytesEditsPutIn) {
    const struct {
        const char* set;
        std::size_t caret;
        const char* typed;
        const char* text;
        std::size_t begin, end;
    } cases[] = {
        {"ab", 2, "cd", "abcd", 2, 4},
        {"ab", 0, "张", "张ab", 0, 3},
        {"abc", 3, "", "abc", 3, 3},
        {"a\xE4", 2, "\xB8\x80", "a一", 2, 4},   // the tail of a sequence after its head
        {"\xE4x", 1, "\xB8\x80", "一x", 1, 3},   // ... and before what follows
        {"a\x80", 1, "\xE4\xB8", "a一", 1, 3},   // the head of a sequence before its tail
        {"\x80\x80", 1, "\xE4", "\x80\xE4\x80", 1, 2},
        {"😀", 1, "x", "x😀", 0, 1},             // a caret inside a pair goes before it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ui::TextEditingModel m;
        m.setText(c.set);
        const auto stamp = m.editsSinceSet().setStamp;
        EXPECT_FALSE(m.editsSinceSet().edited);
        m.setSelectedRange({c.caret, 0});
        EXPECT_TRUE(m.insertText(c.typed));
        EXPECT_EQ(m.text(), c.text);
        EXPECT_EQ(m.length(), ui::utf16::length(m.text()));
        const auto& edits = m.editsSinceSet();
        EXPECT_EQ(edits.setStamp, stamp);
        EXPECT_TRUE(edits.edited);
        EXPECT_EQ(edits.begin, c.begin);
        EXPECT_EQ(edits.end, c.end);
    }

    // Edits on both sides of earlier ones: the bytes grow over all of them, and
    // the text outside is the set text.
    ui::TextEditingModel m;
    m.setText("0123456789");
    m.setSelectedRange({8, 0});
    m.insertText("ab");
    m.setSelectedRange({2, 0});
    m.insertText("x");
    EXPECT_EQ(m.text(), "01x234567ab89");
    EXPECT_EQ(m.editsSinceSet().begin, 2u);
    EXPECT_EQ(m.editsSinceSet().end, 11u);
    m.setMarkedText("ni");
    m.deleteBackward();
    m.deleteBackward();
    EXPECT_EQ(m.text(), "01234567ab89");
    EXPECT_EQ(m.editsSinceSet().begin, 2u);
    EXPECT_EQ(m.editsSinceSet().end, 10u);
    EXPECT_EQ(m.length(), 12u);

    // Replacing bytes from code is a setting from code: a new stamp, nothing
    // edited, no composition, the caret at the end.
    const auto before = m.editsSinceSet().setStamp;
    m.setSelectedRange({10, 0});
    m.setMarkedText("zh");
    m.setTextReplacingBytes(8, 10, "Z");
    EXPECT_EQ(m.text(), "01234567Zzh89");
    EXPECT_NE(m.editsSinceSet().setStamp, before);
    EXPECT_FALSE(m.editsSinceSet().edited);
    EXPECT_FALSE(m.markedRange());
    EXPECT_EQ(m.selectedRange(), (ui::TextRange{13, 0}));
    m.setTextReplacingBytes(50, 99, "!");  // past the end: appended
    EXPECT_EQ(m.text(), "01234567Zzh89!");
    EXPECT_EQ(m.length(), 14u);
}

using TextEditingViewsTest = uitests::ShownScreenTest;

// A field whose delegate refuses "中" (as a length limit would) while an input
// method composes it: the composition goes, the caret stays inside the text, and
// the change is announced like any other.
TEST_F(TextEditingViewsTest, FieldRefusingACommittedCompositionAnnouncesTheChange) {
    struct Refuser : ui::TextFieldDelegate {
        bool textFieldShouldChangeCharacters(ui::TextField&, ui::TextRange, const std::string& s) override {
            return s != "中";
        }
    };
    auto field = show(std::make_shared<ui::TextField>(), {10, 100, 200, 30});
    auto delegate = std::make_shared<Refuser>();
    field->setDelegate(delegate);
    int changed = 0;
    field->addTarget(nullptr, [&](ui::Control&) { ++changed; }, ui::ControlEventEditingChanged);
    ASSERT_TRUE(test::uitest::type(field, "a"));
    field->setMarkedText("zhong");
    changed = 0;
    EXPECT_FALSE(field->insertText("中"));
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{1, 0}));
    EXPECT_TRUE(field->insertText("b"));
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(TextEditingViewsTest, FieldClearedOnBeginEditingDropsItsAttributedText) {
    auto field = show(std::make_shared<ui::TextField>(), {10, 100, 200, 30});
    ui::TextAttributes red;
    red.foregroundColor = ui::Color::rgb(255, 0, 0);
    field->setAttributedText(ui::AttributedString("old", red));
    field->setClearsOnBeginEditing(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->attributedText().string(), "") << "the attributed text is the text";
}

// The view's selection changes reach its delegate; its edits end in
// textViewDidChange before the notification, as the field's end in its
// editing-changed event.
TEST_F(TextEditingViewsTest, ViewTellsItsDelegateAboutSelectionAndChanges) {
    struct Recorder : ui::TextViewDelegate {
        std::vector<std::string>* log;
        void textViewDidChange(ui::TextView&) override { log->push_back("didChange"); }
        void textViewDidChangeSelection(ui::TextView& v) override {
            log->push_back("selection " + std::to_string(v.selectedRange().location));
        }
    };
    std::vector<std::string> log;
    auto view = show(std::make_shared<ui::TextView>(), {10, 100, 300, 100});
    auto delegate = std::make_shared<Recorder>();
    delegate->log = &log;
    view->setDelegate(delegate);
    auto observer = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, ui::TextView::TextDidChangeNotification, [&](const foundation::Notification&) { log.push_back("notified"); });
    ASSERT_TRUE(test::uitest::type(view, "ab"));
    view->setSelectedRange({1, 0});
    view->setMarkedText("x");
    view->unmarkText();
    EXPECT_EQ(view->text(), "axb");
    EXPECT_EQ(log, (std::vector<std::string>{"didChange", "notified", "didChange", "notified", "selection 1",
                                             "didChange", "notified", "didChange", "notified"}));
}

}  // namespace
