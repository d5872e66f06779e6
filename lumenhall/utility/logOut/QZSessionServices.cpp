/*
 * Hands each operation to the subsystem that owns it: progress overlays are looked for among a
 * view's direct children, while the open alerts, the device-data erase and the report address come
 * from the database-operation shared instance.
 */
#include "utility/logOut/QZSessionServices.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/View.h"

void QZSessionServices::hideAllHUDsForView(const std::shared_ptr<ui::View>& view, bool animated) {
    if (!view) return;
    const auto children = view->subviews();  // a hidden overlay may leave the view meanwhile
    for (const auto& child : children) {
        // Only direct children are checked, so an overlay nested deeper stays shown; each is told
        // to leave its parent once hidden before it hides.
        if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(child)) {
            overlay->setRemoveFromSuperViewOnHide(true);
            overlay->hide(animated);
        }
    }
}

std::shared_ptr<ui::AlertController> QZSessionServices::openAlertController() {
    return QZDatabaseOperation::sharedInstance().alertController();
}

std::shared_ptr<ui::AlertView> QZSessionServices::openAlertView() {
    return QZDatabaseOperation::sharedInstance().alertView();
}

void QZSessionServices::clearDeviceData() { QZDatabaseOperation::sharedInstance().clearDeviceData(); }

std::string QZSessionServices::ipAddressForReport() {
    return QZDatabaseOperation::sharedInstance().getIPAdressInWifiOrMobileNet();
}

