#pragma once

// The screen facts moved to view/ so that services below the screens can read
// them; this name stays for the gesture screens that include it here.
#include "utility/device/QZGestureScreenMetrics.h"
