/*
 * Answers the jailbreak probes from one process-wide Configuration kept behind a mutex. Each probe
 * takes a copy of the configuration under the lock, runs its test without holding the lock and
 * passes the answer through report, which writes the log line. Marker files are looked up below
 * the configured root through resolve, so a device path is never looked up on the host's own file
 * system. A shared-instance reset puts the default configuration back.
 */
#include "utility/jailBreak/CheckoutJailBreak.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Application.h"
#include "utility/log/LogHelper.h"

namespace {

std::mutex& configurationMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reset hook is registered on the first call only. When the hook runs later, it takes the
// mutex and enters this function again, and by then call_once has already run, so the second entry
// only returns the reference.
CheckoutJailBreak::Configuration& storedConfiguration() {
    static CheckoutJailBreak::Configuration configuration;  // guarded by configurationMutex()
    static std::once_flag hook;
    std::call_once(hook, [] {
        foundation::SharedInstances::addResetHook([] {
            std::lock_guard lock(configurationMutex());
            storedConfiguration() = CheckoutJailBreak::Configuration{};
        });
    });
    return configuration;
}

// Logs the variable's value, as the environment test does.
const char* printEnv(const char* name) {
    const char* value = std::getenv(name);
    QZLOGF("%s", value ? value : "(null)");
    return value;
}

}  // namespace

CheckoutJailBreak::Configuration CheckoutJailBreak::configuration() {
    auto& stored = storedConfiguration();
    std::lock_guard lock(configurationMutex());
    return stored;
}

void CheckoutJailBreak::setConfiguration(Configuration configuration) {
    auto& stored = storedConfiguration();
    std::lock_guard lock(configurationMutex());
    stored = std::move(configuration);
}

// relative_path drops the leading "/" because operator/ with an absolute right side would replace
// the root. For example, root R and "/bin/bash" give R/bin/bash and not /bin/bash.
std::filesystem::path CheckoutJailBreak::resolve(const Configuration& configuration, const std::string& path) {
    const auto root = configuration.root.empty() ? foundation::sandbox::device() : configuration.root;
    return root / std::filesystem::path(path).relative_path();
}

std::filesystem::path CheckoutJailBreak::applicationsFolder(const Configuration& configuration) {
    const auto base =
        configuration.workingDirectory.empty() ? foundation::sandbox::device() : configuration.workingDirectory;
    return base / configuration.applicationsDirectory;
}

bool CheckoutJailBreak::report(bool broken) {
    QZLOG(broken ? "The device is jail broken!" : "The device is NOT jail broken!");
    return broken;
}

// Only presence decides. A variable that is set to the empty text still counts as set.
bool CheckoutJailBreak::environmentIsSet(const Configuration& configuration, bool logValue) {
    const char* name = configuration.environmentVariable.c_str();
    return (logValue ? printEnv(name) : std::getenv(name)) != nullptr;
}

// Because || stops at the first true result, a YES from the environment test skips the file and
// URL probes and their log lines.
bool CheckoutJailBreak::jailbroken() {
    return isJailBreak() || isJailBreakDylib() || isJailBreakOpenUrl();
}

bool CheckoutJailBreak::isJailBreak() { return report(environmentIsSet(configuration(), true)); }

// One copy of the configuration is taken, so every file is resolved against the same root even if
// setConfiguration runs in the meantime.
bool CheckoutJailBreak::isJailBreakDylib() {
    const auto config = configuration();
    // symlink_status with an error code does not throw. A path that cannot be looked up gives a
    // status that exists() reads as absent, and the loop moves on to the next file.
    for (const auto& file : config.files) {
        std::error_code error;
        // A link counts as present even when it leads nowhere.
        if (std::filesystem::exists(std::filesystem::symlink_status(resolve(config, file), error))) return report(true);
    }
    return report(false);
}

bool CheckoutJailBreak::isJailBreakOpenUrl() {
    return report(ui::Application::shared().canOpenURL(configuration().scheme));
}
