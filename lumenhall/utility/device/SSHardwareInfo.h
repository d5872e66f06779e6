#pragma once

// The device's model as requests report it to the server. Safe from any thread.

#include <string>

class SSHardwareInfo {
public:
    // NO: the machine identifier as the system reports it (for example
    // "iPhone12,1"). YES: its model name from the table ("iPhone 11"); an
    // unknown identifier beginning with "iPad" gives "iPad", any other unknown
    // identifier is returned as it is.
    static std::string systemDeviceTypeFormatted(bool formatted);
};
