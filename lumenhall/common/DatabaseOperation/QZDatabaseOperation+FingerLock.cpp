// The biometric service: the Touch ID / Face ID evaluation with its four
// outcomes, the prompts towards the system settings, and the device tests.

#include <cstdlib>
#include <mutex>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "utility/device/SSHardwareInfo.h"

namespace {

// The four callbacks of one evaluation; whichever runs first takes them all,
// so no evaluation answers twice.
class FingerOutcome {
public:
    using Callback = QZDatabaseOperation::FingerCallback;
    FingerOutcome(Callback success, Callback fail, Callback five, Callback password)
        : success_(std::move(success)), fail_(std::move(fail)), five_(std::move(five)), password_(std::move(password)) {}

    void success() { run(&FingerOutcome::success_); }
    void fail() { run(&FingerOutcome::fail_); }
    void password() { run(&FingerOutcome::password_); }
    // Too many attempts: the five-errors callback, else the failure callback.
    void fiveErrors() { run(five_ ? &FingerOutcome::five_ : &FingerOutcome::fail_); }

private:
    // Copies the chosen callback under the lock and calls it after the lock is released. done_ is
    // set before any callback runs, so a second outcome on the same object returns at once,
    // including one triggered from inside a callback. An empty callback still marks the evaluation
    // done.
    void run(Callback FingerOutcome::*which) {
        Callback chosen;
        {
            std::lock_guard lock(mutex_);
            if (done_) return;
            done_ = true;
            chosen = this->*which;
        }
        if (chosen) chosen();
    }
    std::mutex mutex_;
    bool done_ = false;  // guarded by mutex_
    Callback success_, fail_, five_, password_;
};

// Picks the tall-screen key when qzgesture::isTallScreen() is true, then localizes it. For
// example, text("QZFinger_lock", "QZFinger_lock_iphoneX") localizes the second key on a tall
// screen.
std::string text(const char* key, const char* tallKey) {
    return QZLocalizedString(qzgesture::isTallScreen() ? tallKey : key);
}

// The alert view delegate face of the shared object.
class AlertForwarder : public ui::AlertViewDelegate {
public:
    // Forwards every click to the shared QZDatabaseOperation, so this delegate keeps no state of
    // its own.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override {
        QZDatabaseOperation::sharedInstance().alertViewClickedButtonAtIndex(alert, index);
    }
};

}  // namespace

// Returns nothing when biometrics can be evaluated. Otherwise it maps the reason written by
// canEvaluateBiometrics to one of three codes. Any other reason also returns nothing, including
// the OtherError it starts with if the call leaves the reason unchanged.
std::optional<std::string> QZDatabaseOperation::fingerLockStatus() const {
    sys::BiometryState reason = sys::BiometryState::OtherError;
    if (sys::LocalAuthentication::shared().canEvaluateBiometrics(&reason)) return std::nullopt;
    switch (reason) {
        case sys::BiometryState::PasscodeNotSet:
            QZLOG("没有设置密码");
            return "NotSet";
        case sys::BiometryState::NotAvailable:
            QZLOG("设备不支持");
            return "NotSupport";
        case sys::BiometryState::NotEnrolled:
            QZLOG("没有设置TouchID");
            return "NotEnrolled";
        default:
            QZLOG("被锁定等情况");
            return std::nullopt;
    }
}

// Evaluates with the biometrics-only policy. The reply is routed as in
// fingerLockMethondWithWithPolicy.
void QZDatabaseOperation::fingerLockMethondWith(FingerCallback success, FingerCallback fail,
                                                FingerCallback fiveEnterError, FingerCallback enterPassword,
                                                const std::string& otherTitle, bool prompt) {
    fingerLockMethondWithWithPolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics, std::move(success),
                                    std::move(fail), std::move(fiveEnterError), std::move(enterPassword), otherTitle,
                                    prompt);
}

void QZDatabaseOperation::fingerLockMethondWithWithPolicy(int policy, FingerCallback success, FingerCallback fail,
                                                          FingerCallback fiveEnterError, FingerCallback enterPassword,
                                                          const std::string& otherTitle, bool prompt) {
    // The context is captured by the reply, so it lives until the reply runs on the main loop,
    // where it is asked again whether the policy can be evaluated.
    auto context = std::make_shared<sys::LAContext>();
    context->setLocalizedFallbackTitle(otherTitle);
    // One FingerOutcome per evaluation, so the four callbacks answer at most once between them.
    auto outcome = std::make_shared<FingerOutcome>(std::move(success), std::move(fail), std::move(fiveEnterError),
                                                   std::move(enterPassword));
    const auto reason =
        text("QZDatabaseOperation_system_certificate", "QZDatabaseOperation_system_certificate_iphoneX");
    // The reply comes on the platform's own queue: it only hands over to the main thread.
    context->evaluatePolicy(policy, reason, [context, outcome, policy, prompt](bool succeeded, int code) {
        // All outcome handling, alerts included, runs on the main loop.
        dispatch::mainloop::post([context, outcome, policy, prompt, succeeded, code] {
            auto& self = QZDatabaseOperation::sharedInstance();
            // The context is checked again after the reply. While the policy can still be
            // evaluated, the code is read as the result of an attempt. Otherwise it is read as a
            // device state and, with prompt, may show a settings prompt.
            if (context->canEvaluatePolicy(policy)) {
                if (succeeded) {
                    outcome->success();
                    return;
                }
                QZLOGF("localizedDescription = error %d", code);
                // Lockout goes to fiveErrors, which falls back to fail when no five-errors
                // callback was given. The fallback button goes to the password callback. A failed
                // match shows a brief mismatch notice before fail, and every other code just
                // fails.
                switch (code) {
                    case sys::laerror::BiometryLockout:
                        QZLOG("失败五次,touchID lock");
                        outcome->fiveErrors();
                        break;
                    case sys::laerror::UserFallback:
                        QZLOG("User selected to enter custom password");
                        outcome->password();
                        break;
                    case sys::laerror::AuthenticationFailed:
                        QZUserNotice::shared().showBriefMessage(text("QZFinger_mismatch", "QZFinger_mismatch_faceID"));
                        outcome->fail();
                        break;
                    default:
                        outcome->fail();
                        break;
                }
                return;
            }
            // With prompt false no alert is shown and only the callback runs. Lockout reaches
            // fiveErrors, while passcode-not-set, not-enrolled and every other code reach fail.
            switch (code) {
                case sys::laerror::BiometryLockout:
                    // The lockout prompt passes false, so its button only dismisses. The passcode
                    // and enrolment prompts pass true, so their button opens the settings URL.
                    if (prompt)
                        self.turnToSystemSettingViewWith(text("QZFinger_lock", "QZFinger_lock_iphoneX"),
                                                         QZLocalizedString("QZDatabaseOperation_system_gesture_locked"),
                                                         false);
                    outcome->fiveErrors();
                    break;
                case sys::laerror::PasscodeNotSet:
                    QZLOG("没有设置密码");
                    if (prompt)
                        self.turnToSystemSettingViewWith(
                            QZLocalizedString("QZDatabaseOperation_plesase_set_system_password"), std::nullopt, true);
                    outcome->fail();
                    break;
                case sys::laerror::BiometryNotEnrolled:
                    QZLOG("没有设置TouchID");
                    if (prompt)
                        self.turnToSystemSettingViewWith(text("QZDatabaseOperation_plesase_open_system_gesture",
                                                              "QZDatabaseOperation_plesase_open_system_gesture_iphoneX"),
                                                         std::nullopt, true);
                    outcome->fail();
                    break;
                default:
                    outcome->fail();
                    break;
            }
            QZLOGF("localizedDescriptionlocalizedDescription = error %d", code);
        });
    });
}

void QZDatabaseOperation::turnToSystemSettingViewWith(const std::string& title,
                                                      const std::optional<std::string>& message, bool openSettings) {
    // Shows a one-button question with the KeyRootUnlessUnlocking placement. Its button opens the
    // settings URL only when openSettings is true. The alert controller is always stored on the
    // shared object, the view only when one came back, and the log notes when nothing was shown.
    const auto asked = QZUserNotice::shared().ask(
        {title, message,
         {{QZLocalizedString("alertView_sure_button_title"), QZAnswer::Style::Default,
           [openSettings] {
               if (openSettings) (void)ui::Application::shared().openURL("App-Prefs:root=TOUCHID_PASSCODE");
           },
           QZAnswer::Tint::BlueKept}},
         QZQuestion::Over::KeyRootUnlessUnlocking});
    setAlertController(asked.alert);
    if (asked.view) setAlertView(asked.view);
    else if (!asked.shown) QZLOG("settings prompt not shown: no key window with a screen");
}

// Only the first button, index 0, opens a settings page, which is chosen by the alert's tag. Other
// buttons do nothing.
void QZDatabaseOperation::alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) {
    if (buttonIndex == 0) openSettingsPageOfAlertTag(alert.tag());
}

void QZDatabaseOperation::openSettingsPageOfAlertTag(long tag) {
    // Only the leading number of the version text is parsed: "12.4.1" reads 12.4 and takes
    // "App-Prefs:". Text that strtof cannot read yields 0, which falls in the "prefs:" band.
    const float version = std::strtof(ui::Device::current().systemVersion().c_str(), nullptr);
    std::string scheme;
    if (version >= 10) scheme = "App-Prefs:";
    else if (version <= 9.0f) scheme = "prefs:";
    else return;
    // Tag 10001 opens "root=General&path=ManagedConfigurationList" and tag 10002 opens
    // "root=Privacy&path=PHOTOS". Any other tag, or a version above 9.0 and below 10, opens
    // nothing.
    std::string page;
    if (tag == 10001) page = "root=General&path=ManagedConfigurationList";
    else if (tag == 10002) page = "root=Privacy&path=PHOTOS";
    else return;
    (void)ui::Application::shared().openURL(scheme + page);
}

// Created under mutex_ on the first call and kept, so later calls return the same delegate while
// it is held.
std::shared_ptr<ui::AlertViewDelegate> QZDatabaseOperation::alertViewDelegate() {
    std::lock_guard lock(mutex_);
    if (!alertViewDelegate_) alertViewDelegate_ = std::make_shared<AlertForwarder>();
    return alertViewDelegate_;
}

// A model whose formatted name equals an entry of kWithout exactly answers NO. For example,
// "iPhone 5(GSM)" answers NO, while an unlisted name goes on to the interface idiom check.
bool QZDatabaseOperation::judgeTheDeviceCanUseTouchID() const {
    static const char* const kWithout[] = {"iPhone Simulator", "iPhone", "iPhone 3G", "iPhone 3GS",
                                           "iPhone 4", "iPhone 4S", "iPhone 5(GSM)", "iPhone 5(GSM+CDMA)",
                                           "iPhone 5c(GSM)", "iPhone 5c(GSM+CDMA)", "iPhoneX"};
    const auto model = SSHardwareInfo::systemDeviceTypeFormatted(true);
    for (const char* name : kWithout)
        if (model == name) return false;
    // Only another idiom (a pad) answers NO; a device that names none counts as a phone.
    const auto idiom = ui::Device::current().userInterfaceIdiom();
    return idiom == ui::UserInterfaceIdiom::Phone || idiom == ui::UserInterfaceIdiom::Unspecified;
}

bool QZDatabaseOperation::judgeTheDeviceCanUseTouchIDAndSetTouchID() const {
    // Builds a fresh context for a single check, independent of the model list above. It answers
    // YES only when the system reports that the biometrics policy can be evaluated now.
    return sys::LAContext().canEvaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics);
}
