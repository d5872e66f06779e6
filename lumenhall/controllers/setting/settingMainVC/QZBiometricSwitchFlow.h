#pragma once

// What the settings lists show and do for biometric unlock and the app lock
// time, apart from any one list: the Touch ID or Face ID row by the device's
// biometric state, the switch's prompt and its outcomes, the lock-time text
// and the hand-over of a newly chosen lock time. The live settings list and
// the alternative one use it alike.
//
// Main thread only; the prompt's answers arrive on the main thread.

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Switch;
}

// The biometric row as a list shows it.
struct QZBiometricRow {
    std::string iconName;               // "ic_faceidkey" on a notched screen, else "ic_fingerprint"
    std::string title;                  // localised
    std::optional<std::string> detail;  // localised; set when the device cannot use biometrics
    bool switchOn = false;              // the switch's state; no switch shows while there is a detail
};

class QZBiometricSwitchFlow {
public:
    // Numbers of minutes of the lock-time rows, by stored row index 0 to 5.
    static constexpr const char* kRowMinutes[] = {"1", "3", "5", "10", "15", "30"};
    // Minutes shown when neither a row nor a lock interval is stored (the lock check's 300 seconds).
    static constexpr const char* kDefaultMinutes = "5";

    // False when the device has no biometric hardware ("NotSupport"): the list leaves the row out.
    static bool listsBiometricRow();

    // The row by the device's state and the stored flag. While nothing is
    // enrolled or no passcode is set, a stored flag that is on is turned off,
    // in the settings store and in the framework.
    static QZBiometricRow biometricRow();

    // The message of a tap on the row while the device cannot use biometrics;
    // nothing while it can (the switch acts then).
    static std::optional<std::string> rowTapMessage();

    // The switch's value changed: it takes no touches until the prompt has
    // answered, then each outcome stores the flag (settings store and
    // framework) and sets the switch as the outcome says. Five failures while
    // turning it off end the lock features and the session: gesture and
    // biometric flags off, the framework's passcode and Touch ID flag
    // cleared, the password removed, "tokenInvalid" posted.
    static void switchValueChanged(const std::shared_ptr<ui::Switch>& biometricSwitch);

    // "<no operation text><minutes><unit>": the minutes of the stored row,
    // else of the stored interval (whole minutes, truncated), else the
    // default. A stored row outside 0 to 5 or not a number counts as not
    // stored; so does an interval that is not a positive number.
    static std::string lockTimeFormSetting();

    // Hands the seconds of the stored row to the application's lock and the
    // framework (setSandBoxAPPAndRYNLockTime); nothing when no row (0 to 5) is stored.
    static void handOnAppLockTime();

private:
    static void lockDown();
};
