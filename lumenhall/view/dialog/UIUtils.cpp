#include "view/dialog/UIUtils.h"

#include <any>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"

namespace {

// Marks the alerts of this helper.
constexpr const char* kDialogMark = "UIUtils.dialog";

// True when a dialog of this helper is presented over the key window's root screen.
bool dialogOnScreen() {
    auto window = ui::Application::shared().keyWindow();
    auto screen = window ? window->rootViewController() : nullptr;
    while (screen) {
        screen = screen->presentedViewController();
        if (screen && screen->associatedValue(kDialogMark)) return true;
    }
    return false;
}

}  // namespace

void UIUtils::dialogWithTitle(std::optional<std::string> title, std::optional<std::string> message) {
    QZDatabaseOperation::sharedInstance().setIsShowTheError(true);
    dispatch::mainloop::post([title = std::move(title), message = std::move(message)] {
        auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
        alert->setAssociatedValue(kDialogMark, true);
        alert->addAction(ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"),
                                                 ui::AlertActionStyle::Cancel, [](ui::AlertAction&) {
                                                     QZDatabaseOperation::sharedInstance().setIsShowTheError(false);
                                                 }));
        auto window = ui::Application::shared().keyWindow();
        auto root = window ? window->rootViewController() : nullptr;
        if (root) root->presentViewController(alert, true);
        if (alert->presentingViewController()) return;
        // Not shown: nothing would ever clear the flag, so later notices would stay quiet for good.
        QZLOG("error dialog could not be presented");
        if (!dialogOnScreen()) QZDatabaseOperation::sharedInstance().setIsShowTheError(false);
    });
}
