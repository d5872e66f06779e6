/*
 * Keeps the team identifiers marked untrusted in one set behind a mutex; marking trusted removes
 * an identifier, and a query is trusted unless its identifier is in the set.
 */
#include "platform/system/DeveloperTrust.h"

#include "platform/foundation/SharedInstances.h"

namespace sys {

DeveloperTrust& DeveloperTrust::shared() { return foundation::SharedInstances::get<DeveloperTrust>(); }

void DeveloperTrust::setTrusted(const std::string& teamIdentifier, bool trusted) {
    std::lock_guard lock(mutex_);
    // Trusting an identifier never marked is a no-op, and marking one twice keeps a single entry.
    if (trusted) untrusted_.erase(teamIdentifier);
    else untrusted_.insert(teamIdentifier);
}

bool DeveloperTrust::isTrusted(const std::optional<std::string>& teamIdentifier) const {
    // An absent or empty identifier is answered without taking the lock.
    if (!teamIdentifier || teamIdentifier->empty()) return true;
    std::lock_guard lock(mutex_);
    return untrusted_.count(*teamIdentifier) == 0;
}

}  // namespace sys
