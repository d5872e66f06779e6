/*
 * Turns colours and locations into clamped stops; the locations are used only when their count
 * matches the colours', otherwise the stops are spread evenly (three colours at 0, 0.5 and 1; one
 * colour at 0).
 */
#include "platform/ui/GradientLayer.h"

#include <algorithm>

namespace ui {

std::vector<std::pair<double, Color>> GradientLayer::stops() const {
    std::vector<std::pair<double, Color>> out;
    const std::size_t n = colors_.size();
    const bool given = locations_.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        const double even = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
        out.emplace_back(std::clamp(given ? locations_[i] : even, 0.0, 1.0), colors_[i]);
    }
    return out;
}

}  // namespace ui
