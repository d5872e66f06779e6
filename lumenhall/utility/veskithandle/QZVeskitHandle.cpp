/*
 * Receives the sandbox framework's delegate calls through one shared handle, which the holder
 * creates and registers under kScheme when shareInstance is first reached. Calls out to other code
 * go through services_, which the constructor fills and tests may replace. A VPN request runs
 * sandoboxRequestVPNAccountInfo, then showInputView, which presents a two-field alert; password
 * edits reach alertTextFieldDidChange through a notification observer, and the confirm button runs
 * confirmVPNAccount. That method hands the account to the framework, drops the observer, opens the
 * application named by the stored "vpnURL" and then deletes that default.
 */
#include "utility/veskithandle/QZVeskitHandle.h"

#include <chrono>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/securityCertificate/QZSecurityCertificateWindow.h"
#include "utility/veskithandle/QZAppOpening.h"
#include "veskit/QZSandboxSDK.h"

namespace {

// User-defaults key for a URL string whose "bundleId" query item names the application to open
// once a VPN account is confirmed; confirmVPNAccount removes it after each confirmation.
constexpr const char* kVpnURL = "vpnURL";

// Building the holder is what creates the handle and registers it as the framework's delegate, so
// registration happens when shareInstance first builds the holder.
struct Holder {
    std::shared_ptr<QZVeskitHandle> instance;
    Holder() : instance(std::make_shared<QZVeskitHandle>()) {
        veskit::QZSandboxSDK::setDelegate(instance, QZVeskitHandle::kScheme);
    }
};

}  // namespace

std::shared_ptr<QZVeskitHandle> QZVeskitHandle::shareInstance() {
    return foundation::SharedInstances::get<Holder>().instance;
}

// The default services call the framework and qzapps directly; the opening result is dropped
// because the Services signature returns void, and qzapps already shows its own alert when a
// launch fails.
QZVeskitHandle::QZVeskitHandle() {
    services_.setVPNAccount = [](const foundation::Value& account) {
        return veskit::QZSandboxSDK::setVPNAccount(account);
    };
    services_.openTheAppWithBundleId = [](const std::string& bundleId) { (void)qzapps::openTheAppWithBundleId(bundleId); };
}

void QZVeskitHandle::sandboxError(const foundation::Value& error) {
    QZLOGF("sandboxError %s", foundation::describe(error).c_str());
}

// Returns an empty string for every policy.
std::string QZVeskitHandle::sandboxReloadPolicy(const std::string&) { return {}; }

void QZVeskitHandle::sandoboxRequestVPNAccountInfo() {
    QZLOG("sandoboxRequestVPNAccountInfo");
    showInputView();
}

void QZVeskitHandle::sandboxAppDisabledLaunch(const foundation::Value& params, std::int32_t appStartType) {
    QZLOGF("%s type %d", foundation::describe(params).c_str(), appStartType);
}

void QZVeskitHandle::sandboxAppBeyondValidTime(const foundation::Value& params) {
    QZLOG("sandboxAppBeyondValidTime");
    // Only the bundle identifier is captured by the delayed block, so the params value is not kept
    // alive for the delay.
    const auto bundleId = params["__qzKeyAppBundleIdentifier"].stringValue();
    dispatch::mainloop::after(std::chrono::milliseconds(500), [bundleId] {
        auto window = QZSecurityCertificateWindow::sharedInstance();
        window->show();
        window->setAppBundleId(bundleId);
    });
}

// The message is the application's name in curly quotes followed by the localized suffix; the one
// Cancel-style button has no action and only dismisses the alert.
void QZVeskitHandle::sandboxAppDisabledLaunch(const foundation::Value& params) {
    const std::string name = params[veskit::qzKeyAppName].stringValue();
    QZUserNotice::shared().ask({QZLocalizedString("alertView_remind_top_title"),
                                "\u201C" + name + "\u201D" + QZLocalizedString("QZVeskitHandle_use"),
                                {{QZLocalizedString("alertView_sure_button_title"), QZAnswer::Style::Cancel}},
                                QZQuestion::Over::KeyWindow});
}

void QZVeskitHandle::showInputView() {
    auto top = topViewController();
    // Without a key window no prompt appears, so the framework gets no account for this request.
    if (!top) {
        QZLOG("VPN prompt not shown: no key window");
        return;
    }
    auto alert = ui::AlertController::create("VPN", QZLocalizedString("QZVeskitHandle_input_VPN_number"),
                                             ui::AlertControllerStyle::Alert);
    // The action is owned by the alert and the handle is shared, so both are captured weakly to
    // avoid a cycle; if either is gone the confirm does nothing.
    std::weak_ptr<QZVeskitHandle> weakSelf = weak_from_this();
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    auto sure = ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"), ui::AlertActionStyle::Default,
                                        [weakSelf, weakAlert](ui::AlertAction&) {
                                            auto self = weakSelf.lock();
                                            auto shown = weakAlert.lock();
                                            if (self && shown) self->confirmVPNAccount(shown);
                                        });
    // Starts disabled so that an empty account cannot be confirmed; alertTextFieldDidChange turns
    // it on.
    sure->setEnabled(false);
    alert->addAction(sure);
    alert->addAction(
        ui::AlertAction::create(QZLocalizedString("alertView_cancel_button_title"), ui::AlertActionStyle::Cancel));
    alert->addTextField([](ui::TextField& field) { field.setPlaceholder(QZLocalizedString("QZVeskitHandle_input_number")); });
    alert->addTextField([](ui::TextField& field) {
        field.setPlaceholder(QZLocalizedString("QZVeskitHandle_input_password"));
        field.setSecureTextEntry(true);
    });
    // Without a shared owner, weakSelf is empty: no observer is added, and the confirm action
    // cannot reach the handle.
    if (auto self = weakSelf.lock()) {
        const auto passwordField = foundation::Value(ui::objectId(alert->textFields()[1].get()));
        foundation::NotificationCenter::defaultCenter().addObserver(
            self, ui::TextField::TextDidChangeNotification,
            [weakSelf, passwordField](const foundation::Notification& n) {
                // Text-change notifications from any text field arrive here; only those whose
                // object is this alert's password field pass on, so edits to the account field
                // alone do not re-check the button.
                if (n.object != passwordField) return;
                if (auto handle = weakSelf.lock()) handle->alertTextFieldDidChange(n);
            });
    }
    top->presentViewController(alert, true);
}

void QZVeskitHandle::alertTextFieldDidChange(const foundation::Notification&) {
    // The alert is found again as the top controller rather than captured, so the method does
    // nothing if another controller has been presented over it; front() is the confirm action
    // because it was added first.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(topViewController());
    if (!alert || alert->actions().empty() || alert->textFields().size() < 2) return;
    const bool filled = !alert->textFields()[0]->text().empty() && !alert->textFields()[1]->text().empty();
    alert->actions().front()->setEnabled(filled);
}

void QZVeskitHandle::confirmVPNAccount(const std::shared_ptr<ui::AlertController>& alert) {
    if (alert->textFields().size() >= 2) {
        foundation::Value::Dictionary account{
            {veskit::qzKeyVPNAccount, alert->textFields()[0]->text()},
            {veskit::qzKeyVPNPasscode, alert->textFields()[1]->text()},
        };
        if (services_.setVPNAccount) (void)services_.setVPNAccount(foundation::Value(std::move(account)));
    }
    // Undoes the observer that showInputView registered with this handle.
    foundation::NotificationCenter::defaultCenter().removeObserver(this, ui::TextField::TextDidChangeNotification);

    auto defaults = foundation::UserDefaults::standardUserDefaults();
    // A missing or non-string value skips the reopening, but the key is still removed below.
    const auto url = defaults.objectForKey(kVpnURL);
    if (const auto* text = url.asString()) {
        auto query = QZDatabaseOperation::sharedInstance().dictionaryWithUrlString(*text);
        if (query) {
            auto it = query->find("bundleId");
            // The application opens only when the query has a non-empty string "bundleId" and an
            // opening service is set.
            if (it != query->end() && it->second.isString() && !it->second.asString()->empty() &&
                services_.openTheAppWithBundleId)
                services_.openTheAppWithBundleId(*it->second.asString());
        }
    }
    // Removed whether or not anything was opened, so a stored URL serves a single confirmation.
    defaults.removeObjectForKey(kVpnURL);
}

// Follows presentedViewController links from the key window's root down to the last presented
// controller.
std::shared_ptr<ui::ViewController> QZVeskitHandle::topViewController() const {
    auto window = ui::Window::keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}
