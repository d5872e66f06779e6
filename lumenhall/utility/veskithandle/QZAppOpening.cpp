#include "utility/veskithandle/QZAppOpening.h"

#include <memory>

#include "platform/system/Workspace.h"
#include "platform/ui/AlertView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"

namespace qzapps {

bool openTheAppWithBundleId(const std::string& bundleId) {
    if (!bundleId.empty() && sys::Workspace::defaultWorkspace().openApplicationWithBundleID(bundleId)) return true;
    QZLOGF("application \"%s\" could not be opened", bundleId.c_str());
    auto alert = std::make_shared<ui::AlertView>(QZLocalizedString("alertView_remind_top_title"),
                                                 QZLocalizedString("QZDatabaseOperation_should_add_trust"),
                                                 std::weak_ptr<ui::AlertViewDelegate>(),
                                                 QZLocalizedString("alertView_sure_button_title"));
    alert->setTag(10001);
    alert->show();
    return false;
}

}  // namespace qzapps
