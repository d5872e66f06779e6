#pragma once

// The few operations of other subsystems that the session-ending handler and
// the erase sequence call, gathered in one place: hiding the progress
// overlays of a view, the database-operation object's open alerts, device-data
// erase and report address, and the list of applications that carry an
// installed engine extension.
//
// Each forwards to the subsystem that owns the operation.
//
// Main thread, except where noted.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {
class AlertController;
class AlertView;
class View;
}  // namespace ui

class QZSessionServices {
public:
    // Hides (and removes once hidden) every progress overlay among the children of `view`.
    static void hideAllHUDsForView(const std::shared_ptr<ui::View>& view, bool animated);

    // The alert controller and alert view that the database-operation object
    // holds while one of its prompts shows (null when none).
    static std::shared_ptr<ui::AlertController> openAlertController();
    static std::shared_ptr<ui::AlertView> openAlertView();

    // The erase of the device data kept in the settings (`clearDeviceData`).
    static void clearDeviceData();
    // The device's address for reports to the server (`getIPAdressInWifiOrMobileNet`).
    static std::string ipAddressForReport();

    // The host applications of the installed engine extensions (plug-ins
    // whose identifier contains ".qzex"), one record {"bundleID", "version"}
    // per extension, from the system workspace
    // (`iOS12AllInstalledApplicationMethond`); empty when there are none. Any thread.

};
