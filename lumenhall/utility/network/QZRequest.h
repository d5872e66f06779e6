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
// start). Exactly one callback follows, on the main thread, except where
// noted (unknown method, test mode without a result, a reply the registry
// took). The callbacks run only while the delegate is alive, and only the
// one that is set. The request keeps itself alive until its transfer
// completes, so the caller need not hold it.
//
// Success callback: result() is the reply, always a dictionary. A reply
// without "code" reaches the success callback too, but resultCode() is then
// nullopt: it is never a success, and callers must treat it as a failure.
// Failure callback: error() says why: transport errors, time-outs, TLS
// refusals, HTTP statuses outside 200-299, unacceptable content types, and
// replies that are not JSON or not a JSON object. Bad replies never crash.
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
    BadServerResponse = -1011,      // HTTP status outside 200-299 (user info "statusCode")
    UnacceptableContentType = -1016,
    CannotParseResponse = -1017,  // the reply is not JSON (an empty reply included)
    SecureConnectionFailed = -1200,
    UnexpectedReply = -2001,      // JSON, but not an object, or a "code" that is not an integer
    BodyNotSerializable = -2002,  // the JSON body holds bytes or dates
    TestTargetNotLocal = -2003,   // echo mode without a loopback echo address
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

    // Sends the request, or runs the test mode. The request must be owned by
    // a std::shared_ptr (requestWithName and std::make_shared do that);
    // otherwise nothing happens. Starting again sends again.
    virtual void start();

    // Completion entries (also for requests that send their own uploads).
    // Both run on the main thread; called elsewhere, they post themselves there.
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

    // Test modes.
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
    // The transfer's timeout (CTimeOutRequest's 35 seconds).
    virtual std::chrono::milliseconds timeoutInterval() const;
    // Reads a finished transfer: transport failures, HTTP statuses outside
    // 200-299, unacceptable content types and bodies that are not JSON go to
    // handleFail, a JSON reply to handleSuccess.
    void complete(const net::Task& task, const net::Response& response);

private:
    void failSoon(QZRequestErrorCode code, std::string description);
    bool offerToRouter(std::int64_t code, const foundation::Value& reply);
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
