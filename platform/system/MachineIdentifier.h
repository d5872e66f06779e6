#pragma once

// The device's machine identifier (for example "iPhone12,1"): the machine
// field of the kernel's system identification, unless set. Safe from any thread.

#include <string>

namespace sys {

std::string machineIdentifier();
// Sets the identifier the device reports; an empty text puts the kernel's back.
void setMachineIdentifier(const std::string& identifier);

}  // namespace sys
