/*
 * Darkens the screen around a square scan window. A half-opaque shape layer traces the window's
 * outline, and four half-opaque black strips cover the area around it. Layout forces a display.
 * The draw pass works out the window from the main screen's size, not the view's bounds, and
 * reports it to the delegate on every pass. The outline and strips are rebuilt only on the first
 * pass or when the window has moved.
 */
#include "library/Scanlet/ScanletView.h"

#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

ScanletView::ScanletView(const ui::Rect& frame) : ui::View(frame) { addOverlay(); }

ui::Rect ScanletView::windowForScreenSize(ui::Size size) {
    // Centred horizontally; vertically centred and then shifted kWindowLift toward smaller y.
    return {(size.width - kWindowSide) / 2, (size.height - kWindowSide) / 2 - kWindowLift, kWindowSide, kWindowSide};
}

void ScanletView::addOverlay() {
    overlay_ = std::make_shared<ui::ShapeLayer>();
    overlay_->setBackgroundColor(ui::Color::rgb(255, 0, 0));
    overlay_->setFillColor(ui::Color::clear());
    overlay_->setStrokeColor(ui::Color::lightGray());
    overlay_->setLineWidth(1);
    // A 50-long dash with a zero gap strokes a continuous line.
    overlay_->setLineDashPattern({50, 0});
    overlay_->setLineDashPhase(1);
    overlay_->setOpacity(0.5);
    layer()->addSublayer(overlay_);
}

void ScanletView::layoutSubviews() {
    ui::View::layoutSubviews();
    displayIfNeeded();
}

void ScanletView::draw(const ui::Rect&) {
    const auto window = windowForScreenSize(ui::Screen::main().bounds().size);
    // Holds only once the strips exist (layerTop_ is set) and the window is unchanged, so the
    // first pass always builds them.
    const bool same = layerTop_ && window == innerViewRect_;
    innerViewRect_ = window;
    // The delegate hears the window before the early return, so it is told on every pass.
    if (auto d = delegate()) d->loadView(window);
    if (same) return;  // the window and its strips stand as they are
    overlay_->setPath(ui::BezierPath::rect(window));
    addOtherLay(window);
}

void ScanletView::addOtherLay(const ui::Rect& window) {
    // Old strips are taken off first, so a rebuild does not stack a second set of darkening.
    for (auto* strip : {&layerTop_, &layerLeft_, &layerRight_, &layerBottom_})
        if (*strip) (*strip)->removeFromSuperlayer();
    const auto screen = ui::Screen::main().bounds().size;
    const double x = window.x(), y = window.y(), w = window.width(), h = window.height();
    auto strip = [this](const ui::Rect& r) {
        auto shape = std::make_shared<ui::ShapeLayer>();
        shape->setPath(ui::BezierPath::rect(r));
        shape->setFillColor(ui::Color::black());
        shape->setOpacity(0.5);
        layer()->addSublayer(shape);
        return shape;
    };
    // The top strip spans the full width above the window. The left and right strips start at the
    // window's top edge. The bottom strip is only the window's width, under the window.
    layerTop_ = strip({0, 0, screen.width, y});
    layerLeft_ = strip({0, y, x, screen.height});
    layerRight_ = strip({x + w, y, screen.width, screen.height});
    layerBottom_ = strip({x, y + h, w, screen.height - y - h});
}
