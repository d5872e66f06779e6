#include "veskit/VeskitVersion.h"

namespace veskit {

const char* frameworkVersion() { return "1.0.0"; }

}  // namespace veskit
