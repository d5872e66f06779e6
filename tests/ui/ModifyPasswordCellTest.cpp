// The password entry row of the change-password screen: its delegate calls,
// its layout by the language chosen when it was made, and no highlight.

#include <gtest/gtest.h>

#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordTableViewCell.h"
#include "platform/ui/Label.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

// Records each (cell, field) pair it is given and returns `answer` to the return-key question.
// False by default, so the delegate's answer can be told from the cell's own YES.
struct Screen : QZModifyPasswordCellDelegate {
    std::vector<std::pair<QZModifyPasswordTableViewCell*, ui::TextField*>> changes, returns;
    bool answer = false;
    void tableViewCellTextFieldTextDidChange(QZModifyPasswordTableViewCell& cell, ui::TextField& field) override {
        changes.emplace_back(&cell, &field);
    }
    bool tableViewCellTextFieldTextShouldReturn(QZModifyPasswordTableViewCell& cell, ui::TextField& field) override {
        returns.emplace_back(&cell, &field);
        return answer;
    }
};

class ModifyPasswordCellTest : public test::LumenhallTest {
protected:
    // Built at 375 × 50 and laid out at once so frames are set when read. The language stored at
    // this moment decides the cell's layout.
    std::shared_ptr<QZModifyPasswordTableViewCell> makeCell() {
        auto cell = QZModifyPasswordTableViewCell::create(ui::TableViewCellStyle::Default, "modifyPassword");
        cell->setFrame({0, 0, 375, 50});
        cell->layoutIfNeeded();
        return cell;
    }
    // Writes to the shared persistence singleton, so cells made afterwards see the choice.
    void setLanguage(const char* choice) { QZLocalPersistenceUtil::sharedInstance().setUserLanguageSwitch(choice); }
};

TEST_F(ModifyPasswordCellTest, ChangesAndReturnGoToTheDelegateWithCellAndField) {
    auto cell = makeCell();
    auto field = cell->textFieldMP();
    // No delegate: nothing to hear the change, and the return key is answered YES.
    field->setText("old");
    field->sendActionsForControlEvents(ui::ControlEventEditingChanged);
    // Also shows the field can exist and change before any delegate is set.
    EXPECT_TRUE(cell->textFieldShouldReturn(*field));

    auto screen = std::make_shared<Screen>();
    cell->setDelegate(screen);
    // Row 2 is read back later through the cell the delegate was handed.
    cell->setIndexPath({0, 2});
    field->sendActionsForControlEvents(ui::ControlEventEditingChanged);
    EXPECT_FALSE(cell->textFieldShouldReturn(*field)) << "the delegate's answer";
    ASSERT_EQ(screen->changes.size(), 1u);
    ASSERT_EQ(screen->returns.size(), 1u);
    EXPECT_EQ(screen->changes[0], std::make_pair(cell.get(), field.get()));
    EXPECT_EQ(screen->returns[0], std::make_pair(cell.get(), field.get()));
    EXPECT_EQ(screen->changes[0].first->indexPath().row, 2);
    // The cell is the field's text delegate, which is how the return key reaches Screen.
    EXPECT_EQ(field->delegate().lock().get(), static_cast<ui::TextFieldDelegate*>(cell.get()));

    screen.reset();  // held weakly: a delegate that went hears nothing
    EXPECT_TRUE(cell->textFieldShouldReturn(*field));
}

TEST_F(ModifyPasswordCellTest, LayoutFollowsTheLanguageChosenWhenMade) {
    auto plain = makeCell();
    // Label 15 in and 70 wide. The field starts at 90 = 15 + 70 + 5 and is 270 wide, ending at 360
    // and leaving 15 of the 375.
    EXPECT_EQ(plain->labelTip()->frame(), ui::Rect(15, 0, 70, 50));
    EXPECT_EQ(plain->labelTip()->font().size, 16);
    EXPECT_EQ(plain->textFieldMP()->frame(), ui::Rect(90, 0, 270, 50));
    EXPECT_EQ(plain->textFieldMP()->font().size, 16);
    EXPECT_EQ(plain->textFieldMP()->clearButtonMode(), ui::TextFieldViewMode::WhileEditing);
    // A 0.5-high separator at the bottom edge (49.5), from x 15 to the right edge: 360 wide.
    EXPECT_EQ(plain->line()->frame(), ui::Rect(15, 49.5, 360, 0.5));
    EXPECT_EQ(plain->line()->backgroundColor(), ui::Color::rgb(229, 229, 229));
    EXPECT_EQ(plain->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    // Subviews in order: label, field, line.
    const auto order = plain->contentView()->subviews();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], plain->labelTip());
    EXPECT_EQ(order[1], plain->textFieldMP());
    EXPECT_EQ(order[2], plain->line());

    setLanguage("3");
    auto english = makeCell();
    // After setLanguage("3") the label widens to 120 at 14 pt. The field starts at 140 = 15 + 120
    // + 5 and is 220 wide, still ending at 360.
    EXPECT_EQ(english->labelTip()->frame(), ui::Rect(15, 0, 120, 50));
    EXPECT_EQ(english->labelTip()->font().size, 14);
    EXPECT_EQ(english->textFieldMP()->frame(), ui::Rect(140, 0, 220, 50));

    // A later change of language leaves the cells made before as they are.
    setLanguage("1");
    english->setFrame({0, 0, 320, 44});
    english->layoutIfNeeded();
    // After resizing, the label keeps 120 and 14 pt; only its height follows the new 44.
    EXPECT_EQ(english->labelTip()->frame(), ui::Rect(15, 0, 120, 44));
    EXPECT_EQ(english->labelTip()->font().size, 14);
    // A cell made after setLanguage("1") gets the 70-wide label again.
    EXPECT_EQ(makeCell()->labelTip()->frame(), ui::Rect(15, 0, 70, 50));
}

}  // namespace
