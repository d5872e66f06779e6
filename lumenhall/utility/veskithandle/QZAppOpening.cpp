#include "utility/veskithandle/QZAppOpening.h"

#include <memory>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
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

// The alert over the key window; its button opens the settings page of the tag.
void showAlert(const std::string& message, long tag) {
    QZQuestion question(QZLocalizedString("alertView_remind_top_title"), message,
                        {{QZLocalizedString("alertView_sure_button_title"), QZAnswer::Style::Cancel,
                          [tag] { QZDatabaseOperation::sharedInstance().openSettingsPageOfAlertTag(tag); }}},
                        QZQuestion::Over::KeyWindow);
    question.tag = tag;
    QZUserNotice::shared().ask(std::move(question));
}

}  // namespace

bool openTheAppWithBundleId(const std::string& bundleId) {
    if (launch(bundleId)) {
        QZLOGF("已打开%s", bundleId.c_str());
        return true;
    }
    showAlert(QZLocalizedString("QZDatabaseOperation_should_add_trust"), kTrustAlertTag);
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
    showAlert(schemeHeld ? QZLocalizedString("Application is being installed")
                         : QZLocalizedString("QZDatabaseOperation_should_add_trust"),
              schemeHeld ? kBeingInstalledAlertTag : kTrustAlertTag);
    QZLOGF("没打开 = %s", appinfo.pkgName.value_or("(null)").c_str());
    return false;
}

}  // namespace qzapps
