#pragma once

// The directory-service lookup of a company code ("checkTheServer"), shared by
// the live login screen and the forgot password screen: the request body and
// the reading of its reply. The body's "secret" and "key" come from the key
// settings; log a body only through a redacting writer. Stateless.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class QZModelURLCloud;

namespace qzcompanycheck {

// The code with every blank (" ") removed.
std::string withoutBlanks(std::string text);
// {"orgCode": the code, "secret", "key"} of the lookup.
foundation::Value::Dictionary body(const std::string& orgCode);
// The reply as a directory record; nullptr (with the reason in `error`) when
// it does not fit the record or its "serverUrl" or "orgCode" is not a text.
std::shared_ptr<QZModelURLCloud> directoryRecord(const foundation::Value& reply, std::string* error);

}  // namespace qzcompanycheck
