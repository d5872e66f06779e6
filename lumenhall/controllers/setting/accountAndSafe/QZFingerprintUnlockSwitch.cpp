/*
 * Applies a Touch ID switch change only after the shared biometric check answers. Between the tap
 * and the answer the switch already shows the new position while neither flag has changed. On
 * success the settings store takes the new value and the framework flag is written; a refused
 * framework write is only logged. The three failure callbacks put both the switch and the store
 * flag back to the old value.
 */
#include "controllers/setting/accountAndSafe/QZFingerprintUnlockSwitch.h"

#include <memory>
#include <string>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/ui/Switch.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

// Picks the message key by value and screen height: a tall screen takes the "_iphoneX" variant of
// each key.
std::string turnedText(bool on) {
    const bool tall = qzgesture::isTallScreen();
    if (on)
        return QZLocalizedString(tall ? "QZDatabaseOperation_system_gesture_turn_on_iphoneX"
                                      : "QZDatabaseOperation_system_gesture_turn_on");
    return QZLocalizedString(tall ? "QZDatabaseOperation_system_gesture_turn_off_iphoneX"
                                  : "QZDatabaseOperation_system_gesture_turn_off");
}

}  // namespace

void QZFingerprintUnlockSwitch::valueChanged(ui::Control& sender, bool announce) {
    auto* touched = dynamic_cast<ui::Switch*>(&sender);
    if (!touched) return;
    // The callbacks keep the switch until they run; each springs it back unless the check succeeded.
    auto fingerSwitch = touched->sharedAs<ui::Switch>();
    if (!fingerSwitch) return;
    const bool on = fingerSwitch->isOn();
    QZLOG(on ? "开启指纹解锁" : "关闭指纹解锁");
    // Builds one failure callback. Each callback keeps the switch alive by holding it, logs its
    // line when one is given, and sets switch and store flag to !on; for example, a refused
    // turn-on leaves both off.
    auto springBack = [fingerSwitch, on](const char* line) {
        return [fingerSwitch, on, line] {
            if (line) QZLOG(line);
            store().setIsSetFingerVerification(!on);
            fingerSwitch->setOn(!on);
        };
    };
    QZDatabaseOperation::sharedInstance().fingerLockMethondWith(
        [on, announce] {
            if (announce) qzoverlay::displayHudError(turnedText(on));
            store().setIsSetFingerVerification(on);
            QZLOG("success");
            if (!veskit::QZAppUtil::setTouchIDEnable(on)) QZLOG("Touch ID switch: the framework flag was not written");
        },
        springBack("fail"), springBack(on ? "AndFiveEnterError" : nullptr), springBack(nullptr), "", true);
}
