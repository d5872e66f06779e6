#pragma once

// Sign-in on behalf of a calling application. Another application on the
// device opens the portal's URL with "interfaceNum=0" and the query keys
// "comanyCode", "userName", "password" and "URLSchemes" (its own scheme). The
// service checks the four values, resolves the company code through the
// directory service ("checkTheServer"), makes sure the company's certificate
// package is present and intact, signs the user in ("login"), stores the
// session, clears the managed applications' data when another user signs in
// than the last one, moves the portal to its main or gesture screen and
// starts the device sign-in. Every outcome goes back to the caller as one
// encrypted URL opened in the caller's scheme (backToTheUserAppWithCode):
//
//   <scheme>://<Base64 of AES-128-CBC("type=LogIn&code=<code>[&key=value...]")>
//
// with the built-in AES key and IV. Answer codes: 93 erase ordered, 101
// general failure, 102-105 company code, user name, password or scheme
// missing, 110 no network or no push token, 111 certificate package not
// verified, else the server's code. A successful login sends no answer here:
// the installed-application report answers 10 later.
//
// Calls are acted on only when they come from a managed application known to
// the portal and the answer scheme is one of that application's registered
// schemes; anything else is logged and ignored (nothing signed in, nothing
// answered).
//
// The user-defaults mark "__FrameworkCallupProtal" is set when the directory
// lookup starts and removed by every answer; the reply paths answer only
// while it is present, so one sign-in gets one answer.
//
// A new entry replaces the run before it: replies and the certificate check
// of an earlier run are dropped (logged). The certificate check answers 111
// when it fails or has not finished within kCertificateWaitLimit.
//
// Main thread only: the entry, the request callbacks and the certificate
// completion all run there. Neither the password nor tokens are logged.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/Generation.h"
#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZLogInModel;
class QZModelURLCloud;
class QZCertificateDownload;

class QZLoginMethond : public QZRequestDelegate, public std::enable_shared_from_this<QZLoginMethond> {
public:
    // Values of requestStyle(): the reply now awaited.
    static constexpr std::uint64_t kStyleCheckServer = 0;
    static constexpr std::uint64_t kStyleLogin = 1;
    // How long the certificate check may take before the caller hears 111.
    static constexpr std::chrono::seconds kCertificateWaitLimit{60};
    // The message shown when the certificate package cannot be verified.
    static constexpr const char* kCertificateFailedMessage = "证书校验失败，请重新登录";

    static QZLoginMethond& sharedInstance();
    static std::shared_ptr<QZLoginMethond> sharedPointer();

    // The URL entry's call: the query's name = value pairs and the identifier
    // of the application that opened the URL. Acted on only for a trusted
    // caller (isTrustedCaller with the pairs' "URLSchemes"); then the same as
    // requestOfLoginMethondWithCompanyCode with the values of "comanyCode",
    // "userName", "password" and "URLSchemes" (each nothing when absent; a
    // value that is not text counts as absent).
    void requestOfLoginMethondWithURLPairs(const foundation::Value::Dictionary& pairs,
                                           const std::optional<std::string>& sourceApplication);

    // Whether `sourceApplication` is a managed application known to the portal
    // (QZDataManager::appBundleIdsFromApi) and, when an answer scheme is given
    // (present and not empty), whether it is one of the URL schemes that the
    // installed application registers (the workspace). A missing or empty
    // scheme is left to the field checks (answer 105, which opens nothing).
    // False with the reason in `why`.
    static bool isTrustedCaller(const std::optional<std::string>& sourceApplication,
                                const std::optional<std::string>& answerScheme, std::string* why = nullptr);

    // Starts a sign-in: the field checks (each missing or empty value shows
    // its HUD text; the last failing one decides the code 102-105), the four
    // values stored, the network check (110), then the pending code answered
    // or the directory lookup started under the progress overlay.
    void requestOfLoginMethondWithCompanyCode(const std::optional<std::string>& companyCode,
                                              const std::optional<std::string>& userName,
                                              const std::optional<std::string>& password,
                                              const std::optional<std::string>& urlSchemes);

    // Hides the progress overlay, removes the mark and opens the answer URL
    // for `code` and the pairs of `dictionary` (nothing or a dictionary) in
    // the scheme held by urlSchemes(). It does not look at the mark itself.
    // Without a scheme (no entry ran, or the entry had none) nothing is opened
    // (logged).
    void backToTheUserAppWithCode(std::int64_t code, const foundation::Value& dictionary = {});

    // The answer's query tail: "&key=value" for each pair in the dictionary's
    // order; empty for nothing or an empty dictionary. Nothing is escaped.
    static std::string getTheUrlStringWithDictionary(const foundation::Value& dictionary);
    // The answer's plain text: "type=LogIn&code=<code>" and the tail.
    static std::string answerPlainText(std::int64_t code, const foundation::Value& dictionary = {});

    // ---- steps of a run

    // Sets the mark, removes every space from the company code and sends the
    // directory lookup ("orgCode", "secret", "key").
    void requestCheckTheServer();
    // Checks the push tokens and sends the ten-key login.
    void requestOfLogin();
    // Callbacks of both requests, dispatched by requestStyle().
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    void requestCheckServerResponseDataProcess(QZRequest& request);
    void requestLogInResponseDataProcess(QZRequest& request);
    // Stores the session of a login reply (code 10).
    void requestLogInSuccess(const QZLogInModel& model);
    // Empties the home tables and clears the managed applications' data when
    // the new user is not the last one.
    void compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userName,
                                            const std::optional<std::string>& lastUserName);
    // Whether this login's user is the one of the last session: both present
    // and equal as texts (a login without a value is never the same user).
    static bool isSameUserAsLastTime(const std::optional<std::string>& now, const std::optional<std::string>& last);
    // Posts "push_to_main_vc" or "openGestureLockOverTime" for the root screen.
    void pushNextViewController();
    // This service's run of the erase sequence: QZLogout's, with the preset
    // QZEraseOptions::signInForCaller (ends after "logOut"; the report saves
    // no erase token and its outcome is only logged).
    void eraseDevice(const std::optional<std::string>& timeStamp);

    // ---- shared with the re-login service

    // The eight-key device record of the login body for `userName` ("MAC",
    // "name", "isRoot", "OSVersion", "clientVersion", "sandboxVersion", "ip",
    // "deviceType"); the jailbreak probe runs once when nothing is cached.
    // Nothing (with the missing value's name in `missing`) when the framework
    // version is unknown.
    static std::optional<foundation::Value::Dictionary> deviceRecord(const std::optional<std::string>& userName,
                                                                     std::string* missing = nullptr);
    // The ten-member body of a password login (the login screen's and the
    // sign-in for a calling application alike).
    static foundation::Value::Dictionary loginBody(const std::string& loginName, const std::string& orgCode,
                                                   const std::string& password, foundation::Value::Dictionary device,
                                                   const std::string& voipToken, const std::string& pushToken);
    // Stores the values of a login reply in the settings store and sets up the
    // current user's tables (the common part of both services' session store):
    // fileServerAddr, deviceId, clientUserName, userRealName, securityId and
    // sessionToken when present, then the per-user table names and tables.
    static void storeReplySession(const QZLogInModel& model);
    // The JSON text of a body or reply with passwords, tokens and the
    // directory service's "secret" and "key" replaced by their length, for the log.
    static std::string redactedForLog(const foundation::Value& value);

    // ---- state

    const std::optional<std::string>& companyCode() const { return m_companyCode; }
    const std::optional<std::string>& userName() const { return m_userName; }
    const std::optional<std::string>& urlSchemes() const { return m_urlSchemes; }
    void setUrlSchemes(std::optional<std::string> scheme) { m_urlSchemes = std::move(scheme); }
    std::uint64_t requestStyle() const { return requestStyle_; }
    void setRequestStyle(std::uint64_t style) { requestStyle_ = style; }

private:
    // Whether the mark is present (an answer is still owed in this run).
    static bool markPresent();
    void answerIfMarked(std::int64_t code);
    void startCertificateCheck(const std::shared_ptr<QZModelURLCloud>& lookup);
    void certificateChecked(dispatch::Generation::Token check, bool verified);
    void startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style);

    std::optional<std::string> m_companyCode;
    std::optional<std::string> m_userName;
    std::optional<std::string> m_password;
    std::optional<std::string> m_urlSchemes;
    std::uint64_t requestStyle_ = kStyleCheckServer;
    // The run that replies must belong to.
    dispatch::Generation runs_;
    // The certificate check still awaited (none current: none); a new run
    // ends it.
    dispatch::Generation certificateChecks_;
    std::shared_ptr<QZCertificateDownload> certificateDownload_;
};
