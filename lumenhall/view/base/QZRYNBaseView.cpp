/*
 * Keeps a translucent white background view inset 10 points on each side, recomputing its frame
 * and bottom-rounded mask on every layout pass.
 */
#include "view/base/QZRYNBaseView.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

QZRYNBaseView::QZRYNBaseView(const ui::Rect& frame) : ui::View(frame) { createTheInterfaceOfBaseViewWithFrame(frame); }

void QZRYNBaseView::createTheInterfaceOfBaseViewWithFrame(const ui::Rect&) {
    // A second call reuses the background view and only resets its colour, so it is never added
    // twice.
    if (!backgroudView_) {
        backgroudView_ = std::make_shared<ui::View>();
        addSubview(backgroudView_);
    }
    backgroudView_->setBackgroundColor(ui::Color::white(1, 0.1));
}

void QZRYNBaseView::layoutSubviews() {
    View::layoutSubviews();
    updateBackground();
}

void QZRYNBaseView::updateBackground() {
    const ui::Rect b = bounds();
    backgroudView_->setFrame(ui::Rect(10, b.origin.y, b.size.width - 20, b.size.height));
    // A fresh mask each pass follows the new size. For a 300-wide view the background is 280 wide
    // at x 10, with bottom corners of radius 10.
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->setPath(ui::BezierPath::roundedRect(backgroudView_->bounds(), ui::CornerBottomLeft | ui::CornerBottomRight,
                                              {10, 10}));
    backgroudView_->layer()->setMask(mask);
}
