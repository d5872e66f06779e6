#pragma once

#include "veskit/VeskitExport.h"

// The framework's version symbols.
extern "C" {
VESKIT_EXPORT extern const double VeskitVersionNumber;           // 1.0
VESKIT_EXPORT extern const unsigned char VeskitVersionString[];  // program and project "Veskit", version 1
}
