#pragma once

// The application status and the unlock mark: the two small integers that
// decide which screen the portal shows.
//
// The application status is stored in the settings store as an integer
// ("__MDMKeyAppStatus"). Any stored integer converts to a QZAppStatus and
// back unchanged; one that names no status (something an older build or a
// damaged file left) compares unequal to every named status, so it takes the
// "otherwise" branch wherever the status is looked at: the root screen shows
// nothing for it, a request is not offered to the result-code registry, and
// the security-certificate window counts it as signed in (it is not Login).
//
// The unlock mark is kept in memory only and names the purpose of the next
// gesture screen.

#include <cstdint>
#include <iosfwd>
#include <string_view>

enum class QZAppStatus : std::int32_t {
    NotSet = 0,         // nothing stored yet: the store's empty value
    Login = 1,          // the login screen
    Home = 4,           // signed in: the main screen
    GestureUnlock = 11, // signed in: the gesture unlock screen
    Consent = 12,       // the privacy consent screen
};

// The integer that the settings store keeps for a status, and the status of a stored integer.
constexpr std::int32_t storedAppStatus(QZAppStatus status) { return static_cast<std::int32_t>(status); }
constexpr QZAppStatus appStatusFromStored(std::int32_t value) { return static_cast<QZAppStatus>(value); }

// A status of a signed-in session (home or gesture unlock): the statuses in
// which a request offers every registered result code to the registry.
constexpr bool isSessionAppStatus(QZAppStatus status) {
    return status == QZAppStatus::Home || status == QZAppStatus::GestureUnlock;
}

// Prints the stored integer (for logs and test messages).
std::ostream& operator<<(std::ostream& out, QZAppStatus status);

// What a status means, in a few words for people reading the console: "login",
// "signed in", "unlock", "privacy consent", "not set"; "unknown" for an integer
// that names no status.
std::string_view appStatusName(QZAppStatus status);

// The status in the settings store. Safe from any thread, as the store is.
struct QZAppStatusStore {
    static QZAppStatus current();
    static void set(QZAppStatus status);
};

// The purpose of the next gesture screen (the settings store's unlockMarkStatus).
enum class QZUnlockMark : std::int64_t {
    SetFirstPattern = 0,   // set a first pattern after login
    Unlock = 1,            // unlock: the idle time is over
    VerifyBeforeReset = 2, // verify the old pattern before a reset
    SetResetPattern = 3,   // set the new pattern of a reset
    SetFromSettings = 4,   // set a pattern from the settings
    SetPattern = 5,        // set a pattern (nothing sets this value)
    NoPattern = 6,         // no pattern set
    VerifyToTurnOff = 7,   // verify, then turn the lock off
    VerifyToTurnOn = 8,    // verify, then turn the lock on
};

constexpr std::int64_t storedUnlockMark(QZUnlockMark mark) { return static_cast<std::int64_t>(mark); }
