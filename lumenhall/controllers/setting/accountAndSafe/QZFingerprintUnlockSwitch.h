#pragma once

// The Touch ID switch of the account pages (the Touch ID page, the account
// and safety lists): the choice takes effect only after a successful
// biometric check. Then it is stored in the settings store
// ("__isSetFingerVerificationMark") and in the framework's "touchIDEnable";
// any other answer springs the switch back and sets the store's flag to
// match it, and leaves the framework's flag alone.
//
// Main thread only; the check answers on the main thread.

namespace ui {
class Control;
}

class QZFingerprintUnlockSwitch {
public:
    // The switch's value changed. With `announce` a success shows the short
    // message "turned on" or "turned off" (the Face ID wording on a notched
    // screen). A sender that is not a switch changes nothing.
    static void valueChanged(ui::Control& sender, bool announce);
};
