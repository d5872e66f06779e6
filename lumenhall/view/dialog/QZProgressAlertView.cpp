/*
 * Lays out the update tip and the progress bar at fixed offsets from the view's width on each
 * layout pass.
 */
#include "view/dialog/QZProgressAlertView.h"

#include "utility/language/QZLanguageUtil.h"

QZProgressAlertView::QZProgressAlertView(const ui::Rect& frame) : ui::View(frame) {
    // The accessors create both subviews here, so they exist before the first layout.
    addSubview(labelTip());
    addSubview(progressView());
}

std::shared_ptr<ui::Label> QZProgressAlertView::labelTip() {
    if (!labelTip_) labelTip_ = std::make_shared<ui::Label>();
    return labelTip_;
}

std::shared_ptr<ui::ProgressView> QZProgressAlertView::progressView() {
    if (!progressView_) progressView_ = std::make_shared<ui::ProgressView>();
    return progressView_;
}

void QZProgressAlertView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width();
    // Both span the width less 15 on each side. In a 300-wide view they are 270 wide, with the
    // label at y 20 and the bar 12 below the label's bottom, at y 56.
    labelTip()->setFrame({15, 20, w - 30, 24});
    // Set only when it differs: a changed text asks for another layout pass.
    auto tip = QZLocalizedString("QZProgressAlertView_updating");
    if (labelTip()->text() != tip) labelTip()->setText(tip);
    progressView()->setFrame({15, 56, w - 30, 24});
    progressView()->setBackgroundColor(ui::Color::lightGray());
}
