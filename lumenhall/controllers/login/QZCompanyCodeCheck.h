#pragma once

// The directory-service lookup of a company code ("checkTheServer"), shared by
// the live login screen and the forgot password screen: the request body and
// the reading of its reply. The body's "secret" and "key" come from the key
// settings; log a body only through a redacting writer. Stateless.

#include <memory>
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
// The answer to a login screen's lookup: the record when its code is 10, with
// its "serverUrl" (without blanks) stored as the server address setting and
// its "orgCode" as the login company code. Nothing (logged, redacted, with
// `logPrefix`) when the reply is unreadable or refused.
std::shared_ptr<QZModelURLCloud> acceptedRecord(const QZRequest& request, const char* logPrefix);

}  // namespace qzcompanycheck
