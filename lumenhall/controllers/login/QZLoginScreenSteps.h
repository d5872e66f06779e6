#pragma once

// The request steps the two login screens (the live one and the plain tablet
// one) take alike: the busy overlay over the screen, the checks before a
// login or an SMS code is sent, the login request itself, the push subscription request, and what an SMS-code reply
// stores. What differs between the screens (their code tables, messages with
// or without the "(code)" suffix, their first-login rules, the log prefix)
// stays with each screen or is a parameter here.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZRequest;
namespace ui {
class ViewController;
}

namespace qzloginscreen {

// A busy overlay over the screen's whole view; nothing when the view is not loaded.
void showOverlay(ui::ViewController& screen);
// Hides every overlay that is a direct child of the screen's view (removed once hidden).
void hideOverlays(ui::ViewController& screen);

// The checks before a login is sent: a network (else the network check runs
// and "QZRequest_no_net(1001)" shows), a company code, and for an SMS login
// fewer than six wrong tries and a valid mobile `phoneNumber`. False when a
// message was shown and nothing is to be sent.
bool loginChecksPass(const std::optional<std::string>& companyCode, bool byPhone, long wrongTimes,
                     const std::string& phoneNumber);

// The checks before an SMS code is asked for: a company code, a mobile number
// and a valid one. False when a message was shown.
bool smsCodeChecksPass(const std::string& companyCode, const std::string& phoneNumber);

// The login request ("login", or "loginByPhone" for an SMS login) with its
// body; the company code is stored as the login company code first. Nothing,
// with the message shown, when the push or VoIP token is missing or the
// request cannot be built (logged with `logPrefix`).
std::shared_ptr<QZRequest> loginRequest(const std::string& userName, const std::string& companyCode,
                                        const std::string& password, bool byPhone, const char* logPrefix);

// The push subscription request ("requestPushRegist") with its body, marked
// as a push request and not yet started; nothing when it cannot be made.
std::shared_ptr<QZRequest> pushRegistRequest();

// A code-10 SMS-code reply: stores "data"."userId" as the client user id and
// the time of the code. False (logged) when the reply has no user id.
bool storeSmsCodeReply(const foundation::Value& reply);

}  // namespace qzloginscreen
