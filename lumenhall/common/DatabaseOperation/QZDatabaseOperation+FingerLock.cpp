// The biometry state that the gesture lock and the detail screen read.

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/system/LocalAuthentication.h"
#include "utility/log/LogHelper.h"

std::optional<std::string> QZDatabaseOperation::fingerLockStatus() const {
    sys::BiometryState reason = sys::BiometryState::OtherError;
    if (sys::LocalAuthentication::shared().canEvaluateBiometrics(&reason)) return std::nullopt;
    switch (reason) {
        case sys::BiometryState::PasscodeNotSet:
            QZLOG("fingerLockStatus: the device has no passcode");
            return "NotSet";
        case sys::BiometryState::NotAvailable:
            QZLOG("fingerLockStatus: the device has no biometry");
            return "NotSupport";
        case sys::BiometryState::NotEnrolled:
            QZLOG("fingerLockStatus: no finger or face is enrolled");
            return "NotEnrolled";
        default:
            QZLOG("fingerLockStatus: biometry cannot be evaluated");
            return std::nullopt;
    }
}
