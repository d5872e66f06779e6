/*
 * Reads the wall time of dispatch::Clock's current clock as seconds since the epoch, either with
 * its fraction or as whole seconds.
 */
#include "veskit/QZWallClock.h"

#include <chrono>

#include "platform/dispatch/Clock.h"

namespace veskit {

double qzSecondsSince1970() {
    auto since = dispatch::Clock::current().wallNow().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

std::int64_t qzWholeSecondsSince1970() {
    auto since = dispatch::Clock::current().wallNow().time_since_epoch();
    // floor rounds toward negative infinity, so half a second before the epoch gives -1, not 0.
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

}  // namespace veskit
