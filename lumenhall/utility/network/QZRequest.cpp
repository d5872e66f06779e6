/*
 * Sends one named server request and turns its reply into a single answer for its delegate.
 * start() creates a one-shot completion, and send() builds the address, query, headers and
 * transfer through CTimeOutRequest before handing it to the shared HTTP client. complete() checks
 * the transport result, status, content type and JSON. routeReply() then either offers a coded
 * reply to the class-wide reply router or finishes with it. Every path ends in the completion,
 * whose callback deliver() stores the result or error and calls the delegate's callback. The echo
 * address and the router are class-wide state behind one mutex.
 */
#include "utility/network/QZRequest.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/Device.h"
#include "utility/encrypt/EncryptSupport.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/encrypt/XrEncrypt.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/CTimeOutRequest.h"
#include "utility/network/QZRequestClassRegistry.h"
#include "utility/network/QZRequestList.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"

namespace {

// The fixed user name of push requests' Basic credentials; the password is read from the key
// settings at each send.
constexpr const char* kPushUserName = "pellora";
constexpr const char* kPushPasswordKey = "PushBasicPassword";  // in the key settings
constexpr const char* kClientVersion = "v2.0.8";
constexpr const char* kNull = "(null)";

// Class-wide settings. Kept for the process; tests clear them through the
// shared-instance reset.
struct ClassState {
    std::mutex mutex;
    std::string baseURLString;                      // guarded by mutex
    std::string echoURLString;                      // guarded by mutex
    std::shared_ptr<QZRequestReplyRouter> router;   // guarded by mutex
};

ClassState& classState() {
    // Allocated once and never freed, so the pointer captured by the reset hook stays valid for
    // the process. A reset clears the fields under the mutex instead of replacing the object.
    static ClassState* state = [] {
        auto* s = new ClassState;
        foundation::SharedInstances::addResetHook([s] {
            std::lock_guard lock(s->mutex);
            s->baseURLString.clear();
            s->echoURLString.clear();
            s->router.reset();
        });
        return s;
    }();
    return *state;
}

// The description always lands under the localized-description key, overwriting one passed in
// extra; the code is stored as its integer value.
std::shared_ptr<foundation::Error> makeError(QZRequestErrorCode code, std::string description,
                                             foundation::Value::Dictionary extra = {}) {
    extra.insert_or_assign(foundation::Error::kLocalizedDescriptionKey, foundation::Value(std::move(description)));
    return std::make_shared<foundation::Error>(kQZRequestErrorDomain, static_cast<std::int64_t>(code),
                                               std::move(extra));
}

// Missing text is written as "(null)", both in log lines and in the authorization record.
std::string orNull(const std::optional<std::string>& text) { return text ? *text : kNull; }

// Whether `url` is http(s) on a loopback host: 127.0.0.0/8, "localhost" or [::1].
bool isLoopbackURL(std::string_view url) {
    // Only http and https count, in any letter case.
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string lowerScheme(url.substr(0, scheme));
    std::transform(lowerScheme.begin(), lowerScheme.end(), lowerScheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowerScheme != "http" && lowerScheme != "https") return false;
    auto authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host;
    // A bracketed host counts only when it is exactly "::1"; an unclosed bracket is refused.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        return host == "::1";
    }
    host = authority.substr(0, authority.find(':'));
    std::string lowerHost(host);
    std::transform(lowerHost.begin(), lowerHost.end(), lowerHost.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowerHost == "localhost") return true;
    // Dotted quad whose first octet is 127.
    int octets = 0;
    std::size_t pos = 0;
    std::string first;
    while (pos <= lowerHost.size()) {
        auto dot = lowerHost.find('.', pos);
        auto part = lowerHost.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) ||
            std::stoi(part) > 255)
            return false;
        if (octets == 0) first = part;
        ++octets;
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    return octets == 4 && first == "127";
}

// A "code" that is an integer: a number, or a text of decimal digits with an optional sign.
bool isIntegerCode(const foundation::Value& code) {
    // Any number passes. A text passes only as digits after at most one sign, so "+12" and "-3"
    // pass while "-", "1.5" and " 7" fail.
    if (code.isNumber()) return true;
    const auto* text = code.asString();
    if (!text || text->empty()) return false;
    std::size_t start = (text->front() == '-' || text->front() == '+') ? 1 : 0;
    return start < text->size() && std::all_of(text->begin() + static_cast<std::ptrdiff_t>(start), text->end(),
                                               [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The media type of a Content-Type header, lower case, without parameters.
std::string mediaType(const std::string& contentType) {
    // " Application/JSON; charset=utf-8" becomes "application/json"; a type that is all blanks
    // becomes empty.
    std::string type = contentType.substr(0, contentType.find(';'));
    auto begin = type.find_first_not_of(" \t");
    auto end = type.find_last_not_of(" \t");
    type = begin == std::string::npos ? std::string() : type.substr(begin, end - begin + 1);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type;
}

bool isAcceptableContentType(const std::string& type) {
    static const char* const kAccepted[] = {"application/json", "text/json", "text/javascript", "text/html",
                                            "text/plain"};
    // The lower-cased media type from mediaType() must match one entry exactly.
    return std::any_of(std::begin(kAccepted), std::end(kAccepted), [&](const char* t) { return type == t; });
}

// The file parts of a multipart body; items that lack a value, or whose data
// has the wrong kind, or name no readable file, are skipped.
std::vector<net::MultipartPart> uploadParts(const foundation::Value::Dictionary& body) {
    std::vector<net::MultipartPart> parts;
    // An empty body still sends one empty "file" field, so the multipart request always has at
    // least one part.
    if (body.empty()) {
        parts.push_back(net::MultipartPart::field("file", ""));
        return parts;
    }
    for (const auto& [field, item] : body) {
        const auto& data = item["data"];
        const auto* fileName = item["fileName"].asString();
        const auto* mimeType = item["mimeType"].asString();
        // An item lacking data, fileName or mimeType is skipped, not treated as a failure.
        if (data.isNil() || !fileName || !mimeType) continue;
        const auto* dataType = item["dataType"].asString();
        // "localFile" items carry a path in "data" and are sent from that regular file. All other
        // items must carry bytes, which are copied into the part.
        if (dataType && *dataType == "localFile") {
            const auto* path = data.asString();
            std::error_code ec;
            if (!path || !std::filesystem::is_regular_file(*path, ec)) continue;
            parts.push_back(net::MultipartPart::filePath(field, *path, *fileName, *mimeType));
        } else {
            const auto* bytes = data.asData();
            if (!bytes) continue;
            parts.push_back(net::MultipartPart::fileBytes(field, *fileName, *mimeType,
                                                          std::string(bytes->begin(), bytes->end())));
        }
    }
    return parts;
}

// The "RYN" header value of a phone or a tablet. It depends only on the device
// kind and the cipher keys, so it is encrypted once per kind and set of keys.
std::string deviceKindHeader(bool tablet) {
    struct Cache {
        std::mutex mutex;
        std::shared_ptr<const encrypt_support::CipherKeys> keys;  // guarded by mutex
        std::string values[2];                                    // guarded by mutex; phone, tablet
    };
    static auto* cache = new Cache;  // used until the process ends
    auto keys = encrypt_support::cipherKeys();
    std::lock_guard lock(cache->mutex);
    // The cache is keyed by the identity of the cipher key object. When cipherKeys() returns a
    // different pointer, both cached values are cleared and encrypted again on demand.
    if (cache->keys != keys) {
        cache->keys = std::move(keys);
        cache->values[0].clear();
        cache->values[1].clear();
    }
    std::string& value = cache->values[tablet ? 1 : 0];
    // An empty string means not yet computed for this device kind.
    if (value.empty()) value = XrEncrypt::doEncryptStr(tablet ? "2|0|0" : "1|0|0");
    return value;
}

std::shared_ptr<foundation::Error> transportError(const net::Response& response) {
    // A TLS failure is split by whether the certificate itself was rejected. Any error kind not
    // listed is reported as a lost connection with the client's message.
    switch (response.error) {
        case net::Error::Timeout:
            return makeError(QZRequestErrorCode::TimedOut, "The request timed out.");
        case net::Error::CannotConnect:
            return makeError(QZRequestErrorCode::CannotConnectToHost, "Could not connect to the server.");
        case net::Error::Tls:
            if (response.certificateRejected)
                return makeError(QZRequestErrorCode::ServerCertificateUntrusted,
                                 "The certificate for this server is invalid: " + response.errorMessage);
            return makeError(QZRequestErrorCode::SecureConnectionFailed,
                             "A secure connection to the server cannot be made: " + response.errorMessage);
        case net::Error::Cancelled:
            return makeError(QZRequestErrorCode::Cancelled, "cancelled");
        case net::Error::NotConnected:
            return makeError(QZRequestErrorCode::NotConnectedToInternet, "The Internet connection appears to be offline.");
        default:
            return makeError(QZRequestErrorCode::NetworkConnectionLost,
                             "The network connection was lost: " + response.errorMessage);
    }
}

}  // namespace

// Two lookups, each of which can fail with a log line and null: the request list maps the name to
// a class name, then the class registry builds an instance of that class.
std::shared_ptr<QZRequest> QZRequest::requestWithName(const std::string& name) {
    auto className = QZRequestList::sharedInstance().classNameForRequest(name);
    if (!className) {
        QZLOGF("requestWithName: no request named %s", name.c_str());
        return nullptr;
    }
    auto request = QZRequestClassRegistry::shared().create(*className);
    if (!request) QZLOGF("requestWithName: class %s of %s is unknown", className->c_str(), name.c_str());
    return request;
}

void QZRequest::setBaseURLString(std::string baseURLString) {
    auto& state = classState();
    std::lock_guard lock(state.mutex);
    state.baseURLString = std::move(baseURLString);
}

void QZRequest::setReplyRouter(std::shared_ptr<QZRequestReplyRouter> router) {
    auto& state = classState();
    std::lock_guard lock(state.mutex);
    state.router = std::move(router);
}

std::shared_ptr<QZRequestReplyRouter> QZRequest::replyRouter() {
    auto& state = classState();
    std::lock_guard lock(state.mutex);
    return state.router;
}

// The echo address is checked for loopback only when a request is sent, not when it is stored.
void QZRequest::setEchoURLString(std::string url) {
    auto& state = classState();
    std::lock_guard lock(state.mutex);
    state.echoURLString = std::move(url);
}

std::string QZRequest::echoURLString() {
    auto& state = classState();
    std::lock_guard lock(state.mutex);
    return state.echoURLString;
}

// Nothing for a missing or non-integer code, such as "abc" or "1.5"; any numeric code is converted
// with intValue.
std::optional<std::int64_t> QZRequest::resultCode() const {
    const auto& code = result_["code"];
    if (code.isNil() || !isIntegerCode(code)) return std::nullopt;
    return code.intValue();
}

std::string QZRequest::baseURLString() const {
    return QZLocalPersistenceUtil::sharedInstance().baseURL().value_or(std::string());
}

// send() hands this value to the serializer, so it replaces the serializer's own default for each
// transfer.
std::chrono::milliseconds QZRequest::timeoutInterval() const { return CTimeOutRequest::kTimeoutInterval; }

// Needs the request to be owned by a shared_ptr, and otherwise gives null. The completion captures
// that owner, keeping the request alive until it answers, and is handed a prepared Cancelled
// answer for a request that ends without one.
QZRequest::SharedCompletion QZRequest::beginSending() {
    auto self = weak_from_this().lock();
    if (!self) return nullptr;
    Answer lost;
    lost.error = makeError(QZRequestErrorCode::Cancelled, "The request ended without an answer.");
    return std::make_shared<Completion>(
        std::string(className()) + " request", [self](Answer answer) { self->deliver(std::move(answer)); },
        std::move(lost));
}

// A request that is not held by a shared_ptr is logged and dropped without any callback.
void QZRequest::start() {
    auto done = beginSending();
    if (!done) {
        QZLOG("-[QZRequest start]: a request must be owned by a shared pointer; not sent");
        return;
    }
    send(std::move(done));
}

void QZRequest::send(SharedCompletion done) {
    auto self = shared_from_this();

    // Test mode and address.
    const int kind = kindOfTest();
    // Test kinds other than none and echo skip the network. Echo mode still sends, but only to the
    // loopback echo address.
    if (kind != kTestNone && kind != kTestEcho) {
        runTest(std::move(done));
        return;
    }
    std::string url;
    if (kind == kTestEcho) {
        url = echoURLString();
        // A refused echo address fails through failSoon, so the callback never runs inside
        // start().
        if (!isLoopbackURL(url)) {
            QZLOG("-[QZRequest start]: echo mode needs a loopback echo address; not sent");
            failSoon(QZRequestErrorCode::TestTargetNotLocal, "The echo address is not a local test server.",
                     std::move(done));
            return;
        }
    } else {
        // Rewrite parameters become path segments between slashes: a suffix "/user" with {"7",
        // "x"} gives "<base>/user/7/x/".
        url = baseURLString() + serviceURLSuffix();
        if (!urlRewriteParameters_.empty()) {
            url += "/";
            for (std::size_t i = 0; i < urlRewriteParameters_.size(); ++i) {
                if (i) url += "/";
                url += urlRewriteParameters_[i];
            }
            url += "/";
        }
    }

    // Log the address (before the query: parameters stay out of the log).
    QZLOGF("%s----URLString:%s", "-[QZRequest start]", url.c_str());

    // The parameters as the query.
    if (!parameters_.empty()) {
        // The whole parameter dictionary travels as one JSON text in attrValArr. When it cannot be
        // written as JSON, an empty value is still sent.
        auto json = foundation::Value(parameters_).toJson();
        if (!json) QZLOG("-[QZRequest start]: parameters are not JSON; sending an empty attrValArr");
        url += "?attrValArr=" + json.value_or(std::string());
    }
    // Encoding runs on the whole address after the query is appended, so the JSON text goes
    // through it too.
    url = net::percentEncodeQuery(url);

    // Serializer and headers.
    CTimeOutRequest serializer;
    serializer.setTimeoutInterval(timeoutInterval());
    // Push requests use Basic credentials only. All other requests carry the encrypted
    // authorization record and the device-kind header, plus the client version unless the request
    // is a photo upload.
    if (isPush_) {
        serializer.setValue(
            "Basic " + NSStringEncrypto::encodeBase64(std::string(kPushUserName) + ":" +
                                                      QZKeySettings::text(kPushPasswordKey)),
            "Authorization");
    } else {
        serializer.setValue(authorizationEnc(), "Authorization");
        const bool tablet = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
        serializer.setValue(deviceKindHeader(tablet), "RYN");
        if (!isUploadPhoto_) serializer.setValue(kClientVersion, "version");
        if (isdeviceToken_) {
            auto eraseToken = QZLocalPersistenceUtil::sharedInstance().deviceEraseToken();
            if (eraseToken && !eraseToken->empty()) serializer.setValue(*eraseToken, "connectToken");
        }
    }

    // Trust and the transfer by method.
    net::Request transfer;
    switch (requestMethod()) {
        case kMethodGet:
            // For GET the body dictionary is added as further query fields by the serializer.
            transfer = serializer.GET(url, httpBody_);
            break;
        case kMethodPost: {
            auto post = serializer.POST(url, httpBody_);
            if (!post) {
                QZLOG("-[QZRequest start]: the body cannot be sent as JSON; not sent");
                failSoon(QZRequestErrorCode::BodyNotSerializable, "The request body cannot be written as JSON.",
                         std::move(done));
                return;
            }
            transfer = std::move(*post);
            break;
        }
        case kMethodMultipart:
            // uploadParts drops unusable items, so a multipart send may carry fewer parts than the
            // body has entries.
            transfer = serializer.multipartPOST(url, uploadParts(httpBody_));
            break;
        default:
            QZLOGF("-[QZRequest start]: unknown request method %d; not sent", requestMethod());
            failSoon(QZRequestErrorCode::UnknownMethod,
                     "Unknown request method " + std::to_string(requestMethod()) + "; nothing was sent.",
                     std::move(done));
            return;
    }
    // The trust settings are read from the project info at each send.
    transfer.trust = securityPolicy();
    // The callback keeps the request and its completion alive until the client answers; complete()
    // is given an empty task.
    net::HttpClient::shared().send(std::move(transfer), [self, done = std::move(done)](net::Response response) {
        self->complete(net::Task(), response, done);
    });
}

void QZRequest::complete(const net::Task& task, const net::Response& response, SharedCompletion done) {
    // The checks run in this order and stop at the first failure: transport error, a status
    // outside success (kept in the error under "statusCode"), content type, then JSON parsing.
    if (!response.ok()) {
        failWith(task, transportError(response), std::move(done));
        return;
    }
    if (!response.isSuccessStatus()) {
        failWith(task,
                 makeError(QZRequestErrorCode::BadServerResponse,
                           "Request failed: status " + std::to_string(response.status),
                           {{"statusCode", foundation::Value(static_cast<std::int64_t>(response.status))}}),
                 std::move(done));
        return;
    }
    auto contentType = response.header("Content-Type");
    const std::string type = contentType ? mediaType(*contentType) : std::string();
    // A missing content type is accepted only with an empty body: an empty reply without
    // Content-Type passes here, while a body typed "text/xml" fails.
    if (!isAcceptableContentType(type) && !(type.empty() && response.body.empty())) {
        failWith(task,
                 makeError(QZRequestErrorCode::UnacceptableContentType,
                           "Request failed: unacceptable content-type: " + (type.empty() ? "none" : type)),
                 std::move(done));
        return;
    }
    auto reply = foundation::Value::fromJson(response.body);
    if (!reply) {
        QZLOGF("-[QZRequest complete]: reply of %zu bytes is not JSON", response.body.size());
        failWith(task, makeError(QZRequestErrorCode::CannotParseResponse, "The reply is not JSON."), std::move(done));
        return;
    }
    routeReply(task, std::move(*reply), std::move(done));
}

// The failure is posted to the main loop rather than called directly, so the caller hears of it
// only after the current call returns.
void QZRequest::failSoon(QZRequestErrorCode code, std::string description, SharedCompletion done) {
    auto error = makeError(code, std::move(description));
    dispatch::mainloop::post([self = shared_from_this(), error, done = std::move(done)] {
        self->failWith(net::Task(), error, done);
    });
}

// A reply that arrives from outside send() enters here. It gets a fresh completion, so it reaches
// the delegate once.
void QZRequest::handleSuccess(net::Task task, foundation::Value response) {
    auto done = beginSending();
    if (!done) {
        QZLOG("-[QZRequest handleSuccess:response:]: a request must be owned by a shared pointer; reply dropped");
        return;
    }
    routeReply(std::move(task), std::move(response), std::move(done));
}

void QZRequest::handleFail(net::Task task, ErrorPtr error) {
    auto done = beginSending();
    if (!done) {
        QZLOG("-[QZRequest handleFail:error:]: a request must be owned by a shared pointer; failure dropped");
        return;
    }
    failWith(std::move(task), std::move(error), std::move(done));
}

void QZRequest::routeReply(net::Task task, foundation::Value response, SharedCompletion done) {
    // Control moves to the main thread first, so router handling and the completion run there.
    if (!dispatch::isMainThread()) {
        dispatch::mainloop::post(
            [self = shared_from_this(), task, response = std::move(response), done = std::move(done)]() mutable {
                self->routeReply(task, std::move(response), std::move(done));
            });
        return;
    }
    auto keepAlive = shared_from_this();

    // A reply is a JSON object whose "code", when present, is an integer.
    const foundation::Value& codeObj = response["code"];
    const bool hasCode = response.isDictionary() && !codeObj.isNil();
    // A reply that is not an object, or whose code is not an integer, fails with UnexpectedReply.
    // An object without a code finishes normally.
    if (!response.isDictionary() || (hasCode && !isIntegerCode(codeObj))) {
        QZLOG("-[QZRequest handleSuccess:response:]: the reply is not an object with an integer code");
        failWith(task, makeError(QZRequestErrorCode::UnexpectedReply, "The reply has an unexpected form."),
                 std::move(done));
        return;
    }

    const QZAppStatus status = QZAppStatusStore::current();
    QZLOGF("请求成功--codeObj = %s, appStatus = %u", hasCode ? codeObj.stringValue().c_str() : kNull,
           static_cast<unsigned>(storedAppStatus(status)));
    if (hasCode) {
        const std::int64_t code = codeObj.intValue();
        // The router is consulted only for a session app status or for the erase-order code. When
        // offerToRouter returns true, it has already answered through done.
        if ((isSessionAppStatus(status) || code == QZResultCode::EraseOrdered) && offerToRouter(code, response, done)) return;
    }
    Answer answer;
    answer.outcome = QZRequestOutcome::Finished;
    answer.result = std::move(response);
    (*done)(std::move(answer));
}

bool QZRequest::offerToRouter(std::int64_t code, const foundation::Value& reply, const SharedCompletion& done) {
    QZReplyOffer offer;
    offer.code = code;
    offer.timeStamp = reply["timestamp"];
    // The erase reply's token is stored before the router check, so it is saved even when no
    // router handles the code.
    if (code == QZResultCode::EraseOrdered) {
        // The erase reply: its "token", when it holds one, becomes the session token.
        const auto* token = reply["token"].asString();
        if (token && !token->empty()) QZLocalPersistenceUtil::sharedInstance().setSessionToken(*token);
    }
    auto router = replyRouter();
    // Returns false when there is no router or it declines the code, which leaves routeReply to
    // finish with the reply itself.
    if (!router || !router->shouldHandle(code)) return false;
    auto self = shared_from_this();

    // Whether the router chose an outcome while it handled the reply.
    auto settled = std::make_shared<bool>(false);
    // On success the body is rebuilt with the current session token, taken from the router's
    // request when one is given, and the same completion is reused for a second send. A completion
    // that has already answered stops the resend.
    offer.success = [self, done, settled](const std::shared_ptr<QZRequest>& request) {
        *settled = true;
        if (!done->pending()) {
            QZLOG("-[QZRequest handleSuccess:response:]_block_invoke: the request has ended; not sent again");
            return;
        }
        self->setHttpBody(self->reAssembleHttpbody(request ? *request : *self));
        self->send(done);  // the caller hears about the repeated request's reply
    };
    offer.failure = [self, done, settled](const std::shared_ptr<foundation::Error>& error) {
        *settled = true;
        QZLOGF("%s, %s", "-[QZRequest handleSuccess:response:]_block_invoke",
               error ? error->description().c_str() : kNull);
        self->failWith(net::Task(), error, done);
    };
    router->handle(self, reply, std::move(offer));
    // settled is read as soon as handle() returns, so only callbacks called during handle() count.
    // Otherwise the caller gets ActedOnByRegistry with the reply, and a later success still checks
    // done->pending() before sending again.
    if (!*settled) {
        // The registry acted on the reply and keeps the caller out of it.
        Answer answer;
        answer.outcome = QZRequestOutcome::ActedOnByRegistry;
        answer.result = reply;
        (*done)(std::move(answer));
    }
    return true;
}

void QZRequest::failWith(net::Task task, ErrorPtr error, SharedCompletion done) {
    if (!dispatch::isMainThread()) {
        // As in routeReply, the work moves to the main thread first, so this path calls done only
        // there.
        dispatch::mainloop::post([self = shared_from_this(), task, error, done = std::move(done)] {
            self->failWith(task, error, done);
        });
        return;
    }
    Answer answer;
    answer.outcome = QZRequestOutcome::Failed;
    answer.error = std::move(error);
    (*done)(std::move(answer));
}

void QZRequest::deliver(Answer answer) {
    auto keepAlive = weak_from_this().lock();
    // Finished stores the result and calls the finish callback. Failed stores and logs the error
    // and calls the fail callback. A reply the registry acted on is only logged, leaving result_
    // and error_ as they were.
    switch (answer.outcome) {
        case QZRequestOutcome::Finished:
            result_ = std::move(answer.result);
            notifyDelegate();
            break;
        case QZRequestOutcome::Failed:
            error_ = std::move(answer.error);
            QZLOGF("%s----%s", "-[QZRequest handleFail:error:]", error_ ? error_->description().c_str() : kNull);
            notifyFailure();
            break;
        case QZRequestOutcome::ActedOnByRegistry: {
            const auto& code = answer.result["code"];
            QZLOGF("-[QZRequest handleSuccess:response:]: the result-code registry acted on code %s; %s has no "
                   "callback",
                   code.stringValue().c_str(), std::string(className()).c_str());
            break;
        }
    }
}

void QZRequest::notifyDelegate() {
    auto delegate = delegate_.lock();
    // Needs both a live delegate and a set callback; the callback receives the request itself, not
    // the delegate.
    if (delegate && didFinishSelector_) {
        auto callback = didFinishSelector_;  // the callback may replace it
        callback(*this);
    }
}

void QZRequest::notifyFailure() {
    auto delegate = delegate_.lock();
    if (delegate && didFailSelector_) {
        auto callback = didFailSelector_;
        callback(*this);
    }
}

std::string QZRequest::authorizationEnc() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    std::optional<std::string> userId = store.clientUserId();
    // A missing or empty user id is sent as "-1".
    if (!userId || userId->empty()) userId = "-1";
    std::optional<std::string> deviceId = QZGlobalValue::uuid();
    if (deviceId->empty()) deviceId.reset();
    std::optional<std::string> token = store.sessionToken();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         dispatch::Clock::current().wallNow().time_since_epoch())
                         .count();
    std::optional<std::string> appVersion = QZGlobalValue::appVersion();
    if (appVersion->empty()) appVersion.reset();
    std::optional<std::string> companyCode = store.loginCompanyCode();

    // In framework portal mode the token, user id, company code and device id come from the SDK
    // client's stored values, overriding those read above. The time stamp and app version stay.
    if (QZLocalPersistenceUtil::boolForKey(QZSettingsKey::PortalIsFramework)) {
        token = store.sdkClientsessionToken();
        userId = store.sdkClientUserID();
        companyCode = store.sdkClientCompanyCode();
        deviceId = store.sdkDeviceId();
    }
    // For device-token requests the stored session token is cleared after it has been read, so
    // this record still carries it but later records do not.
    if (isdeviceToken_) store.setSessionToken(std::nullopt);

    // The record layout is "42|iOS|D|T|<seconds>|2.0|C1", with "(null)" for any missing field; the
    // whole record is encrypted.
    const std::string record = orNull(userId) + "|iOS|" + orNull(deviceId) + "|" + orNull(token) + "|" +
                               std::to_string(static_cast<long long>(now)) + "|" + orNull(appVersion) + "|" +
                               orNull(companyCode);
    return XrEncrypt::doEncryptStr(record);
}

net::Trust QZRequest::securityPolicy() const { return QZProjectInfo::sharedInstance().trust(); }

foundation::Value::Dictionary QZRequest::reAssembleHttpbody(const QZRequest& request) const {
    auto body = request.httpBody();
    // The token is read when the body is rebuilt, so it picks up a token just stored from an erase
    // reply.
    body.insert_or_assign("token", foundation::Value(QZLocalPersistenceUtil::sharedInstance().sessionToken()));
    return body;
}

void QZRequest::test() {
    // Runs the test answer without the network; a request that is not held by a shared_ptr is
    // skipped without a log line.
    if (auto done = beginSending()) runTest(std::move(done));
}

void QZRequest::runTest(SharedCompletion done) {
    auto self = shared_from_this();
    // timeToDelay() is read as seconds in a double, so 0.5 becomes a delay of 500 ms. A success
    // sets status 200 and the test result, and a failure sets status 400 and the test error, both
    // through done.
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(timeToDelay()));
    switch (kindOfTest()) {
        case kTestSuccess:
            dispatch::mainloop::after(delay, [self, done] {
                self->responseStatus_ = 200;
                Answer answer;
                answer.outcome = QZRequestOutcome::Finished;
                answer.result = self->successResultForTest();
                (*done)(std::move(answer));
            });
            break;
        case kTestFailure:
            dispatch::mainloop::after(delay, [self, done] {
                self->responseStatus_ = 400;
                Answer answer;
                answer.outcome = QZRequestOutcome::Failed;
                answer.error = self->errorResultForTest();
                (*done)(std::move(answer));
            });
            break;
        default:
            QZLOGF("-[QZRequest test]: unknown test mode %d; nothing is sent", kindOfTest());
            failSoon(QZRequestErrorCode::UnknownMethod,
                     "Unknown test mode " + std::to_string(kindOfTest()) + "; nothing was sent.", std::move(done));
            break;
    }
}

void QZRequest::testSucceeded() {
    // Calls the delegate directly, without going through a completion, so the reply router and the
    // main-thread move are not involved.
    result_ = successResultForTest();
    responseStatus_ = 200;
    notifyDelegate();
}

void QZRequest::testFailed() {
    error_ = errorResultForTest();
    responseStatus_ = 400;
    notifyFailure();
}

std::string QZRequest::resultErrorMessage() const {
    // An empty stored message is replaced by a fixed default text.
    return errorMessage_.empty() ? std::string("发生未知错误") : errorMessage_;
}
