#pragma once

// The registry of server result codes that end or restrict a session wherever
// they appear (invalid token, account locked or forbidden, device erase), and
// the error object that carries one code to its handler.
//
// Class-wide state, built once on first use (the program's start): the
// message table, code as decimal text to message text, from the resource
// "errorcodes.plist" (the embedded resource bundle when the application runs
// embedded; a missing file leaves it empty), and the handler list, result
// code to handler. Registered, each with its own QZErrorInvalidTokenHandler:
// 20-29, 210-214, 30, 32, 41, 50, 60, 61, 70, 71, 73, 35, 90, 33, 93, 3012,
// 40, 34. Codes 31 and 36-39 are not registered.
//
// The request object reaches the registry through QZErrorHandlerRouter,
// which installReplyRouter() installs.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "utility/ErrorHandler/QZErrorHandlerDelegate.h"

class QZErrorHandler : public foundation::Error,
                       public QZErrorHandlerDelegate,
                       public std::enable_shared_from_this<QZErrorHandler> {
public:
    // Shown as the domain of a code that the message table lacks.
    static constexpr const char* kUnknownCodeMessage = "错误信息需要后续处理";

    QZErrorHandler(std::string domain, std::int64_t code, foundation::Value::Dictionary userInfo = {});

    // With a domain: an error object with these three values. Without one:
    // the domain is the message table's text for the code (or
    // kUnknownCodeMessage) and the user information is empty.
    static std::shared_ptr<QZErrorHandler> handlerWithDomain(const std::optional<std::string>& domain,
                                                             std::int64_t code,
                                                             foundation::Value::Dictionary userInfo = {});

    // Whether the reply was taken: when a handler is registered for this
    // object's code, hands it both callbacks, calls its handle() with this
    // object and the time stamp, and answers true; else false and nothing happens.
    bool handleSuccess(SuccessBlock success, FailureBlock failure, const std::optional<std::string>& timeStamp);

    // Registers or replaces the handler of a code (under the class lock).
    static void addHandler(std::shared_ptr<QZErrorHandlerDelegate> handler, std::int64_t code);
    static std::map<std::int64_t, std::shared_ptr<QZErrorHandlerDelegate>> handlerList();
    static std::shared_ptr<QZErrorHandlerDelegate> handlerForCode(std::int64_t code);
    // The message table's text for a code, or nothing.
    static std::optional<std::string> messageForCode(std::int64_t code);

    // Makes the request object offer its replies to this registry. Called
    // once at the program's start.
    static void installReplyRouter();

    // The error object itself does nothing with a code.
    void handle(const std::shared_ptr<QZErrorHandler>& error, const std::optional<std::string>& timeStamp) override;
};
