/*
 * Builds the strip's two views on first access and sizes them on each layout pass. The label is
 * only put in the view hierarchy by viewBackground, which layoutSubviews always calls first, so
 * the label shows after the first layout even if only labelServerInfo was touched.
 */
#include "controllers/login/QZServerInfoView.h"

#include "platform/ui/Label.h"

QZServerInfoView::QZServerInfoView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::Label> QZServerInfoView::labelServerInfo() {
    if (!labelServerInfo_) {
        labelServerInfo_ = std::make_shared<ui::Label>();
        labelServerInfo_->setAccessibilityIdentifier("labelServerInfo");
    }
    return labelServerInfo_;
}

std::shared_ptr<ui::View> QZServerInfoView::viewBackground() {
    if (!viewBackground_) {
        viewBackground_ = std::make_shared<ui::View>();
        viewBackground_->setBackgroundColor(ui::Color::white());
        viewBackground_->addSubview(labelServerInfo());
        addSubview(viewBackground_);
    }
    return viewBackground_;
}

void QZServerInfoView::layoutSubviews() {
    ui::View::layoutSubviews();
    const auto own = frame();
    viewBackground()->setFrame(own);
    // The label keeps a 10-point margin on each side: a 375 by 50 frame gives a label of 355 by 50
    // at x 10.
    labelServerInfo()->setFrame({10, 0, own.width() - 20, own.height()});
}
