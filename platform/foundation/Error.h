#pragma once

// foundation::Error: the platform's error object. A domain text, an integer
// code and a dictionary of user information, as failure paths hand them to
// callers. Subclasses may add fields; errors are passed as shared pointers.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"

namespace foundation {

class Error {
public:
    // The user-information key of a readable description.
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

    Error(std::string domain, std::int64_t code, Value::Dictionary userInfo = {})
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}
    virtual ~Error() = default;

    static std::shared_ptr<Error> make(std::string domain, std::int64_t code, std::string description = {});

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const Value::Dictionary& userInfo() const { return userInfo_; }

    // The user information's description when it has one, else
    // "The operation couldn't be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    // "Error Domain=<domain> Code=<code> \"<description>\"", for log lines.
    std::string description() const;

private:
    std::string domain_;
    std::int64_t code_;
    Value::Dictionary userInfo_;
};

}  // namespace foundation
