#pragma once

// Peak memory of one piece of work, in kB: startPeakMeasurement() gives the
// freed heap back to the system (malloc_trim) and resets the process's
// high-water mark to what it holds now (5 into /proc/self/clear_refs), so that
// statusKb("VmHWM:") afterwards less the returned VmRSS is the work's own peak.

#include <malloc.h>

#include <fstream>
#include <string>

namespace bench {

// A "VmHWM:" or "VmRSS:" line of /proc/self/status, in kB; -1 when missing.
inline long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

// The resident size the measurement starts from, in kB, or -1 when the
// high-water mark cannot be reset.
inline long startPeakMeasurement() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    if (!clear) return -1;
    return statusKb("VmRSS:");
}

}  // namespace bench
