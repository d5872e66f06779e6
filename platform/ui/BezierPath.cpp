/*
 * Records a path as a flat list of move, line, cubic, quadratic and close elements, and tracks the
 * current point that the next segment starts from. The factories build closed outlines from these
 * primitives. Arcs are flattened into straight segments, while ovals and rounded corners use cubic
 * curves. roundedRect also stores its clamped radii and corner mask so that callers can read them
 * back.
 */
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>

namespace ui {

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath p;
    p.moveTo(r.origin);
    p.lineTo({r.maxX(), r.minY()});
    p.lineTo({r.maxX(), r.maxY()});
    p.lineTo({r.minX(), r.maxY()});
    p.close();
    return p;
}

BezierPath BezierPath::ovalInRect(const Rect& r) {
    BezierPath p;
    // Each quarter of the oval is one cubic curve whose control points sit k times the radius from
    // its ends, along the axis-aligned tangents.
    const double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    p.moveTo({cx + rx, cy});
    p.curveTo({cx, cy + ry}, {cx + rx, cy + ry * k}, {cx + rx * k, cy + ry});
    p.curveTo({cx - rx, cy}, {cx - rx * k, cy + ry}, {cx - rx, cy + ry * k});
    p.curveTo({cx, cy - ry}, {cx - rx, cy - ry * k}, {cx - rx * k, cy - ry});
    p.curveTo({cx + rx, cy}, {cx + rx * k, cy - ry}, {cx + rx, cy - ry * k});
    p.close();
    return p;
}

BezierPath BezierPath::roundedRect(const Rect& r, double radius) { return roundedRect(r, CornerAll, {radius, radius}); }

BezierPath BezierPath::roundedRect(const Rect& r, unsigned corners, Size radii) {
    BezierPath p;
    // Radii are clamped to half of each side, so a 100x40 rect with radius 30 gets rx 30 and ry
    // 20.
    double rx = std::min(radii.width, r.width() / 2), ry = std::min(radii.height, r.height() / 2);
    auto corner = [&](unsigned c) { return (corners & c) != 0; };
    const double k = 0.5522847498;
    // The outline starts on the top edge just after the top-left corner and goes on to the
    // top-right, bottom-right, bottom-left and top-left corners; a corner missing from the mask is
    // a plain right angle reached by the line.
    p.moveTo({r.minX() + (corner(CornerTopLeft) ? rx : 0), r.minY()});
    p.lineTo({r.maxX() - (corner(CornerTopRight) ? rx : 0), r.minY()});
    if (corner(CornerTopRight))
        p.curveTo({r.maxX(), r.minY() + ry}, {r.maxX() - rx * (1 - k), r.minY()}, {r.maxX(), r.minY() + ry * (1 - k)});
    p.lineTo({r.maxX(), r.maxY() - (corner(CornerBottomRight) ? ry : 0)});
    if (corner(CornerBottomRight))
        p.curveTo({r.maxX() - rx, r.maxY()}, {r.maxX(), r.maxY() - ry * (1 - k)}, {r.maxX() - rx * (1 - k), r.maxY()});
    p.lineTo({r.minX() + (corner(CornerBottomLeft) ? rx : 0), r.maxY()});
    if (corner(CornerBottomLeft))
        p.curveTo({r.minX(), r.maxY() - ry}, {r.minX() + rx * (1 - k), r.maxY()}, {r.minX(), r.maxY() - ry * (1 - k)});
    p.lineTo({r.minX(), r.minY() + (corner(CornerTopLeft) ? ry : 0)});
    if (corner(CornerTopLeft))
        p.curveTo({r.minX() + rx, r.minY()}, {r.minX(), r.minY() + ry * (1 - k)}, {r.minX() + rx * (1 - k), r.minY()});
    p.close();
    p.corners_ = corners;
    p.radii_ = {rx, ry};
    return p;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    BezierPath p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void BezierPath::moveTo(Point pt) {
    elements_.push_back({ElementType::MoveTo, pt, {}, {}});
    current_ = pt;
}
void BezierPath::lineTo(Point pt) {
    elements_.push_back({ElementType::LineTo, pt, {}, {}});
    current_ = pt;
}
void BezierPath::curveTo(Point end, Point c1, Point c2) {
    elements_.push_back({ElementType::CurveTo, end, c1, c2});
    current_ = end;
}

void BezierPath::quadCurveTo(Point end, Point control) {
    elements_.push_back({ElementType::QuadCurveTo, end, control, {}});
    current_ = end;
}

void BezierPath::addArc(Point c, double radius, double start, double end, bool clockwise) {
    // Approximated by line segments, fine enough for outlines and hit areas.
    const double twoPi = 2 * M_PI;
    double sweep = end - start;
    // Clockwise forces a non-negative sweep, so the angles increase; otherwise the sweep is
    // non-positive. From 0 to π/2 this sweeps π/2 clockwise but −3π/2 the other way.
    if (clockwise) { while (sweep < 0) sweep += twoPi; }
    else { while (sweep > 0) sweep -= twoPi; }
    // One segment per π/16 of sweep, with at least four: a sweep of π/2 gives 8 segments and one
    // of 3π/2 gives 24.
    int steps = std::max(4, static_cast<int>(std::ceil(std::abs(sweep) / (M_PI / 16))));
    Point first{c.x + radius * std::cos(start), c.y + radius * std::sin(start)};
    // An arc added to a non-empty path is joined to it by a straight line to the arc's first
    // point.
    if (elements_.empty()) moveTo(first);
    else lineTo(first);
    for (int i = 1; i <= steps; ++i) {
        double a = start + sweep * i / steps;
        lineTo({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
}

// The Close element carries the current point, and current_ is not moved back to the start of the
// subpath.
void BezierPath::close() { elements_.push_back({ElementType::Close, current_, {}, {}}); }

void BezierPath::append(const BezierPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // Appending an empty path keeps this path's current point.
    if (!other.elements_.empty()) current_ = other.current_;
}

Rect BezierPath::bounds() const {
    if (elements_.empty()) return {};
    // Control points are counted too, so the box can be larger than the curve itself; an empty
    // path gives a zero rect.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto add = [&](Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (const auto& e : elements_) {
        add(e.point);
        if (e.type == ElementType::CurveTo) {
            add(e.control1);
            add(e.control2);
        } else if (e.type == ElementType::QuadCurveTo) {
            add(e.control1);
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace ui
