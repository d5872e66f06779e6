// The screens' side of QZUserNotice: each notice as the HUD, the overlays,
// the dialog helper and the progress window draw it.
#include "common/QZUserNotice.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "view/dialog/QZProgressWindow.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

class QZScreenNotice final : public QZUserNotice {
public:
    void showMessage(const std::string& message) override { ProgressHUD::displayHudError(message); }
    void showBriefMessage(const std::string& message) override { qzoverlay::displayHudError(message); }
    void showBusy() override { qzoverlay::showHUDText("", true); }
    bool hideBusy(bool animated) override { return qzoverlay::hideHUDanimated(animated); }

    void showDialog(std::optional<std::string> title, std::optional<std::string> message) override {
        UIUtils::dialogWithTitle(std::move(title), std::move(message));
    }

    void showProgress(double progress) override {
        auto window = QZProgressWindow::sharedInstance();
        window->show();
        window->progressView()->setProgress(static_cast<float>(progress));
        if (progress >= 1) window->labelTip()->setTextAlignment(ui::TextAlignment::Center);
    }
    void hideProgress() override { QZProgressWindow::sharedInstance()->removeWindow(); }
};

}  // namespace

QZUserNotice& QZUserNotice::shared() { return foundation::SharedInstances::get<QZScreenNotice>(); }
