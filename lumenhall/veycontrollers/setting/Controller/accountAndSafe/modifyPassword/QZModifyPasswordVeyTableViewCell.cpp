/*
 * Lays out one row of the alternative change-password form and lets a cell keep that row across
 * reuse. The view makes its caption and secure field in the constructor and places them in drawUI.
 * The cell creates the view once, on its first cellConfig.
 */
#include "veycontrollers/setting/Controller/accountAndSafe/modifyPassword/QZModifyPasswordVeyTableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

QZModifyPasswordVeyView::QZModifyPasswordVeyView(const ui::Rect& frame, const ui::IndexPath& indexPath)
    : ui::View(frame),
      labelTip_(std::make_shared<ui::Label>()),
      textFieldMP_(std::make_shared<ui::TextField>()),
      currentRow_(indexPath.row) {
    drawUI(frame);
}

void QZModifyPasswordVeyView::drawUI(const ui::Rect& frame) {
    // An unset language choice compares unequal to "3", so it counts as not English.
    const bool english = QZLocalPersistenceUtil::sharedInstance().userLanguageSwitch() == std::optional<std::string>("3");
    const double w = english ? 120 : 70;
    const double width = frame.size.width, height = frame.size.height;
    labelTip_->setFrame(ui::Rect(15, 0, w, height));
    if (english) labelTip_->setFont(ui::Font::systemFont(12));
    // The field starts 5 points after the caption and ends 10 points from the right edge: for a
    // 375-wide row and a 70 caption, x = 90 and width = 375 − 30 − 70 = 275.
    textFieldMP_->setFrame(ui::Rect(w + 20, 0, width - 30 - w, height));
    textFieldMP_->setSecureTextEntry(true);
    textFieldMP_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // The superview checks let drawUI run again without adding the subviews twice.
    if (!labelTip_->superview()) addSubview(labelTip_);
    if (!textFieldMP_->superview()) addSubview(textFieldMP_);
}

void QZModifyPasswordVeyTableViewCell::cellConfig(const ui::IndexPath& indexPath, const ui::Rect& frame) {
    // A reused cell keeps its first view, so later frames and index paths are ignored and
    // currentRow stays the row it was made for; addSubview still runs with that same view on every
    // call.
    if (!mpView_) mpView_ = std::make_shared<QZModifyPasswordVeyView>(frame, indexPath);
    contentView()->addSubview(mpView_);
}
