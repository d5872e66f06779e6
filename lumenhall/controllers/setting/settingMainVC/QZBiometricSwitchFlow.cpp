/*
 * Turns the device's biometric status and the stored settings flag into the settings row, and
 * drives the switch through QZDatabaseOperation's unlock prompt (fingerLockMethondWith). That
 * prompt takes four callbacks: the first logs "success", the second logs "fail", the third logs
 * "AndFiveEnterError", and a fourth outcome follows. Each callback writes the stored flag, makes
 * the switch usable again and may move it back. The lock-time helpers read the stored row index
 * first and the stored seconds second. All state lives in the shared settings store and the
 * framework flags, so every function reads it fresh on each call.
 */
#include "controllers/setting/settingMainVC/QZBiometricSwitchFlow.h"

#include <cerrno>
#include <cstdlib>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Switch.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

// Only logs a failed write; callers write the settings store themselves, around this call.
void setFrameworkTouchID(bool on) {
    if (!veskit::QZAppUtil::setTouchIDEnable(on)) QZLOG("settings: the framework's Touch ID flag was not written");
}

// Nothing stored counts as usable; only these two statuses mark the device as unable to use
// biometrics now ("NotSupport" is handled by listsBiometricRow).
bool cannotUseBiometrics(const std::optional<std::string>& status) {
    return status && (*status == "NotEnrolled" || *status == "NotSet");
}

// Whole minutes of a stored interval in seconds; nothing when it is not a positive number.
std::optional<long long> minutesOfSeconds(const std::optional<std::string>& seconds) {
    if (!seconds || seconds->empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(seconds->c_str(), &end);
    // Rejects text with no leading number, out-of-range values, zero, negatives and NaN (which
    // fails `value > 0`). It also rejects values above 1e15, so the cast to long long cannot
    // overflow. Example: "150.9" truncates to 150, then 150 / 60 = 2 minutes.
    if (end == seconds->c_str() || errno == ERANGE || !(value > 0) || value > 1e15) return std::nullopt;
    return static_cast<long long>(value) / 60;
}

}  // namespace

bool QZBiometricSwitchFlow::listsBiometricRow() {
    const auto status = QZDatabaseOperation::sharedInstance().fingerLockStatus();
    // Only an explicit "NotSupport" hides the row; a missing status still lists it.
    return !(status && *status == "NotSupport");
}

QZBiometricRow QZBiometricSwitchFlow::biometricRow() {
    // The tall-screen check picks the Face ID icon and strings.
    const bool notched = qzgesture::isTallScreen();
    QZBiometricRow row;
    row.iconName = notched ? "ic_faceidkey" : "ic_fingerprint";
    row.title = QZLocalizedString(notched ? "QZMainSettingsViewController_touchID_iphoneX"
                                          : "QZMainSettingsViewController_touchID_code");
    const auto status = QZDatabaseOperation::sharedInstance().fingerLockStatus();
    // A stored "on" flag is cleared in both the store and the framework, so the switch cannot stay
    // on for a method the device cannot use now. The row then shows the detail text instead.
    if (cannotUseBiometrics(status)) {
        if (store().isSetFingerVerification()) {
            store().setIsSetFingerVerification(false);
            setFrameworkTouchID(false);
        }
        row.detail = QZLocalizedString(notched ? "QZMainSettingsViewController_device_figer_iphoneX"
                                               : "QZMainSettingsViewController_device_figer");
        row.switchOn = false;
        return row;
    }
    row.switchOn = store().isSetFingerVerification();
    return row;
}

std::optional<std::string> QZBiometricSwitchFlow::rowTapMessage() {
    const auto status = QZDatabaseOperation::sharedInstance().fingerLockStatus();
    // No message when no status is stored or it is empty; any other status, whatever it says,
    // gives the add-fingerprints message.
    if (!status || status->empty()) return std::nullopt;
    return QZLocalizedString(qzgesture::isTallScreen() ? "QZMainSettingsViewController_fingerprints_add_iphoneX"
                                                       : "QZMainSettingsViewController_fingerprints_add");
}

// Every lock flag is cleared before "tokenInvalid" is posted, so observers of that notification
// already see the lock features off.
void QZBiometricSwitchFlow::lockDown() {
    auto& s = store();
    s.setGestureLockOpen(false);
    s.setIsSetFingerVerification(false);
    s.setIsTemporaryNotSetClicked(false);
    s.setIsSetTouchIDInFirstLogin(false);
    s.setIsSetTouchIDAndGestureInFirstLogin(false);
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
    setFrameworkTouchID(false);
    s.setClientPassword(std::nullopt);
    foundation::NotificationCenter::defaultCenter().post("tokenInvalid");
}

void QZBiometricSwitchFlow::switchValueChanged(const std::shared_ptr<ui::Switch>& biometricSwitch) {
    // A null switch is ignored; the prompt never starts.
    if (!biometricSwitch) return;
    // The callbacks hold the switch: a reload may take it out of its row before the prompt answers.
    auto sw = biometricSwitch;
    // The switch stays disabled until one of the prompt's outcomes re-enables it.
    sw->setUserInteractionEnabled(false);
    auto& op = QZDatabaseOperation::sharedInstance();
    const bool on = sw->isOn();
    // Ends an outcome: the stored flag, the switch again usable, and its position.
    auto settle = [sw](const char* line, std::optional<bool> stored, std::optional<bool> shown) {
        return [sw, line, stored, shown] {
            if (line) QZLOG(line);
            if (stored) store().setIsSetFingerVerification(*stored);
            sw->setUserInteractionEnabled(true);
            if (shown) sw->setOn(*shown);
        };
    };

    // False only when the device can use Touch ID, cannot use-and-set it, and the switch was just
    // turned off; any other combination runs the normal on or off flow below.
    const bool turning = !op.judgeTheDeviceCanUseTouchID() || op.judgeTheDeviceCanUseTouchIDAndSetTouchID() || on;
    if (!turning) {
        // A Touch ID device whose biometrics cannot be used now, switch turned off: it comes back on.
        op.fingerLockMethondWith(settle(nullptr, std::nullopt, std::nullopt), settle("fail", std::nullopt, true),
                                 settle("AndFiveEnterError", std::nullopt, true), settle(nullptr, std::nullopt, true),
                                 "", true);
        return;
    }
    QZLOG(on ? "开启指纹解锁" : "关闭指纹解锁");
    if (on) {
        // Success stores true without moving the switch, which the user already turned on;
        // failures store false and turn it back off.
        op.fingerLockMethondWith(
            [sw] {
                store().setIsSetFingerVerification(true);
                sw->setUserInteractionEnabled(true);
                QZLOG("success");
                setFrameworkTouchID(true);
            },
            settle("fail", false, false), settle("AndFiveEnterError", false, false), settle(nullptr, false, false), "",
            true);
        return;
    }
    // Turning off: success stores false. A failure or the fourth outcome keeps the flag true and
    // turns the switch back on. Five failures end the lock features through lockDown.
    op.fingerLockMethondWith(
        [sw] {
            store().setIsSetFingerVerification(false);
            QZLOG("success");
            setFrameworkTouchID(false);
            sw->setUserInteractionEnabled(true);
        },
        settle(nullptr, true, true),
        [sw] {
            // The switch is usable again but left off, while lockDown clears the flags and ends
            // the session.
            sw->setUserInteractionEnabled(true);
            lockDown();
        },
        settle(nullptr, true, true), "", true);
}

std::string QZBiometricSwitchFlow::lockTimeFormSetting() {
    // A stored row wins over stored seconds. Example: row 3 gives "10"; no row plus "150" seconds
    // gives "2"; neither gives the default "5".
    std::string minutes = kDefaultMinutes;
    if (const auto row = QZAppLockViewController::rowOfStoredRow(store().appLockTime()))
        minutes = kRowMinutes[*row];
    else if (const auto fromSeconds = minutesOfSeconds(store().rynAndSandBoxAppLockTime()))
        minutes = std::to_string(*fromSeconds);
    std::string unit = QZLocalizedString("QZAppLockViewController_minutes");
    // Only the exact English unit text and exactly "1" switch to the singular.
    if (unit == " minutes" && minutes == "1") unit = " minute";
    return QZLocalizedString("QZMainSettingsViewController_applock_nooperation") + minutes + unit;
}

void QZBiometricSwitchFlow::handOnAppLockTime() {
    // A missing or invalid row leaves the framework's interval unchanged.
    const auto row = QZAppLockViewController::rowOfStoredRow(store().appLockTime());
    if (!row) {
        QZLOG("settings: no lock time row is stored; nothing to hand on");
        return;
    }
    // The row index selects its seconds from the lock screen's table.
    QZDatabaseOperation::sharedInstance().setSandBoxAPPAndRYNLockTime(
        static_cast<double>(QZAppLockViewController::kRowSeconds[static_cast<std::size_t>(*row)]));
}
