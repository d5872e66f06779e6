#include "utility/ErrorHandler/QZErrorHandlerRouter.h"

#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/logOut/QZEraseTimeStamp.h"

bool QZErrorHandlerRouter::shouldHandle(std::int64_t code) const {
    return QZErrorHandler::handlerForCode(code) != nullptr;
}

void QZErrorHandlerRouter::handle(const std::shared_ptr<QZRequest>&, const foundation::Value&, QZReplyOffer offer) {
    auto error = QZErrorHandler::handlerWithDomain(std::nullopt, offer.code);
    // The time stamp as decimal text; a reply without a usable one gives nothing.
    std::optional<std::string> timeStamp;
    if (auto value = QZEraseTimeStamp::value(offer.timeStamp)) timeStamp = std::to_string(*value);
    auto failure = offer.failure;
    if (!error->handleSuccess(std::move(offer.success), std::move(offer.failure), timeStamp) && failure)
        failure(error);  // the code left the registry meanwhile: the request still ends
}
