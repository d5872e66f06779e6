#pragma once

// A row of the change-password screen: a tip label on the left, a text field
// on the right and a line along the bottom. The screen fills in the tip, the
// placeholder, secure entry, the return key and whether the field takes
// touches; the cell fixes its look and layout. It reports every change of the
// text and every press of the return key to its delegate, which tells the rows
// apart by the index path it stores in each. Selecting the row draws no
// highlight. Main thread only.
//
// The language choice is read once, when the cell is made: a cell made under
// English (choice "3") keeps its 120-point tip in 14 points; cells made later
// follow the choice of their time.

#include <memory>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace ui {
class Control;
class Label;
}  // namespace ui

class QZModifyPasswordTableViewCell;

// Both messages are optional: the defaults send changes nowhere and answer the
// return key YES.
class QZModifyPasswordCellDelegate {
public:
    virtual ~QZModifyPasswordCellDelegate() = default;
    virtual void tableViewCellTextFieldTextDidChange(QZModifyPasswordTableViewCell& cell, ui::TextField& textField) {
        (void)cell;
        (void)textField;
    }
    virtual bool tableViewCellTextFieldTextShouldReturn(QZModifyPasswordTableViewCell& cell,
                                                        ui::TextField& textField) {
        (void)cell;
        (void)textField;
        return true;
    }
};

class QZModifyPasswordTableViewCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    // Width of the tip, and of the tip under English.
    static constexpr double kTipWidth = 70;
    static constexpr double kTipWidthEnglish = 120;

    // A cell with its tip, field and line in place (initWithStyle:reuseIdentifier:).
    static std::shared_ptr<QZModifyPasswordTableViewCell> create(ui::TableViewCellStyle style,
                                                                  std::string reuseIdentifier);
    QZModifyPasswordTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<QZModifyPasswordCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZModifyPasswordCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(ui::IndexPath indexPath) { indexPath_ = indexPath; }

    // Created on first use.
    std::shared_ptr<ui::Label> labelTip();
    std::shared_ptr<ui::TextField> textFieldMP();
    std::shared_ptr<ui::View> line();
    void setLine(std::shared_ptr<ui::View> line) { line_ = std::move(line); }

    // Installs the layout, by the language choice read when the cell was made.
    void qz_addConstraints();
    // True when the cell was made under English.
    bool english() const { return english_; }

    void textFieldTextDidChange(ui::Control& sender);
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    const bool english_;
    std::weak_ptr<QZModifyPasswordCellDelegate> delegate_;
    ui::IndexPath indexPath_;
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::TextField> textFieldMP_;
    std::shared_ptr<ui::View> line_;
};
