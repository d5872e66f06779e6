#pragma once

// The fixed result codes that the application branches on: the "code" of a
// server reply, and the codes a calling application is answered with.
// One table, so a code is named once and every comparison reads by name.

#include <cstdint>

struct QZResultCode {
    // ---- replies of the server
    // The request was carried out.
    static constexpr std::int64_t Success = 10;
    // Re-login refused: the device's state does not allow signing in.
    static constexpr std::int64_t DeviceStateRefused = 1;
    // The session-ending codes of the result-code registry, by what they tell the user.
    // "Your sign-in is no longer valid" (four codes, one action).
    static constexpr std::int64_t SignInInvalid20 = 20;
    static constexpr std::int64_t SignInInvalid30 = 30;
    static constexpr std::int64_t SignInInvalid33 = 33;
    static constexpr std::int64_t SignInInvalid40 = 40;
    // "The application was not used for a long time".
    static constexpr std::int64_t LongTimeNoUse = 41;
    // "The account is disabled" (the two six-digit codes act alike).
    static constexpr std::int64_t AccountForbidden = 32;
    static constexpr std::int64_t AccountForbidden100010 = 100010;
    static constexpr std::int64_t AccountForbidden100011 = 100011;
    // "The account is locked".
    static constexpr std::int64_t AccountLocked = 34;
    // "Cannot connect to the server".
    static constexpr std::int64_t ServerConnectError = 35;
    static constexpr std::int64_t ServerError = 100;
    // The device was wiped: "the device state does not allow sign-in".
    static constexpr std::int64_t DeviceWiped = 90;
    // The server orders the device erased (also the answer to a calling
    // application when the erase was ordered or its report failed).
    static constexpr std::int64_t EraseOrdered = 93;
    // "Too many sign-in attempts".
    static constexpr std::int64_t TooManyLogins = 94;
    // The one handled code that a calling application is not told about.
    static constexpr std::int64_t NotToldToCaller = 71;

    // ---- answers to a calling application
    // General failure (also: the erase report was accepted).
    static constexpr std::int64_t CallerGeneralFailure = 101;
};
