#pragma once

// The operations of other subsystems that the device sign-in and the
// screenshot upload call, in one place: the database-operation object's
// address, JSON, lock-time and date helpers. Each forwards
// to the subsystem that owns it; where that subsystem offers nothing yet
// (the lock-time mirror), the body here is the least one its callers rely on.

#include <string>

#include "platform/foundation/Value.h"

class QZSignInServices {
public:
    // `-[QZDatabaseOperation getIPAdressInWifiOrMobileNet]`: the device's IPv4
    // address; the empty text without a network.
    static std::string getIPAdressInWifiOrMobileNet();
    // `-[QZDatabaseOperation jsonFromDictionary:]`: compact JSON of the
    // dictionary; the empty text (logged) when it has no JSON form.
    static std::string jsonFromDictionary(const foundation::Value& dictionary);
    // `-[QZDatabaseOperation setSandBoxAPPAndRYNLockTime:]`: ignores a negative
    // value; else gives the framework the lock time in whole minutes and
    // stores the seconds ("%f") as the unified lock time.
    static void setSandBoxAPPAndRYNLockTime(double seconds);
    // `+[QZDatabaseOperation dataInAuthor_3:]`: seconds since 1970 as
    // "yyyy-MM-dd HH:mm:ss" in the device's time zone.
    static std::string dataInAuthor_3(double seconds);
};
