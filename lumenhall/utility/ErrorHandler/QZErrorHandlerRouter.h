#pragma once

// The request object's way into the result-code registry: it takes the codes
// that the registry holds and hands each such reply, with the request's two
// continuations and the reply's time stamp, to the code's handler.

#include "utility/network/QZRequestReplyRouter.h"

class QZErrorHandlerRouter : public QZRequestReplyRouter {
public:
    bool shouldHandle(std::int64_t code) const override;
    void handle(const std::shared_ptr<QZRequest>& request, const foundation::Value& reply,
                QZReplyOffer offer) override;
};
