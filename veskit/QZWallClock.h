#pragma once

// The framework's reading of the wall clock (dispatch::Clock), for the times
// it writes into files: lock stamps, timestamp files, temporary names, log lines.

#include <cstdint>

namespace veskit {

// Seconds since 1970-01-01 UTC, with fraction.
double qzSecondsSince1970();
// Whole seconds since 1970-01-01 UTC.
std::int64_t qzWholeSecondsSince1970();

}  // namespace veskit
