#include "platform/ui/Device.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/foundation/SharedInstances.h"

namespace ui {

namespace {
std::vector<long> parts(const std::string& v) {
    std::vector<long> out;
    std::stringstream ss(v);
    std::string part;
    while (std::getline(ss, part, '.')) out.push_back(std::strtol(part.c_str(), nullptr, 10));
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
        if (x != y) return x > y;
    }
    return true;
}

}  // namespace ui
