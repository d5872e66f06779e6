#include "utility/veskithandle/QZAppOpening.h"

#include <memory>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"

namespace qzapps {

namespace {

constexpr long kTrustAlertTag = 10001;
constexpr long kBeingInstalledAlertTag = 10010;

// The workspace's launch; a missing workspace answers nothing, which is a failure.
bool launch(const std::string& bundleId) {
    auto workspace = QZDatabaseOperation::sharedInstance().platformHandles().workspace;
    return workspace && !bundleId.empty() && workspace->openApplicationWithBundleID(bundleId);
}

std::shared_ptr<ui::AlertView> showAlert(const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(QZLocalizedString("alertView_remind_top_title"), message,
                                                 QZDatabaseOperation::sharedInstance().alertViewDelegate(),
                                                 QZLocalizedString("alertView_sure_button_title"));
    alert->setTag(kTrustAlertTag);
    alert->show();
    return alert;
}

}  // namespace

bool openTheAppWithBundleId(const std::string& bundleId) {
    if (launch(bundleId)) {
        QZLOGF("已打开%s", bundleId.c_str());
        return true;
    }
    (void)showAlert(QZLocalizedString("QZDatabaseOperation_should_add_trust"));
    QZLOG("没打开");
    return false;
}

bool openTheAppWithBundleId(const std::string& bundleId, const QZModelAppCommonInfo& appinfo) {
    if (launch(bundleId)) {
        QZLOG("打开");
        return true;
    }
    // Another installed sandboxed application holding the scheme means this one is still being installed.
    const bool schemeHeld = QZDatabaseOperation::sharedInstance().isOtherAppHasTheSameSchemesForApp(appinfo, std::nullopt);
    auto alert = showAlert(schemeHeld ? QZLocalizedString("Application is being installed")
                                      : QZLocalizedString("QZDatabaseOperation_should_add_trust"));
    QZLOGF("没打开 = %s", appinfo.pkgName.value_or("(null)").c_str());
    if (schemeHeld) alert->setTag(kBeingInstalledAlertTag);
    return false;
}

}  // namespace qzapps
