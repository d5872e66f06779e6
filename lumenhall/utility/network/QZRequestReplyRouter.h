#pragma once

// The seam between the request object and the result-code registry. A
// request offers a reply to the installed router (QZRequest::setReplyRouter)
// when the reply has a "code" and the application status is 4 (main) or 11
// (gesture unlock), or when the code is 93 whatever the status. A router that
// takes the code gets the reply and the request's two continuation blocks;
// the request's delegate then hears nothing from this reply. With no router
// installed, or one that declines, the reply reaches the delegate.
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
    // token stored now.
    std::function<void(const std::shared_ptr<QZRequest>& request)> success;
    // Ends the offering request: its failure callback runs with `error`.
    std::function<void(const std::shared_ptr<foundation::Error>& error)> failure;
};

class QZRequestReplyRouter {
public:
    virtual ~QZRequestReplyRouter() = default;

    // Whether replies with this result code are taken (the code is registered).
    virtual bool shouldHandle(std::int64_t code) const = 0;

    // Takes a reply for which shouldHandle(code) answered yes. `request` is
    // the request that received `reply` (a dictionary). The router owns the
    // outcome: to end the request it calls offer.failure, to send it again
    // offer.success.
    virtual void handle(const std::shared_ptr<QZRequest>& request, const foundation::Value& reply,
                        QZReplyOffer offer) = 0;
};
