#include "platform/system/LocalAuthentication.h"

#include "platform/foundation/SharedInstances.h"

namespace sys {

LocalAuthentication& LocalAuthentication::shared() { return foundation::SharedInstances::get<LocalAuthentication>(); }

bool LocalAuthentication::canEvaluateBiometrics(BiometryState* reason) const {
    const BiometryState state = state_.load();
    if (reason) *reason = state;
    return state == BiometryState::Available;
}

BiometryState LocalAuthentication::biometryState() const { return state_.load(); }

void LocalAuthentication::setBiometryState(BiometryState state) { state_.store(state); }

}  // namespace sys
