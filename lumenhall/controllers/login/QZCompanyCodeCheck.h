#pragma once

// The directory-service lookup of a company code ("checkTheServer"), shared by
// the live login screen and the forgot password screen: the request body and
// the reading of its reply. The body's "secret" and "key" come from the key
// settings; log a body only through a redacting writer. Stateless.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZModelURLCloud;
class QZRequest;

namespace qzcompanycheck {

// The code with every blank (" ") removed.
std::string withoutBlanks(std::string text);
// {"orgCode": the code, "secret", "key"} of the lookup.
foundation::Value::Dictionary body(const std::string& orgCode);
// The reply as a directory record; nullptr (with the reason in `error`) when
// it does not fit the record or its "serverUrl" or "orgCode" is not a text.
std::shared_ptr<QZModelURLCloud> directoryRecord(const foundation::Value& reply, std::string* error);
// A login screen's lookup of `orgCode`: the request with its body, the
// project marked as asking the directory service. Nothing when the request
// cannot be made.
std::shared_ptr<QZRequest> checkServerRequest(const std::string& orgCode);
// The answer to a login screen's lookup: the record when its code is 10, with
// its "serverUrl" (without blanks) stored as the server address setting and
// its "orgCode" as the login company code. Nothing (logged, redacted, with
// `logPrefix`) when the reply is unreadable or refused. The screen's
// `isRight` and `rightCode` take the outcome: true and `checkedCode` for an
// accepted code, false and empty otherwise.
std::shared_ptr<QZModelURLCloud> acceptedRecord(const QZRequest& request, const char* logPrefix,
                                                const std::optional<std::string>& checkedCode, bool& isRight,
                                                std::string& rightCode);
// Says that the directory does not know the company code (the error HUD).
void showUnknownCompany();

}  // namespace qzcompanycheck
