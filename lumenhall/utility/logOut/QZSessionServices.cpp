#include "utility/logOut/QZSessionServices.h"

#include <mutex>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/View.h"
#include "utility/log/LogHelper.h"

namespace {

struct SourceState {
    std::mutex mutex;
    std::function<foundation::Value::Array()> source;  // guarded by mutex
};

SourceState& sourceState() {
    static SourceState* state = [] {
        auto* s = new SourceState;
        foundation::SharedInstances::addResetHook([s] {
            std::lock_guard lock(s->mutex);
            s->source = nullptr;
        });
        return s;
    }();
    return *state;
}

}  // namespace

bool QZSessionServices::hideHUDanimated(bool) { return false; }

void QZSessionServices::hideAllHUDsForView(const std::shared_ptr<ui::View>&, bool) {}

void QZSessionServices::displayHudError(const std::string& message) { QZLOGF("displayHudError: %s", message.c_str()); }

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

foundation::Value::Array QZSessionServices::installedEngineHostApplications() {
    std::function<foundation::Value::Array()> source;
    {
        auto& state = sourceState();
        std::lock_guard lock(state.mutex);
        source = state.source;
    }
    return source ? source() : foundation::Value::Array();
}

void QZSessionServices::setInstalledEngineHostApplicationsSource(std::function<foundation::Value::Array()> source) {
    auto& state = sourceState();
    std::lock_guard lock(state.mutex);
    state.source = std::move(source);
}
