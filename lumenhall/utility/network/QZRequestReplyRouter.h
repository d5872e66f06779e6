#pragma once

// The seam between the request object and the result-code registry. A
// request offers a reply to the installed router (QZRequest::setReplyRouter)
// when the reply has a "code" and the application status is 4 (main) or 11
// (gesture unlock), or when the code is 93 whatever the status. With no
// router installed, or one that declines, the reply reaches the delegate.
//
// A router that takes the code gets the reply and the request's two
// continuations, and chooses how the request ends while handle() runs:
//   - offer.failure(error): the request's failure callback runs with `error`
//     (so a reply the registry acts on in no way still ends its request);
//   - offer.success(request): the request is sent again; its caller hears
//     once, about the repeated request's reply;
//   - neither: the registry acted on the reply, and the request ends without
//     a callback (the registry tells the user and moves the session on).
// The request has answered once handle() returns without a choice, so a
// continuation called later changes nothing (a late re-send is logged and
// not sent).
//
// Called on the main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

class QZRequest;

// What a taken reply hands on to the registry.
struct QZReplyOffer {
    std::int64_t code = 0;
    // The reply's "timestamp" (for code 93, read from the reply as an erase
    // reply); nothing when the reply has none.
    foundation::Value timeStamp;
    // Re-sends the offering request with the body of `request` (the
    // offering request itself when null), its "token" set to the session
    // token stored now. Call it at most once, from handle().
    std::function<void(const std::shared_ptr<QZRequest>& request)> success;
    // Ends the offering request: its failure callback runs with `error`
    // (unless the request has already answered).
    std::function<void(const std::shared_ptr<foundation::Error>& error)> failure;
};

class QZRequestReplyRouter {
public:
    virtual ~QZRequestReplyRouter() = default;

    // Whether replies with this result code are taken (the code is registered).
    virtual bool shouldHandle(std::int64_t code) const = 0;

    // Takes a reply for which shouldHandle(code) answered yes. `request` is
    // the request that received `reply` (a dictionary). Chooses the
    // request's outcome before it returns (see above).
    virtual void handle(const std::shared_ptr<QZRequest>& request, const foundation::Value& reply,
                        QZReplyOffer offer) = 0;
};
