#pragma once

// Helpers of the recovery and binding screens: reading reply members without
// trusting their types, the message of a result code, the time since the
// last code request, and bodies made safe for the log (SMS codes and
// passwords show as their length only). Stateless; main thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Value.h"

class QZRequest;

namespace qzrecovery {

// A text member of the reply's "data"; nothing for a missing or null member,
// a member of another type (a number included), or a "data" that is no
// dictionary (a type mismatch is logged).
std::optional<std::string> dataText(const foundation::Value& reply, const std::string& key);
// The localised text of `key` (or the text itself when `localise` is false)
// followed by "(code)".
std::string withCode(const std::string& text, std::int64_t code, bool localise = true);
// The reply's "msg" as text; empty when it is missing or not a text.
std::string replyMessage(const foundation::Value& reply);
// The seconds since the stored time of the last code request of the current
// user, clamped to 0..60 (a clock set back counts as no time passed); nothing
// when no time is stored.
std::optional<std::int32_t> secondsSinceLastCodeRequest();
// A JSON text of the value with every secret member ("validateNum",
// "newPass", passwords and tokens) replaced by its length.
std::string redacted(const foundation::Value& value);
// A result code and the key of its message.
struct CodeMessage {
    std::int64_t code;
    const char* key;
};
// The messages of an SMS code request ("requestGetVerifyCode") refused with a code other than 10.
extern const std::span<const CodeMessage> kCodeRequestMessages;
// The same for the alternative recovery screens (37 asks for a correct
// number, 57 says the number is bound already).
extern const std::span<const CodeMessage> kVeyCodeRequestMessages;
// Refusals about the company or the account (30, 32 to 34, 90, 92) that the
// company lookup and the password reset answer alike.
extern const std::span<const CodeMessage> kAccountRefusals;
// Shows the key's text of the code's row with its code: code 92 in the error
// HUD, every other code in the overlay message. False, showing nothing, when
// the table has no row for the code.
bool showKnownRefusal(std::span<const CodeMessage> table, std::int64_t code);
// Shows the message of a refused reply with its code: as showKnownRefusal,
// else the reply's "msg" in the overlay message.
void showRefusal(std::span<const CodeMessage> table, std::int64_t code, const foundation::Value& reply);

// One log line for a reply or a failure: base address, redacted body, and the
// redacted reply or the error's description.
void logReply(const char* what, const QZRequest& request);
void logFailure(const char* what, const QZRequest& request);

}  // namespace qzrecovery
