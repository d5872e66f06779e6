/*
 * Holds what a layer needs to draw one path: the path itself, optional fill and stroke colours,
 * the line width and a dash pattern with its phase. It only stores them; drawing them is left to
 * other code.
 */
#pragma once

// A layer that draws a path (outlines, dimmed strips, masks).

#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"

namespace ui {

class ShapeLayer : public Layer {
public:
    const BezierPath& path() const { return path_; }
    void setPath(BezierPath p) { path_ = std::move(p); }
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> c) { fillColor_ = c; }
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> c) { strokeColor_ = c; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    const std::vector<double>& lineDashPattern() const { return dash_; }
    void setLineDashPattern(std::vector<double> d) { dash_ = std::move(d); }
    double lineDashPhase() const { return dashPhase_; }
    void setLineDashPhase(double p) { dashPhase_ = p; }

private:
    BezierPath path_;
    // Fill defaults to black and stroke to none, so a new shape draws as a solid black path.
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    std::vector<double> dash_;
    double dashPhase_ = 0;
};

}  // namespace ui
