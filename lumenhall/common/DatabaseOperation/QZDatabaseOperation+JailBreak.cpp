/*
 * Reports whether the device looks jailbroken using two probes, an environment check and the
 * existence of the applications folder; each result passes through CheckoutJailBreak::report.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/Files.h"
#include "utility/jailBreak/CheckoutJailBreak.h"
#include "utility/log/LogHelper.h"

bool QZDatabaseOperation::judgeTheMobilePhoneisOrNotPrisonBreak() {
    // The folder probe runs only when the environment probe returns false.
    return isJailBreakByEnv() || isJailBreakByGetApplicationMes();
}

bool QZDatabaseOperation::isJailBreakByEnv() {
    return CheckoutJailBreak::report(CheckoutJailBreak::environmentIsSet(CheckoutJailBreak::configuration(), false));
}

bool QZDatabaseOperation::isJailBreakByGetApplicationMes() {
    const auto folder = CheckoutJailBreak::applicationsFolder(CheckoutJailBreak::configuration());
    std::error_code error;
    // A missing or unreadable folder reports false; otherwise the names are logged comma-joined
    // and true is reported, even for an empty folder.
    if (!std::filesystem::exists(folder, error)) return CheckoutJailBreak::report(false);
    std::string list;
    for (const auto& name : foundation::files::listDirectory(folder)) list += (list.empty() ? "" : ", ") + name;
    QZLOGF("appList = (%s)", list.c_str());
    return CheckoutJailBreak::report(true);
}
