/*
 * Returns the override set by setMachineIdentifier when it is non-empty. Otherwise it returns
 * uname's machine field, or empty text when uname fails. The override is a mutex-guarded string in
 * this file.
 */
#include "platform/system/MachineIdentifier.h"

#include <mutex>

#include <sys/utsname.h>

namespace sys {

namespace {

std::mutex mutex;
std::string overridden;  // guarded by mutex

}  // namespace

std::string machineIdentifier() {
    {
        std::lock_guard lock(mutex);
        if (!overridden.empty()) return overridden;
    }
    struct utsname name {};
    if (uname(&name) != 0) return {};
    return name.machine;
}

void setMachineIdentifier(const std::string& identifier) {
    std::lock_guard lock(mutex);
    overridden = identifier;
}

}  // namespace sys
