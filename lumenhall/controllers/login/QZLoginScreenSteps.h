#pragma once

// The request steps the login screens (the live one, the plain tablet one
// and the alternative one) take alike: the checks before a login or an SMS
// code is sent, the login request itself, what an SMS-code reply stores, and
// the messages of a refused or unreadable login reply by a screen's table of
// result codes. What differs between the screens (their code tables,
// messages with or without the "(code)" suffix, their first-login rules, the
// log prefix) stays with each screen or is a parameter here.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Value.h"

class QZRequest;
namespace ui {
class ViewController;
}

namespace qzloginscreen {

// The checks before a login is sent: a network (else the network check runs
// and "QZRequest_no_net(1001)" shows), a company code, and for an SMS login
// fewer than six wrong tries and a valid mobile `phoneNumber`. False when a
// message was shown and nothing is to be sent.
bool loginChecksPass(const std::optional<std::string>& companyCode, bool byPhone, long wrongTimes,
                     const std::string& phoneNumber);

// What a tap on login leads to: nothing more (a check above refused it, or
// the user name or password is empty), a check of a company code the
// directory has not accepted yet (a password login only; the login follows
// the check), or the login request.
enum class LoginGate { Stop, CheckCompanyFirst, Send };
LoginGate loginGate(const std::optional<std::string>& companyCode, bool byPhone, long wrongTimes,
                    const std::string& phoneNumber, bool companyAccepted, const std::optional<std::string>& userName,
                    const std::optional<std::string>& password);

// The checks before an SMS code is asked for: a company code, a mobile number
// and a valid one. False when a message was shown.
bool smsCodeChecksPass(const std::string& companyCode, const std::string& phoneNumber);

// The login request ("login", or "loginByPhone" for an SMS login) with its
// body; the company code is stored as the login company code first. Nothing,
// with the message shown, when the push or VoIP token is missing or the
// request cannot be built (logged with `logPrefix`).
std::shared_ptr<QZRequest> loginRequest(const std::string& userName, const std::string& companyCode,
                                        const std::string& password, bool byPhone, const char* logPrefix);

// A code-10 SMS-code reply: stores "data"."userId" as the client user id and
// the time of the code. False (logged) when the reply has no user id.
bool storeSmsCodeReply(const foundation::Value& reply);

// When a row of a login-code table writes the reply to the log.
enum class ReplyLog { Never, BeforeMessage, AfterMessage };

// How a login reply's code is answered (codes 10, 31 and 93 have their own branches).
struct LoginCodeMessage {
    std::int64_t code;
    const char* text;  // a key of the string table, or the fixed text
    bool fixedText;
    bool notice;       // the short message (overlay notice) instead of the long one
    ReplyLog log;
};

// One screen's answers to refused logins.
struct LoginCodeTable {
    std::span<const LoginCodeMessage> rows;
    // Every message ends in the code in parentheses ("%@(%ld)").
    bool withCode;
    const char* logPrefix;
};

// The message of a refused login reply (neither 10 nor 93): code 31 by
// "count" (0 and 2: a system alert with the locked or wrong-password text;
// else the header, the count and the footer as the long message), a row of
// the table, or the connection error (logged first) for a code the table
// lacks. False when one of the two alerts of code 31 showed: that answer
// counts no SMS login try.
bool showLoginRefusal(const LoginCodeTable& table, std::int64_t code, const std::optional<std::string>& count,
                      const foundation::Value& reply);

// A login reply that cannot be taken: the application status goes back to 1
// (login) and the dialog "model_login_dataToModel_fail，
// QZErrorInvalidTokenHandler_login_again！" shows, with "(1)" (the model's
// invalid-data code) when the table's messages show their codes.
void showUnreadableLoginReply(const LoginCodeTable& table, const std::string& why);

// The integer value of a text as the server's numbers in texts are read: the
// leading decimal digits (with a sign); 0 for none.
long long integerOf(const std::optional<std::string>& text);

}  // namespace qzloginscreen
