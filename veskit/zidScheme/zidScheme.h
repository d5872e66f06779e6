#pragma once

#include "veskit/VeskitExport.h"

namespace veskit {

// An exported empty class; nothing uses it.
class VESKIT_EXPORT zidScheme {};

}  // namespace veskit
