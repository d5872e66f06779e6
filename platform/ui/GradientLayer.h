#pragma once

// A layer that fills its bounds with a linear gradient: colours at
// locations (0 to 1, one per colour; spread evenly when the counts differ)
// along the line from startPoint to endPoint, both in unit coordinates of
// the bounds ((0, 0) top left, (1, 1) bottom right). Defaults: top to bottom.

#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"

namespace ui {

class GradientLayer : public Layer {
public:
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations) { locations_ = std::move(locations); }
    Point startPoint() const { return start_; }
    void setStartPoint(Point p) { start_ = p; }
    Point endPoint() const { return end_; }
    void setEndPoint(Point p) { end_ = p; }

    // The colour stops to draw: (location, colour), locations clamped to 0-1.
    std::vector<std::pair<double, Color>> stops() const;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point start_{0.5, 0};
    Point end_{0.5, 1};
};

}  // namespace ui
