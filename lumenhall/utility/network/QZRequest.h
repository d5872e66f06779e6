#pragma once

// QZRequest: one call to a server. Callers ask for a request by name (the
// request list "RequestList" names an endpoint class for each), fill in a
// body, a delegate and two callbacks, and start it:
//
//   auto request = QZRequest::requestWithName("AppCenterAppList");
//   if (!request) return;                                  // unknown name
//   request->setHttpBody({{"pageNo", 1}, {"pageSize", 20}});
//   request->setDelegate(shared_from_this(), &MyScreen::listLoaded, &MyScreen::listFailed);
//   request->start();
//   ...
//   void MyScreen::listLoaded(QZRequest& r) { auto code = r.resultCode(); const auto& reply = r.result(); }
//   void MyScreen::listFailed(QZRequest& r) { log(r.error()->description()); }
//
// The request builds the address from its endpoint's base address and path,
// adds the signed headers, checks the server's certificate (system trust
// store, or the pinned certificates when pinning is switched on), sends a
// GET, a JSON POST or a multipart POST with a 35-second timeout, and hands
// the parsed JSON reply to the result-code registry (QZRequestReplyRouter)
// or to its delegate.
//
// Threads: create, configure and start on any thread (configure before
// start). The request keeps itself alive until it has answered, so the
// caller need not hold it.
//
// One answer per start, on the main thread: every sending ends in exactly one
// answer (a dispatch::OnceCompletion underneath): the success callback, the
// failure callback, or, for a reply the result-code registry acted on, no
// callback at all. Every path answers: success, each failure below, an unknown
// request method or test mode (failure, UnknownMethod), a transfer that was
// cancelled or timed out (failure), a reply the registry took but acted on in
// no way (failure with the registry's result-code object), and an answer that
// got lost on the way (failure, Cancelled, and a "lost completion" log line).
// The registry's re-send keeps the same answer: the caller hears once, about
// the reply to the repeated request.
//
// Where no callback runs, on purpose:
//   - a reply the result-code registry acted on (a session-ending code while
//     signed in, an erase order): the registry closes the screens, tells the
//     user and sends them to the login screen, so the caller is not told as
//     well; the request ends there and logs one line;
//   - the delegate is gone, or the callback is not set: the answer is given
//     and dropped (nobody is left to hear it);
//   - a request that no std::shared_ptr owns cannot keep itself alive to
//     answer: start() logs and does nothing.
//
// Success callback: result() is the reply, always a dictionary. A reply
// without "code" reaches the success callback too, but resultCode() is then
// nullopt: it is never a success, and callers must treat it as a failure.
// Failure callback: error() says why: transport errors, time-outs,
// cancellation, TLS refusals (-1202 when the server's certificate fails
// verification, -1200 for other handshake failures; an unverified
// certificate is never accepted), HTTP statuses outside 200-299, unacceptable
// content types, and replies that are not JSON or not a JSON object. Bad
// replies never crash.
//
// Secrets (the Authorization record, tokens, bodies) are never logged.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/OnceCompletion.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Request.h"
#include "utility/network/QZRequestReplyRouter.h"

// A delegate of requests. It declares no methods: the two callbacks are set
// on each request.
class QZRequestDelegate {
public:
    virtual ~QZRequestDelegate() = default;
};

// The domain of the errors that a request reports.
inline constexpr const char* kQZRequestErrorDomain = "QZRequestErrorDomain";

enum class QZRequestErrorCode : std::int64_t {
    Cancelled = -999,
    TimedOut = -1001,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,  // dropped mid-reply, truncated body, other transport failures
    NotConnectedToInternet = -1009, // the device has no network: nothing was sent
    BadServerResponse = -1011,      // HTTP status outside 200-299 (user info "statusCode")
    UnacceptableContentType = -1016,
    CannotParseResponse = -1017,  // the reply is not JSON (an empty reply included)
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,  // the server's certificate failed verification
    UnexpectedReply = -2001,      // JSON, but not an object, or a "code" that is not an integer
    BodyNotSerializable = -2002,  // the JSON body holds bytes or dates
    TestTargetNotLocal = -2003,   // echo mode without a loopback echo address
    UnknownMethod = -2004,        // an unknown request method or test mode: nothing is sent
};

// How one sending of a request ended.
enum class QZRequestOutcome {
    Finished,         // the success callback runs
    Failed,           // the failure callback runs
    ActedOnByRegistry,  // the result-code registry acted on the reply: no callback
};

class QZRequest : public std::enable_shared_from_this<QZRequest> {
public:
    using Callback = std::function<void(QZRequest& request)>;
    using ErrorPtr = std::shared_ptr<foundation::Error>;

    // Request methods (requestMethod) and test modes (kindOfTest).
    static constexpr int kMethodGet = 0;
    static constexpr int kMethodPost = 1;
    static constexpr int kMethodMultipart = 2;
    static constexpr int kTestNone = 0;
    static constexpr int kTestFailure = 1;
    static constexpr int kTestSuccess = 2;
    static constexpr int kTestEcho = 3;

    QZRequest() = default;
    virtual ~QZRequest() = default;
    QZRequest(const QZRequest&) = delete;
    QZRequest& operator=(const QZRequest&) = delete;

    // A new request of the endpoint class that the request list names for
    // `name`; null when the list cannot be read or lacks the name or the
    // class is unknown. The list is read once per process. Any thread.
    static std::shared_ptr<QZRequest> requestWithName(const std::string& name);

    // A class-wide base address that no request consults.
    static void setBaseURLString(std::string baseURLString);

    // The result-code registry that replies are offered to (see
    // QZRequestReplyRouter.h). Default: none. Any thread.
    static void setReplyRouter(std::shared_ptr<QZRequestReplyRouter> router);
    static std::shared_ptr<QZRequestReplyRouter> replyRouter();

    // The echo address of test mode 3. Only a loopback address (127.0.0.0/8,
    // "localhost", [::1]) is ever sent to; with any other, or none (the
    // default), an echo-mode request fails without sending.
    static void setEchoURLString(std::string url);
    static std::string echoURLString();

    // Delegate and callbacks. The delegate is held weakly; a callback runs
    // only while it is alive.
    void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<void> delegate() const { return delegate_.lock(); }
    void setDidFinishSelector(Callback callback) { didFinishSelector_ = std::move(callback); }
    const Callback& didFinishSelector() const { return didFinishSelector_; }
    void setDidFailSelector(Callback callback) { didFailSelector_ = std::move(callback); }
    const Callback& didFailSelector() const { return didFailSelector_; }
    // The delegate and two of its member functions (either may be null),
    // called through a weak pointer.
    template <class T>
    void setDelegate(const std::shared_ptr<T>& delegate, void (T::*didFinish)(QZRequest&),
                     void (T::*didFail)(QZRequest&));

    const foundation::Value& result() const { return result_; }
    void setResult(foundation::Value result) { result_ = std::move(result); }
    const ErrorPtr& error() const { return error_; }
    void setError(ErrorPtr error) { error_ = std::move(error); }
    // The integer "code" of result(); nullopt when the reply has none.
    std::optional<std::int64_t> resultCode() const;

    // Query parameters, sent as one JSON value after "?attrValArr=".
    const foundation::Value::Dictionary& parameters() const { return parameters_; }
    void setParameters(foundation::Value::Dictionary parameters) { parameters_ = std::move(parameters); }
    // The body: JSON fields (POST), query fields (GET) or upload items
    // (multipart: under each form field name a dictionary with "data" (bytes,
    // or a file path when "dataType" is "localFile"), "fileName", "mimeType").
    const foundation::Value::Dictionary& httpBody() const { return httpBody_; }
    void setHttpBody(foundation::Value::Dictionary body) { httpBody_ = std::move(body); }

    std::int32_t responseStatus() const { return responseStatus_; }
    void setResponseStatus(std::int32_t status) { responseStatus_ = status; }
    const std::string& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::string message) { errorMessage_ = std::move(message); }
    const std::vector<std::string>& urlRewriteParameters() const { return urlRewriteParameters_; }
    void setUrlRewriteParameters(std::vector<std::string> segments) { urlRewriteParameters_ = std::move(segments); }
    const std::string& csfTokenCookie() const { return csfTokenCookie_; }
    void setCsfTokenCookie(std::string cookie) { csfTokenCookie_ = std::move(cookie); }

    // Send HTTP Basic credentials instead of the session headers.
    bool isPush() const { return isPush_; }
    void setIsPush(bool value) { isPush_ = value; }
    // Erase report: clears the stored session token while signing and adds "connectToken".
    bool isdeviceToken() const { return isdeviceToken_; }
    void setIsdeviceToken(bool value) { isdeviceToken_ = value; }
    // Omit the "version" header.
    bool isUploadPhoto() const { return isUploadPhoto_; }
    void setIsUploadPhoto(bool value) { isUploadPhoto_ = value; }
    bool isLogIn() const { return isLogIn_; }
    void setIsLogIn(bool value) { isLogIn_ = value; }
    bool isForgetPwd() const { return isForgetPwd_; }
    void setIsForgetPwd(bool value) { isForgetPwd_ = value; }

    // What an endpoint class answers.
    virtual int kindOfTest() const { return kTestNone; }
    virtual int requestMethod() const { return kMethodGet; }
    virtual std::string serviceURLSuffix() const { return "/"; }
    // Base: the settings store's baseURL.
    virtual std::string baseURLString() const;
    virtual foundation::Value successResultForTest() const { return {}; }
    virtual ErrorPtr errorResultForTest() const { return nullptr; }
    virtual double timeToDelay() const { return 2.0; }
    virtual std::optional<std::string> sessionId() const { return std::nullopt; }
    virtual bool requireSessionId() const { return true; }
    virtual bool requireUserId() const { return true; }
    // The class's registered name.
    virtual std::string_view className() const { return "QZRequest"; }

    // Sends the request, or runs the test mode, and answers once (see the
    // top of this file). The request must be owned by a std::shared_ptr
    // (requestWithName and std::make_shared do that); otherwise nothing
    // happens. Starting again sends again, with an answer of its own.
    void start();

    // Completion entries (also for requests that send their own uploads):
    // each routes one reply, or one failure, to an answer of its own. Both
    // run on the main thread; called elsewhere, they post themselves there.
    void handleSuccess(net::Task task, foundation::Value response);
    void handleFail(net::Task task, ErrorPtr error);

    // The encrypted Authorization value. With isdeviceToken set it clears
    // the stored session token (after reading it into the record).
    std::string authorizationEnc();
    // How the server's certificate is checked: pinned to the project's
    // certificates when pinning is on, else the system trust store.
    net::Trust securityPolicy() const;
    // A copy of `request`'s body with "token" set to the stored session token.
    foundation::Value::Dictionary reAssembleHttpbody(const QZRequest& request) const;

    // Test modes. test() runs the mode with an answer of its own;
    // testSucceeded() and testFailed() run the callbacks at once.
    void test();
    void testSucceeded();
    void testFailed();

    std::int32_t resultStatus() const { return responseStatus_; }
    bool requestSucceeded() const { return responseStatus_ == 200; }
    // errorMessage(), or "发生未知错误" when it is empty.
    std::string resultErrorMessage() const;
    // Runs the success callback (delegate alive and callback set).
    void notifyDelegate();

protected:
    // What one sending answers with.
    struct Answer {
        QZRequestOutcome outcome = QZRequestOutcome::Failed;
        foundation::Value result;  // Finished: the reply
        ErrorPtr error;            // Failed: why
    };
    // The once-only answer of one sending; shared by the continuations that
    // may give it (transfer, registry). Dropped unanswered, it answers
    // Failed (Cancelled) and logs a "lost completion" line.
    using Completion = dispatch::OnceCompletion<Answer>;
    using SharedCompletion = std::shared_ptr<Completion>;

    // A new answer for one sending; it holds the request until it answers.
    // Null when no std::shared_ptr owns the request.
    SharedCompletion beginSending();
    // Sends once and answers through `done` (also the registry's re-send).
    // Endpoints that build their own transfer override it and pass the
    // reply to complete().
    virtual void send(SharedCompletion done);
    // The transfer's timeout (CTimeOutRequest's 35 seconds).
    virtual std::chrono::milliseconds timeoutInterval() const;
    // Reads a finished transfer: transport failures, HTTP statuses outside
    // 200-299, unacceptable content types and bodies that are not JSON fail,
    // a JSON reply is routed (registry or success). Answers through `done`.
    void complete(const net::Task& task, const net::Response& response, SharedCompletion done);

private:
    void routeReply(net::Task task, foundation::Value response, SharedCompletion done);
    void failWith(net::Task task, ErrorPtr error, SharedCompletion done);
    void failSoon(QZRequestErrorCode code, std::string description, SharedCompletion done);
    void runTest(SharedCompletion done);
    bool offerToRouter(std::int64_t code, const foundation::Value& reply, const SharedCompletion& done);
    // Runs what an answer says: the callbacks, or the registry's log line.
    void deliver(Answer answer);
    void notifyFailure();

    std::weak_ptr<void> delegate_;
    foundation::Value result_;
    ErrorPtr error_;
    foundation::Value::Dictionary parameters_;
    foundation::Value::Dictionary httpBody_;
    std::int32_t responseStatus_ = 0;
    std::string errorMessage_;
    Callback didFinishSelector_;
    Callback didFailSelector_;
    std::vector<std::string> urlRewriteParameters_;
    std::string csfTokenCookie_;
    bool isPush_ = false;
    bool isdeviceToken_ = false;
    bool isUploadPhoto_ = false;
    bool isLogIn_ = false;
    bool isForgetPwd_ = false;
};

template <class T>
void QZRequest::setDelegate(const std::shared_ptr<T>& delegate, void (T::*didFinish)(QZRequest&),
                            void (T::*didFail)(QZRequest&)) {
    std::weak_ptr<T> weak = delegate;
    setDelegate(std::weak_ptr<void>(delegate));
    auto bind = [weak](void (T::*method)(QZRequest&)) -> Callback {
        if (!method) return nullptr;
        return [weak, method](QZRequest& request) {
            if (auto receiver = weak.lock()) ((*receiver).*method)(request);
        };
    };
    setDidFinishSelector(bind(didFinish));
    setDidFailSelector(bind(didFail));
}
