#pragma once

// What the two handlers of server command documents (the MQTT client and
// the JSON push-command handler) share besides the document reader
// (QZDeviceCommand) and the erase (QZLogout): the services of other
// subsystems that they call, and the steps both carry out in the same way.
//
// The services are members of one shared, replaceable table, each set to
// the owning subsystem's call; tests put recorders in their place. The
// application-change request starts as a log line until its service is
// wired in.
// Main thread, like the handlers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

struct QZPushCommandServices {
    // Application changes of the listed packages (QZGetAppChangesRequest::requestTheChangeOfAppInServer).
    std::function<void(const std::vector<std::string>& pkgNames)> requestTheChangeOfAppInServer;
    // The company's skin resources (QZHandleSkinTool::requestSkinResource).
    std::function<void()> requestSkinResource;
    // Whether an application is installed, as the application's copy of the
    // inventory controller answers it (LMAppController::applicationIsInstalled).
    std::function<bool(const std::string& bundleIdentifier)> applicationIsInstalled;

    QZPushCommandServices();
    // The shared table (fresh after SharedInstances::resetAll).
    static QZPushCommandServices& shared();
};

namespace qzpush {

// The text elements of a command's array of package names (others skipped).
std::vector<std::string> packageNames(const foundation::Value& list);
// True for an array with at least one element.
bool nonEmptyArray(const foundation::Value& value);
// The current user's application-table rows' package names, in row order;
// empty without a table.
std::vector<std::string> userTablePackageNames();
// Of `names`, those for which `installed` answers yes and that have a row in
// the current user's application table (looked up by bound value), in order.
std::vector<std::string> installedUserPackages(const std::vector<std::string>& names,
                                               const std::function<bool(const std::string&)>& installed);
// The document as text for a log line, with the secrets it may carry
// ("token", "password") replaced by their lengths.
std::string redactedForLog(const foundation::Value& document);
// The device-state alert of a disable: titled with the localised
// "QZLoginViewController_device_state_error", one button that posts "logOut";
// presented by the key window's root view controller.
void showDeviceStateAlert();

}  // namespace qzpush
