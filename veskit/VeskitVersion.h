#pragma once

#include "veskit/VeskitExport.h"

namespace veskit {

// The framework's own version text.
VESKIT_EXPORT const char* frameworkVersion();

}  // namespace veskit
