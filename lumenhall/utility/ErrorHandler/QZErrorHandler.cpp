/*
 * Keeps one process-wide registry of server result codes: a message table read from a plist
 * resource, and a map from code to handler. The first call to any static accessor builds it under
 * a mutex, and a shared-instance reset hook empties it so that the next access builds it again.
 * handlerWithDomain makes the error object for a code, and handleSuccess hands a reply's two
 * continuations to the handler registered for that code. installReplyRouter builds the registry at
 * once and connects the request layer to it through QZErrorHandlerRouter.
 */
#include "utility/ErrorHandler/QZErrorHandler.h"

#include <mutex>

#include "common/QZBundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/ErrorHandler/QZErrorHandlerRouter.h"
#include "utility/ErrorHandler/QZErrorInvalidTokenHandler.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"

namespace {

// In the order of registration.
constexpr std::int64_t kRegisteredCodes[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 210, 211, 212, 213, 214, 30,
                                             32, 41, 50, 60, 61, 70, 71, 73, 35, 90, 33, 93, 3012, 40, 34};

// One instance for the whole process, reached only through registryState(); the two tables are
// read and written only while `mutex` is held.
struct Registry {
    std::mutex mutex;  // guards both tables and `built`
    bool built = false;
    std::map<std::string, std::string, std::less<>> messages;
    std::map<std::int64_t, std::shared_ptr<QZErrorHandlerDelegate>> handlers;
};

Registry& registryState() {
    // Allocated once and never freed, so the pointer captured by the reset hook stays valid for
    // the whole run. A reset sets `built` back to false, so the next registry() call reloads the
    // plist and re-registers the default handlers; handlers added through addHandler are lost
    // then.
    static Registry* state = [] {
        auto* r = new Registry;
        foundation::SharedInstances::addResetHook([r] {
            std::lock_guard lock(r->mutex);
            r->built = false;
            r->messages.clear();
            r->handlers.clear();
        });
        return r;
    }();
    return *state;
}

// A missing resource path returns silently and leaves the table empty; an unreadable file or a top
// level that is not a dictionary is logged and also leaves it empty. Entries whose value is not a
// string are skipped.
void loadMessages(std::map<std::string, std::string, std::less<>>& messages) {
    auto path = QZBundle::pathForPortalResource("errorcodes", "plist");
    if (!path) return;
    auto bytes = foundation::files::readFile(*path);
    auto table = bytes ? foundation::Value::fromPlist(*bytes) : std::nullopt;
    if (!table || !table->isDictionary()) {
        QZLOG("errorcodes: the resource is not a dictionary; no messages");
        return;
    }
    for (const auto& [code, text] : *table->asDict())
        if (const auto* message = text.asString()) messages.emplace(code, *message);
}

// The registry, built on first use.
Registry& registry() {
    auto& r = registryState();
    std::lock_guard lock(r.mutex);
    // `built` is tested and set under the lock, so the plist is loaded and the defaults registered
    // once, even when several threads make the first call together.
    if (!r.built) {
        r.built = true;
        loadMessages(r.messages);
        // Each code gets its own handler instance, because a handler stores the success and
        // failure blocks of the reply it is handling.
        for (auto code : kRegisteredCodes) r.handlers[code] = std::make_shared<QZErrorInvalidTokenHandler>();
    }
    return r;
}

}  // namespace

QZErrorHandler::QZErrorHandler(std::string domain, std::int64_t code, foundation::Value::Dictionary userInfo)
    : foundation::Error(std::move(domain), code, std::move(userInfo)) {}

std::shared_ptr<QZErrorHandler> QZErrorHandler::handlerWithDomain(const std::optional<std::string>& domain,
                                                                  std::int64_t code,
                                                                  foundation::Value::Dictionary userInfo) {
    if (domain) return std::make_shared<QZErrorHandler>(*domain, code, std::move(userInfo));
    // Here the domain comes from the message table. If "21" maps to some text T, code 21 gives an
    // error whose domain is T; a code with no entry gets kUnknownCodeMessage. The userInfo
    // argument is not used in this branch.
    return std::make_shared<QZErrorHandler>(messageForCode(code).value_or(kUnknownCodeMessage), code);
}

bool QZErrorHandler::handleSuccess(SuccessBlock success, FailureBlock failure,
                                   const std::optional<std::string>& timeStamp) {
    // handlerForCode releases the lock before it returns, so handle() below runs outside the lock,
    // and a handler can call the registry's static methods without blocking on the non-recursive
    // mutex.
    auto handler = handlerForCode(code());
    if (!handler) return false;
    handler->setSuccessBlock(std::move(success));
    handler->setFailureBlock(std::move(failure));
    handler->handle(shared_from_this(), timeStamp);
    return true;
}

void QZErrorHandler::addHandler(std::shared_ptr<QZErrorHandlerDelegate> handler, std::int64_t code) {
    // registry() takes and releases the mutex itself, so it must return before the lock is taken
    // again here.
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.handlers[code] = std::move(handler);
}

std::map<std::int64_t, std::shared_ptr<QZErrorHandlerDelegate>> QZErrorHandler::handlerList() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Returns a copy, so callers can walk it without holding the lock.
    return r.handlers;
}

std::shared_ptr<QZErrorHandlerDelegate> QZErrorHandler::handlerForCode(std::int64_t code) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.handlers.find(code);
    return it == r.handlers.end() ? nullptr : it->second;
}

std::optional<std::string> QZErrorHandler::messageForCode(std::int64_t code) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Keys are decimal text, so code 3012 is looked up as "3012".
    auto it = r.messages.find(std::to_string(code));
    if (it == r.messages.end()) return std::nullopt;
    return it->second;
}

void QZErrorHandler::installReplyRouter() {
    (void)registry();
    QZRequest::setReplyRouter(std::make_shared<QZErrorHandlerRouter>());
}

// The error object only carries a code; the handlers registered in the table do the work.
void QZErrorHandler::handle(const std::shared_ptr<QZErrorHandler>&, const std::optional<std::string>&) {}
