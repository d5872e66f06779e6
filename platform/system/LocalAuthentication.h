#pragma once

// Local authentication: whether the device can evaluate biometric
// authentication (Touch ID / Face ID) and, when it cannot, why. The stand-in
// device has no sensor of its own; its state is settable (device settings,
// tests). Safe from any thread.

#include <atomic>

namespace sys {

enum class BiometryState {
    Available,       // biometry can be evaluated
    PasscodeNotSet,  // the device has no passcode
    NotAvailable,    // the device has no biometry
    NotEnrolled,     // no finger or face is enrolled
    OtherError,
};

class LocalAuthentication {
public:
    static LocalAuthentication& shared();

    // True when biometric authentication can be evaluated; otherwise false
    // and, when `reason` is given, why.
    bool canEvaluateBiometrics(BiometryState* reason = nullptr) const;

    BiometryState biometryState() const;
    void setBiometryState(BiometryState state);

private:
    std::atomic<BiometryState> state_{BiometryState::NotAvailable};  // a fresh device has no biometry
};

}  // namespace sys
