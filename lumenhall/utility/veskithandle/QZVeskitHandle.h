#pragma once

// The application's receiver of the sandbox framework's callbacks. A managed
// application opens the portal's scheme with a request; the framework calls
// this delegate, which
//   - asks for the VPN account ("vpnoption=1"), gives it to the framework and
//     reopens the application named by "bundleId" of the user default "vpnURL";
//   - logs a refused launch ("appstartopt");
//   - shows the security-certification window half a second after a managed
//     application reports that its validity time ran out ("appvalidtime=1").
//
// One shared instance (shareInstance()), registered with the framework under
// the scheme "tavrixportal" when it is created. Main thread: the framework
// calls back synchronously from the URL handling.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "veskit/QZSandboxSDKDelegate.h"

namespace ui {
class AlertController;
class ViewController;
}  // namespace ui

class QZVeskitHandle : public veskit::QZSandboxSDKDelegate, public std::enable_shared_from_this<QZVeskitHandle> {
public:
    static constexpr const char* kScheme = "tavrixportal";

    // The services of other parts that the delegate calls; tests replace them.
    struct Services {
        // QZSandboxSDK::setVPNAccount.
        std::function<bool(const foundation::Value& account)> setVPNAccount;
        // QZDatabaseOperation::openTheAppWithBundleId.
        std::function<void(const std::string& bundleId)> openTheAppWithBundleId;
    };

    // The shared delegate; the first call creates it and registers it with
    // the framework. Any thread.
    static std::shared_ptr<QZVeskitHandle> shareInstance();
    QZVeskitHandle();

    Services& services() { return services_; }

    void sandboxError(const foundation::Value& error) override;
    std::string sandboxReloadPolicy(const std::string& policy) override;
    void sandoboxRequestVPNAccountInfo() override;
    // Logs "<params> type <n>"; nothing else.
    void sandboxAppDisabledLaunch(const foundation::Value& params, std::int32_t appStartType) override;
    // Shows the certification window 0.5 s later for the calling application.
    void sandboxAppBeyondValidTime(const foundation::Value& params) override;
    // The refused-launch alert; nothing calls it.
    void sandboxAppDisabledLaunch(const foundation::Value& params);

    // The VPN prompt: account and password fields; its confirm button is
    // enabled only while both hold text, re-evaluated when the password changes.
    void showInputView();
    void alertTextFieldDidChange(const foundation::Notification& notification);
    // The controller on top of the key window's presentation chain; null without one.
    std::shared_ptr<ui::ViewController> topViewController() const;

private:
    void confirmVPNAccount(const std::shared_ptr<ui::AlertController>& alert);

    Services services_;
};
