#include "platform/ui/Geometry.h"

#include <cmath>
#include <cstdio>

namespace ui {

std::string formatNumber(double v) {
    if (std::abs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// GCC 12 false positive at -O2 and above: a literal prepended to a temporary
// std::string warns inside its insert; the sizes are small and valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
std::string toString(Point p) { return "{" + formatNumber(p.x) + ", " + formatNumber(p.y) + "}"; }
std::string toString(Size s) { return "{" + formatNumber(s.width) + ", " + formatNumber(s.height) + "}"; }
std::string toString(const Rect& r) { return "{" + toString(r.origin) + ", " + toString(r.size) + "}"; }
#pragma GCC diagnostic pop

}  // namespace ui
