/*
 * Builds the detail screens' operation button and maps an install state to its title and touch
 * handling. make() styles a custom button and wires its action, titleKey() picks a string key for
 * each state, and showState() applies that key, refusing any state that has none.
 */
#include "controllers/applist/QZDetailOperationButton.h"

#include "controllers/applist/QZAppInstallFlow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "utility/language/QZLanguageUtil.h"

namespace qzdetailbutton {

std::shared_ptr<ui::Button> make(double cornerRadius, std::function<void(ui::Control&)> action) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->layer()->setCornerRadius(cornerRadius);
    button->setBackgroundColor(ui::Color::rgb(78, 161, 255));
    button->setAccessibilityIdentifier("operationButton");
    button->addTarget(button, std::move(action), ui::ControlEventTouchUpInside);
    return button;
}

const char* titleKey(std::uint64_t state) {
    switch (state) {
    case QZAppInstallFlow::kStateLoading: return "QZNewAppDetailViewController_operation_button_loading";
    case QZAppInstallFlow::kStateNotInstalled: return "QZNewAppDetailViewController_operation_button_uninstalled";
    case QZAppInstallFlow::kStateInstalled: return "QZNewAppDetailViewController_operation_button_installed";
    case QZAppInstallFlow::kStateUpdate: return "QZNewAppDetailViewController_operation_button_update";
    case QZAppInstallFlow::kStateInstalling: return "QZNewAppDetailViewController_operation_button_installing";
    // Any other state gets no key, so showState() returns false and leaves the button unchanged.
    default: return nullptr;
    }
}

bool showState(ui::Button& button, std::uint64_t state) {
    const char* key = titleKey(state);
    if (!key) return false;
    button.setTitle(QZLocalizedString(key), ui::ControlStateNormal);
    // Loading and installing show their title but take no touches. For example, state 4 shows the
    // installing title with interaction off, while state 3 shows the update title with interaction
    // on.
    button.setUserInteractionEnabled(state != QZAppInstallFlow::kStateLoading &&
                                     state != QZAppInstallFlow::kStateInstalling);
    return true;
}

}  // namespace qzdetailbutton
