/*
 * Lists interface addresses from getifaddrs, or a test override held under a mutex instead. The
 * first override registers a SharedInstances reset hook, once, that clears it again.
 */
#include "platform/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <mutex>

#include "platform/foundation/SharedInstances.h"

namespace net {

namespace {

std::mutex gMutex;
// nullopt means use the system list.
std::optional<std::vector<InterfaceAddress>> gOverride;  // guarded by gMutex

void registerResetHook() {
    static std::once_flag once;
    std::call_once(once, [] {
        foundation::SharedInstances::addResetHook([] {
            std::lock_guard lock(gMutex);
            gOverride.reset();
        });
    });
}

// Any getifaddrs failure gives an empty list. Entries with no address or name, and families other
// than IPv4 and IPv6, are skipped. An interface with several addresses appears once per address,
// in the system's order.
std::vector<InterfaceAddress> systemAddresses() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_addr == nullptr || item->ifa_name == nullptr) continue;
        InterfaceAddress entry;
        entry.name = item->ifa_name;
        entry.up = (item->ifa_flags & IFF_UP) != 0;
        char text[INET6_ADDRSTRLEN] = {};
        if (item->ifa_addr->sa_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
            // A failed text conversion skips only that entry.
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
            entry.family = InterfaceAddress::Family::IPv4;
        } else if (item->ifa_addr->sa_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(item->ifa_addr);
            if (inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text) == nullptr) continue;
            entry.family = InterfaceAddress::Family::IPv6;
        } else {
            continue;
        }
        entry.address = text;
        result.push_back(std::move(entry));
    }
    // Reached only after a successful getifaddrs, so list is always valid here.
    freeifaddrs(list);
    return result;
}

}  // namespace

std::vector<InterfaceAddress> interfaceAddresses() {
    {
        std::lock_guard lock(gMutex);
        // Returns a copy made under the lock.
        if (gOverride) return *gOverride;
    }
    return systemAddresses();
}

void setInterfaceAddressesForTesting(std::optional<std::vector<InterfaceAddress>> addresses) {
    registerResetHook();
    std::lock_guard lock(gMutex);
    gOverride = std::move(addresses);
}

}  // namespace net
