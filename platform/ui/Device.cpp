/*
 * Provides the shared Device and compares system version strings by splitting them into numeric
 * dotted parts.
 */
#include "platform/ui/Device.h"

#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/SharedInstances.h"

namespace ui {

namespace {
// The dotted parts of a version as numbers ("12." is 12; an empty part is 0).
std::vector<long> parts(std::string_view v) {
    std::vector<long> out;
    for (std::size_t start = 0; start < v.size();) {
        // The last part ends at the string's end: "12." yields just [12], while "12..3" yields
        // [12, 0, 3].
        const std::size_t dot = std::min(v.find('.', start), v.size());
        out.push_back(std::strtol(std::string(v.substr(start, dot - start)).c_str(), nullptr, 10));
        start = dot + 1;
    }
    return out;
}
}  // namespace

Device& Device::current() { return foundation::SharedInstances::get<Device>(); }

int Device::systemMajorVersion() const {
    auto p = parts(systemVersion_);
    return p.empty() ? 0 : static_cast<int>(p.front());
}

bool Device::systemVersionAtLeast(const std::string& version) const {
    auto a = parts(systemVersion_), b = parts(version);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        // Missing parts count as 0, so "12" equals "12.0" and the call returns true. The first
        // differing part decides, so "12.10" beats "12.9".
        if (x != y) return x > y;
    }
    return true;
}

}  // namespace ui
