#pragma once

// What a handler of server result codes answers. The registry gives a handler
// the two continuations of the request that received the reply, then calls
// handle() with the result-code object and the reply's time stamp.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

class QZErrorHandler;
class QZRequest;

class QZErrorHandlerDelegate {
public:
    // Sends the request again with the given request's body (see QZReplyOffer).
    using SuccessBlock = std::function<void(const std::shared_ptr<QZRequest>& request)>;
    // Ends the request: its failure callback runs with the error.
    using FailureBlock = std::function<void(const std::shared_ptr<foundation::Error>& error)>;

    virtual ~QZErrorHandlerDelegate() = default;

    // Acts on the result code of `error`. `timeStamp` is the reply's server
    // time as decimal text, nothing when the reply had none. Main thread.
    virtual void handle(const std::shared_ptr<QZErrorHandler>& error, const std::optional<std::string>& timeStamp) = 0;

    const SuccessBlock& successBlock() const { return successBlock_; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    const FailureBlock& failureBlock() const { return failureBlock_; }
    void setFailureBlock(FailureBlock block) { failureBlock_ = std::move(block); }

private:
    SuccessBlock successBlock_;
    FailureBlock failureBlock_;
};
