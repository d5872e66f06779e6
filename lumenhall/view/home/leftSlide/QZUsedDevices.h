#pragma once

// The used-device list that both side panels show, from the device history
// that the database-operation object holds.

#include <string>

#include "platform/foundation/Value.h"

namespace qzslide {

// This device first ("device" `thisDevice`, "time" the now-using text), then,
// in history order, every history entry with the texts "operateDevice" and
// "loginTime" whose device is not `thisDevice`; entries without both texts
// (or that are no dictionaries) show nothing.
foundation::Value::Array usedDevices(const std::string& thisDevice);

}  // namespace qzslide
