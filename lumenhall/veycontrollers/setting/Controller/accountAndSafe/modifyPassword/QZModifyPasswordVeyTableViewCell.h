#pragma once

// The rows of the alternative change-password screen. QZModifyPasswordVeyView
// lays out a caption (15 points in, 70 wide, or 120 wide in 12 points under
// English, choice "3") and a secure field with a clear button filling the
// rest. QZModifyPasswordVeyTableViewCell makes its row view on the first
// cellConfig and keeps it. Main thread only.

#include <memory>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
class TextField;
}  // namespace ui

class QZModifyPasswordVeyView : public ui::View {
public:
    QZModifyPasswordVeyView(const ui::Rect& frame, const ui::IndexPath& indexPath);

    const std::shared_ptr<ui::Label>& labelTip() const { return labelTip_; }
    const std::shared_ptr<ui::TextField>& textFieldMP() const { return textFieldMP_; }
    long currentRow() const { return currentRow_; }

    // Places the caption and the field for the view's size and the language choice.
    void drawUI(const ui::Rect& frame);

private:
    std::shared_ptr<ui::Label> labelTip_;
    std::shared_ptr<ui::TextField> textFieldMP_;
    long currentRow_;
};

class QZModifyPasswordVeyTableViewCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;

    const std::shared_ptr<QZModifyPasswordVeyView>& mpView() const { return mpView_; }
    // Makes the row view on the first call (with this frame and index path) and adds it to the content view.
    void cellConfig(const ui::IndexPath& indexPath, const ui::Rect& frame);

private:
    std::shared_ptr<QZModifyPasswordVeyView> mpView_;
};
