#pragma once

// The device's network interfaces and their addresses, as the system lists
// them (getifaddrs). Tests replace the list with one of their own, since the
// interface names of this machine ("eth0", "lo") are not the device's
// ("en0", "pdp_ip0", "utun0").

#include <optional>
#include <string>
#include <vector>

namespace net {

struct InterfaceAddress {
    enum class Family { IPv4, IPv6 };

    std::string name;     // "en0", "pdp_ip0", ...
    bool up = false;      // the interface is up
    Family family = Family::IPv4;
    std::string address;  // dotted IPv4 or standard IPv6 text
};

// Every IPv4 and IPv6 address of every interface, in the system's order
// (or the list set for tests). Empty when the list cannot be read.
std::vector<InterfaceAddress> interfaceAddresses();

// Replaces the system's list until reset (nullopt goes back to the system).
// SharedInstances::resetAll() also goes back to the system.
void setInterfaceAddressesForTesting(std::optional<std::vector<InterfaceAddress>> addresses);

}  // namespace net
