#pragma once

// A path of lines, arcs and curves (outlines, masks, pattern lines).

#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

enum RectCorner : unsigned {
    CornerTopLeft = 1,
    CornerTopRight = 2,
    CornerBottomLeft = 4,
    CornerBottomRight = 8,
    CornerAll = 15,
};

class BezierPath {
public:
    enum class ElementType { MoveTo, LineTo, CurveTo, QuadCurveTo, Close };
    struct Element {
        ElementType type;
        Point point;
        Point control1, control2;  // CurveTo; QuadCurveTo has only control1
    };

    static BezierPath rect(const Rect& r);
    static BezierPath ovalInRect(const Rect& r);
    static BezierPath roundedRect(const Rect& r, double radius);
    // Only the given corners rounded, with radii (rx, ry).
    static BezierPath roundedRect(const Rect& r, unsigned corners, Size radii);
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    // A quadratic curve from the current point to `end` bent towards `control`.
    void quadCurveTo(Point end, Point control);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // Bounds of the points and control points.
    Rect bounds() const;
    Point currentPoint() const { return current_; }
    // The rounded corners and radii when made by roundedRect (for masks and dumps).
    unsigned roundedCorners() const { return corners_; }
    Size cornerRadii() const { return radii_; }
    double lineWidth = 1;

private:
    std::vector<Element> elements_;
    Point current_;
    unsigned corners_ = 0;
    Size radii_;
};

}  // namespace ui
