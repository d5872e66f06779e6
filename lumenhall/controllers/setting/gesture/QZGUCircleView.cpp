/*
 * Draws one gesture grid circle: a 2-point ring in the pattern colour, plus a filled centre disc
 * while it is selected. setIsSelected redraws the view, and describe reports the state.
 */
#include "controllers/setting/gesture/QZGUCircleView.h"

#include <cmath>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"

QZGUCircleView::QZGUCircleView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void QZGUCircleView::setIsSelected(bool selected) {
    isSelected_ = selected;
    setNeedsDisplay();
}

void QZGUCircleView::draw(const ui::Rect&) {
    auto* context = ui::currentGraphicsContext();
    if (!context) return;
    const double w = bounds().width(), h = bounds().height();
    const ui::Point centre{w / 2, h / 2};
    // A radius of w / 2 - 1 keeps the 2-point stroke inside the bounds. For example, with w = 60
    // the ring's radius is 29 and its stroke spans 28 to 30.
    auto ring = ui::BezierPath::arc(centre, w / 2 - 1, 0, 2 * M_PI, true);
    ring.lineWidth = 2;
    context->strokePath(ring, qzgesture::patternColor());
    if (isSelected_) {
        // The disc's radius is a quarter of the width, 15 for a view 60 wide.
        auto disc = ui::BezierPath::arc(centre, w / 4, 0, 2 * M_PI, true);
        context->fillPath(disc, qzgesture::patternColor());
    }
}

void QZGUCircleView::describe(std::vector<std::string>& out) const {
    ui::View::describe(out);
    if (isSelected_) out.push_back("selected");
}
