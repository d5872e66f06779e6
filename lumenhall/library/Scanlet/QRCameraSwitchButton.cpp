/*
 * Draws the button's icon itself in the view's own width: two arrows, a camera body, a lens ring
 * and a viewfinder. The icon uses one fill and edge colour pair, picked by `isHighlighted()`. Each
 * touch override hands the touch to `ui::Button` first, so the highlight state is current, and
 * then asks for a redraw, so the icon changes colours as the finger goes down, moves and lifts.
 */
#include "library/Scanlet/QRCameraSwitchButton.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"

namespace {

// A closed arrow of seven points: its tip at (tipX, t), its shaft reaching
// `reach` to the side (negative: to the left).
ui::BezierPath arrow(double tipX, double t, double u, double reach, double c) {
    // Tip at (tipX, t). The head's back edge is at x = u, 0.25c each side of t. The shaft is 0.15c
    // each side and runs from u to u + reach.
    ui::BezierPath path;
    path.moveTo({tipX, t});
    path.lineTo({u, t - 0.25 * c});
    path.lineTo({u, t - 0.15 * c});
    path.lineTo({u + reach, t - 0.15 * c});
    path.lineTo({u + reach, t + 0.15 * c});
    path.lineTo({u, t + 0.15 * c});
    path.lineTo({u, t + 0.25 * c});
    path.close();
    path.lineWidth = 2;
    return path;
}

}  // namespace

QRCameraSwitchButton::QRCameraSwitchButton(const ui::Rect& frame)
    : ui::Button(frame),
      edgeColor(ui::Color::white()),
      fillColor(ui::Color::darkGray()),
      edgeHighlightedColor(ui::Color::white()),
      fillHighlightedColor(ui::Color::black()) {}

void QRCameraSwitchButton::draw(const ui::Rect& rect) {
    auto* context = ui::currentGraphicsContext();
    if (!context) return;
    const bool highlighted = isHighlighted();
    const ui::Color fill = highlighted ? fillHighlightedColor : fillColor;
    const ui::Color edge = highlighted ? edgeHighlightedColor : edgeColor;
    const double w = rect.width(), h = rect.height();
    // Only the width sets the size; the height only sets the centre. For w = 100: b = 40 is the
    // body width, c = 24 its height, and m = 30 the margin from body to view edge.
    const double cx = w / 2, cy = h / 2, b = 0.4 * w, c = 0.6 * b, m = (w - b) / 2;

    // Each shape is filled and then stroked, and later shapes cover earlier ones. The right arrow
    // goes first so the body overlaps it, and the left arrow goes last, on top.
    auto paint = [&](const ui::BezierPath& path) {
        context->fillPath(path, fill);
        context->strokePath(path, edge);
    };
    // For w = 100: tip at cx + 8, head back at cx + 17, shaft ending at cx + 38. The tip faces the
    // centre.
    paint(arrow(cx + 0.2 * b, cy + 0.6 * c, cx + 0.2 * b + 0.3 * m, 0.7 * m, c));
    auto body = ui::BezierPath::roundedRect({cx - b / 2, cy - c / 2, b, c}, b / 80);
    body.lineWidth = 2;
    paint(body);
    // The edge disc of radius 0.4c, then a fill disc of 0.28c over it, leaves a ring 0.12c wide
    // (2.88 at w = 100).
    context->fillEllipse({cx - 0.4 * c, cy - 0.4 * c, 0.8 * c, 0.8 * c}, edge);
    context->fillEllipse({cx - 0.28 * c, cy - 0.28 * c, 0.56 * c, 0.56 * c}, fill);
    const double v = cx - 0.4 * b;
    // A trapezoid on the body's edge at cy - c/2: 0.8b long there (32 at w = 100), 0.112b shorter
    // at each end on the far side, and 0.17c deep.
    ui::BezierPath finder;
    finder.moveTo({v, cy - c / 2});
    finder.lineTo({v + 0.8 * b, cy - c / 2});
    finder.lineTo({v + 0.8 * b - 0.112 * b, cy - c / 2 - 0.17 * c});
    finder.lineTo({v + 0.112 * b, cy - c / 2 - 0.17 * c});
    finder.close();
    finder.lineWidth = 2;
    paint(finder);
    paint(arrow(cx - 0.2 * b, cy + 0.45 * c, cx - 0.2 * b - 0.3 * m, -0.7 * m, c));
}

// The base class updates the highlight state first; the redraw then repaints with the matching
// colour pair.
void QRCameraSwitchButton::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Button::touchesBegan(touches, event);
    setNeedsDisplay();
}

void QRCameraSwitchButton::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Button::touchesMoved(touches, event);
    setNeedsDisplay();
}

void QRCameraSwitchButton::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Button::touchesEnded(touches, event);
    setNeedsDisplay();
}

void QRCameraSwitchButton::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) {
    ui::Button::touchesCancelled(touches, event);
    setNeedsDisplay();
}
