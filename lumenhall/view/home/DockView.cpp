/*
 * Builds the dock's backdrop from two nested blur views and stretches both over the dock's bounds
 * on every layout pass.
 */
#include "view/home/DockView.h"

#include "platform/ui/VisualEffectView.h"

DockView::DockView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    effectView_ = std::make_shared<ui::VisualEffectView>(ui::VisualEffect{ui::BlurEffectStyle::Light, false});
    addSubview(effectView_);
    effectViewA_ = std::make_shared<ui::VisualEffectView>(ui::VisualEffect{ui::BlurEffectStyle::Light, true});
    // The vibrancy view sits inside the blur's content view, whose area matches the dock because
    // the outer view is given bounds().
    effectView_->contentView()->addSubview(effectViewA_);
}

void DockView::layoutSubviews() {
    ui::View::layoutSubviews();
    effectView_->setFrame(bounds());
    effectViewA_->setFrame(bounds());
}
