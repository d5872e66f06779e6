/*
 * Carries out a sign-in requested by another application on the device and sends the outcome back
 * to it as an encrypted URL in that application's scheme. The entry checks the caller and the four
 * input values, then chains asynchronous steps: the directory lookup, the certificate package
 * check with its time limit, and the login request, each step starting the next from its callback.
 * Two generation counters, runs_ and certificateChecks_, tie each reply and certificate result to
 * the run that started it, so a newer entry drops older results. A user-defaults mark set at the
 * lookup and removed by every answer lets the reply paths answer only while no answer has been
 * sent yet.
 */
#include "utility/LoginMethond/QZLoginMethond.h"

#include <algorithm>
#include <functional>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "common/QZResultCode.h"
#include "common/QZUserNotice.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appSignIn/QZAppSignIn.h"
#include "utility/certificateDownload/QZCertificateDownload.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/jailBreak/CheckoutJailBreak.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZEraseTimeStamp.h"
#include "utility/logOut/QZLogout.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;
using veskit::QZSandboxSDK;

namespace {

// Absent means either no value or an empty text; both count as missing for the field checks and
// the scheme test.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// Shows the localized text for `key` as a HUD message; the key itself is never shown.
void hudError(const std::string& key) { QZUserNotice::shared().showMessage(QZLocalizedString(key)); }

void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

// Removes only the space character, so tabs and other whitespace stay: " AB 12 " becomes "AB12".
std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The reply's "code" as an answer code: its integer value, 101 for a missing
// or empty one.
std::int64_t answerCodeOf(const std::optional<std::string>& code) {
    // Gives 101, the general failure answer, so a reply without a code is still answered; a
    // present code goes through Value's integer conversion, so "93" yields 93.
    if (!present(code)) return 101;
    return Value(*code).intValue();
}

// Wipes the engine data of each application, then puts each under no-trace.
void clearAndHide(const std::vector<std::string>& packages) {
    // Every package is cleared before any is put under no-trace, so the two loops run in that
    // order over the same list, empty names included.
    for (const auto& pkg : packages) {
        QZLOGF("pkg_name clearqzedata----%s----", pkg.c_str());
        QZSandboxSDK::clearQZEData(pkg);
    }
    for (const auto& pkg : packages) {
        QZLOGF("pkg_name setnotrace----%s----", pkg.c_str());
        (void)QZSandboxSDK::setNoTraceControlEnable(true, pkg);
    }
}

}  // namespace

// Returns the object owned by the pointer from sharedPointer, so the reference and the pointer
// reach the same instance.
QZLoginMethond& QZLoginMethond::sharedInstance() { return *sharedPointer(); }

std::shared_ptr<QZLoginMethond> QZLoginMethond::sharedPointer() {
    return foundation::SharedInstances::getShared<QZLoginMethond>();
}

// ---- entry

bool QZLoginMethond::isTrustedCaller(const std::optional<std::string>& sourceApplication,
                                     const std::optional<std::string>& answerScheme, std::string* why) {
    // Records the reason only when the caller asked for one, and always yields false so each
    // refusal is a single return.
    auto refuse = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // A caller that cannot be identified is refused before the managed list is even read.
    if (!present(sourceApplication)) return refuse("the calling application is unknown");
    // The managed list comes from the portal's data manager; an application absent from it is
    // refused whatever scheme it names.
    const auto managed = QZDataManager::shareInstance().appBundleIdsFromApi();
    if (std::find(managed.begin(), managed.end(), *sourceApplication) == managed.end())
        return refuse(*sourceApplication + " is not a managed application");
    // No scheme, or an empty one, passes here on purpose: the field checks later answer 105, and
    // with no scheme that answer opens nothing.
    if (!present(answerScheme)) return true;
    // The scheme must be among those the installed application registers, so an answer cannot be
    // routed to another application's scheme; an application unknown to the workspace is refused.
    const auto proxy = sys::Workspace::defaultWorkspace().applicationProxyForIdentifier(*sourceApplication);
    if (!proxy || std::find(proxy->urlSchemes.begin(), proxy->urlSchemes.end(), *answerScheme) ==
                      proxy->urlSchemes.end())
        return refuse("the answer scheme is not one that " + *sourceApplication + " registers");
    return true;
}

void QZLoginMethond::requestOfLoginMethondWithURLPairs(const Value::Dictionary& pairs,
                                                       const std::optional<std::string>& sourceApplication) {
    // Looks up one query value; a missing key or a non-text value both become nothing, so the
    // field checks treat them as absent.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = pairs.find(key);
        if (it == pairs.end() || !it->second.isString()) return std::nullopt;
        return it->second.stringValue();
    };
    const auto scheme = text("URLSchemes");
    std::string why;
    // An untrusted call returns without storing anything, without the overlay and without any
    // answer, so the caller hears nothing.
    if (!isTrustedCaller(sourceApplication, scheme, &why)) {
        QZLOGF("sign-in for a calling application ignored: %s", why.c_str());
        return;
    }
    // The key "comanyCode" is read exactly as spelled; a caller sending another spelling is
    // treated as having no company code (answer 102).
    requestOfLoginMethondWithCompanyCode(text("comanyCode"), text("userName"), text("password"), scheme);
}

void QZLoginMethond::requestOfLoginMethondWithCompanyCode(const std::optional<std::string>& companyCode,
                                                          const std::optional<std::string>& userName,
                                                          const std::optional<std::string>& password,
                                                          const std::optional<std::string>& urlSchemes) {
    // A new run: whatever an earlier one still awaits is dropped.
    runs_.next();
    // Any certificate check or time limit still pending from an earlier run now fails its
    // isCurrent test and is dropped.
    certificateChecks_.invalidate();

    // Holds the code of the last failing field; it is answered only after the network check.
    std::optional<std::int64_t> pending;
    const struct {
        const std::optional<std::string>& value;
        const char* message;
        std::int64_t code;
    } checks[] = {{companyCode, "QZLoginMethond_companyCode_nil", 102},
                  {userName, "QZLoginMethond_username_nil", 103},
                  {password, "QZLoginMethond_password_nil", 104},
                  {urlSchemes, "QZLoginMethond_schemes_nil", 105}};
    // Every missing field shows its own HUD text, but later failures overwrite the code: with the
    // company code and password missing, both messages appear and the answer is 104.
    for (const auto& check : checks) {
        if (present(check.value)) continue;
        hudError(check.message);
        pending = check.code;
    }

    // The values are stored even when a check failed, so the answer for a missing field still
    // reaches the scheme given here.
    m_companyCode = companyCode;
    m_userName = userName;
    m_password = password;
    m_urlSchemes = urlSchemes;

    // The status bar's network type reads "none" on this platform, so the
    // HTTP client's reachability decides; an unknown state counts as reachable.
    if (QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus() == 0) {
        // No network outranks missing fields: with no network and no user name the caller hears
        // 110, not 103.
        hudError("QZRequest_no_net");
        backToTheUserAppWithCode(110);
        return;
    }
    // A missing scheme leaves `pending` at 105, but backToTheUserAppWithCode then has no scheme
    // and only logs.
    if (pending) {
        backToTheUserAppWithCode(*pending);
        return;
    }
    // The overlay goes up first, so a lookup that cannot start takes it down again.
    QZUserNotice::shared().showBusy();
    // From here every later outcome is answered through the reply paths rather than directly.
    requestCheckTheServer();
}

// ---- directory lookup

void QZLoginMethond::requestCheckTheServer() {
    // Setting the mark before the lookup is what lets answerIfMarked answer later outcomes of this
    // run; each answer removes it.
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    (void)defaults.setObject(Value(true), QZSettingsKey::FrameworkCallupProtal);
    (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one

    // Set before the request exists so that startRequest's style and this value agree for the
    // reply's check.
    requestStyle_ = kStyleCheckServer;
    // The space-free code replaces the stored one, so the login body later carries the same text
    // as the lookup.
    m_companyCode = withoutSpaces(m_companyCode.value_or(""));

    auto request = QZRequest::requestWithName("checkTheServer");
    // The overlay shown by the entry is taken down and the caller hears 101 directly, not through
    // the mark.
    if (!request) {
        QZUserNotice::shared().hideBusy(true);
        hudError("QZLoginViewController_companyCode_no_exit");
        backToTheUserAppWithCode(101);
        return;
    }
    request->setHttpBody({{"orgCode", Value(*m_companyCode)},
                          {"secret", Value(QZKeySettings::text(QZEndpointKeys::directorySecret))},
                          {"key", Value(QZKeySettings::text(QZEndpointKeys::directoryKey))}});
    // The cloud flag is switched on before the request starts, so the lookup is sent while the
    // flag is set.
    QZProjectInfo::sharedInstance().setIsURLCloud(true);
    // The reply arrives through startRequest's callbacks, which route it to requestSucceedMethond
    // or requestFail.
    startRequest(request, kStyleCheckServer);
}

void QZLoginMethond::startRequest(const std::shared_ptr<QZRequest>& request, std::uint64_t style) {
    // The callbacks hold only a weak reference, so a pending request never keeps the service
    // alive; a reply after it is gone does nothing.
    std::weak_ptr<QZLoginMethond> weak = weak_from_this();
    // A step called without an entry opens a run of its own.
    const auto run = runs_.current() != 0 ? runs_.current() : runs_.next();
    // Each reply belongs to the run and the step that sent its request.
    auto belongs = [weak, run, style](QZRequest& r) -> std::shared_ptr<QZLoginMethond> {
        // A reply is dropped when its run has been replaced or when the awaited step changed: a
        // lookup reply arriving after the run moved to the login style is not handled as a login
        // reply.
        auto self = weak.lock();
        if (!self) return nullptr;
        if (!self->runs_.isCurrent(run) || self->requestStyle_ != style) {
            QZLOGF("sign-in: a reply of an earlier run (%s) is dropped",
                   std::string(r.className()).c_str());
            return nullptr;
        }
        return self;
    };
    // The delegate is also held weakly, through the same reference converted to a weak pointer to
    // void.
    request->setDelegate(std::weak_ptr<void>(weak));
    request->setDidFinishSelector([belongs](QZRequest& r) {
        if (auto self = belongs(r)) self->requestSucceedMethond(r);
    });
    request->setDidFailSelector([belongs](QZRequest& r) {
        if (auto self = belongs(r)) self->requestFail(r);
    });
    // Started only after both callbacks are set, so an immediate reply still finds them.
    request->start();
}

// The overlay comes down before dispatching; the login path shows it again only when it sends
// another request.
void QZLoginMethond::requestSucceedMethond(QZRequest& request) {
    QZUserNotice::shared().hideBusy(true);
    switch (requestStyle_) {
        case kStyleLogin:
            requestLogInResponseDataProcess(request);
            break;
        case kStyleCheckServer:
            requestCheckServerResponseDataProcess(request);
            break;
        // Only a style set from outside through setRequestStyle reaches here; it is treated as a
        // general failure.
        default:
            QZLOG("SDK error");
            hudError("QZRequest_server_connect_error");
            answerIfMarked(101);
            break;
    }
}

void QZLoginMethond::requestFail(QZRequest& request) {
    QZUserNotice::shared().hideBusy(true);
    // A failure under any other style is ignored after the overlay is hidden: nothing is shown and
    // nothing answered.
    if (requestStyle_ != kStyleCheckServer && requestStyle_ != kStyleLogin) return;
    // Only the error's description is logged, never the request body, so no password reaches the
    // log here.
    QZLOGF("sign-in: request failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
    hudError("QZRequest_server_connect_error");
    // answerIfMarked means a failure after the caller was already answered only hides the overlay.
    answerIfMarked(101);
}

void QZLoginMethond::requestCheckServerResponseDataProcess(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelURLCloud>(request.result(), &error);
    // The reply must parse and carry result code 10 to go on; an unreadable reply answers 101, a
    // readable refusal answers the server's own code.
    if (!model || request.resultCode() != 10) {
        if (!model) QZLOGF("checkTheServer: unreadable reply: %s", error.c_str());
        hudError("QZLoginViewController_companyCode_no_exit");
        answerIfMarked(model ? answerCodeOf(model->code) : 101);
        return;
    }
    // The server address is kept in the same setting the login screen's address field uses.
    if (present(model->serverUrl)) {
        auto defaults = foundation::UserDefaults::standardUserDefaults();
        (void)defaults.setObject(Value(*model->serverUrl), QZSettingsKey::IPTextField);
        (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one
    }
    // The organisation code returned by the directory is stored as the login company code,
    // replacing nothing when absent.
    if (present(model->orgCode)) QZLocalPersistenceUtil::sharedInstance().setLoginCompanyCode(*model->orgCode);
    startCertificateCheck(model);
}

// ---- certificate package

void QZLoginMethond::startCertificateCheck(const std::shared_ptr<QZModelURLCloud>& lookup) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A new downloader per check, held by the service so it stays owned while its completion is
    // pending.
    certificateDownload_ = std::make_shared<QZCertificateDownload>();
    const auto certFolder = QZDatabaseOperation::getDocumentDirectory() / "cert";
    // A package marked correct is trusted only if its cacertNet.cer hash equals the one the lookup
    // reports; then the download is skipped and the login sent directly.
    if (store.isCertCorrect()) {
        const auto md5 = QZCertificateDownload::md5WithFilePath(certFolder / "cacertNet.cer");
        if (md5 && lookup->cacertNetCer && *md5 == *lookup->cacertNetCer) {
            requestOfLogin();
            return;
        }
        // A mismatching or unreadable package is deleted as a whole and the mark cleared, so the
        // download starts from an empty folder.
        std::error_code ec;
        std::filesystem::remove_all(certFolder, ec);
        if (ec) QZLOGF("remove file failed %s", ec.message().c_str());
        store.setIsCertCorrect(false);
    }

    // A fresh token per check: whichever of the download result and the time limit comes second
    // finds the token no longer current.
    const auto check = certificateChecks_.next();
    std::weak_ptr<QZLoginMethond> weak = weak_from_this();
    // The downloader's verdict goes through certificateChecked, which drops it if this run was
    // replaced.
    certificateDownload_->downloadResourceFile(lookup, [weak, check](bool verified) {
        if (auto self = weak.lock()) self->certificateChecked(check, verified);
    });
    // The check never keeps the caller waiting for ever.
    dispatch::mainloop::after(kCertificateWaitLimit, [weak, check] {
        // The time limit fires only when the check is still current, so a finished check or a
        // newer run silences it.
        auto self = weak.lock();
        if (!self || !self->certificateChecks_.isCurrent(check)) return;
        QZLOG("sign-in: the certificate package check did not finish in time");
        self->certificateChecked(check, false);
    });
}

void QZLoginMethond::certificateChecked(dispatch::Generation::Token check, bool verified) {
    // A verdict of a replaced check, or one arriving after the time limit already failed it, is
    // dropped.
    if (!certificateChecks_.isCurrent(check)) {
        QZLOG("sign-in: a certificate check of an earlier run is dropped");
        return;
    }
    // Invalidated before acting so the other path (download or time limit) cannot act a second
    // time.
    certificateChecks_.invalidate();
    if (verified) {
        requestOfLogin();
        return;
    }
    // A failed or timed-out check ends the run: the fixed message is shown and the caller hears
    // 111 while the mark is present.
    QZUserNotice::shared().hideBusy(true);
    QZUserNotice::shared().showMessage(kCertificateFailedMessage);
    answerIfMarked(111);
}

// ---- login

Value::Dictionary QZLoginMethond::loginBody(const std::string& loginName, const std::string& orgCode,
                                            const std::string& password, Value::Dictionary device,
                                            const std::string& voipToken, const std::string& pushToken) {
    // `topic` carries the VoIP token and `topic2` the push token; the platform, terminal type and
    // vendor are fixed texts.
    return {
        {"loginName", Value(loginName)},
        {"orgCode", Value(orgCode)},
        {"securityID", Value(QZGlobalValue::uuid())},
        {"loginPass", Value(password)},
        {"device", Value(std::move(device))},
        {"platform", Value("iOS")},
        {"terminalType", Value("1")},
        {"topic", Value(voipToken)},
        {"vendor", Value("APPLE")},
        {"topic2", Value(pushToken)},
    };
}

std::optional<Value::Dictionary> QZLoginMethond::deviceRecord(const std::optional<std::string>& userName,
                                                              std::string* missing) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The jailbreak probe runs only when nothing, or an empty text, is cached; later calls reuse
    // "YES" or "NO".
    const auto jail = store.isJailBreak();
    if (!jail || jail->empty()) store.setIsJailBreak(std::string(CheckoutJailBreak::jailbroken() ? "YES" : "NO"));
    // Only the exact cached text "YES" gives isRoot 1; any other cached value gives 0.
    const bool isRoot = store.isJailBreak() == std::optional<std::string>("YES");

    std::string deviceType = SSHardwareInfo::systemDeviceTypeFormatted(true);
    if (deviceType.empty()) deviceType = "iPhoneDevice";
    // The user name, "_" and the model (with its default); "iPhone_" without a user name.
    const std::string name = userName ? *userName + "_" + deviceType : std::string("iPhone_");
    std::string osVersion = ui::Device::current().systemVersion();
    if (osVersion.empty()) osVersion = "iOS_";
    const auto sandboxVersion = QZSandboxSDK::sdkVersion();
    // Without the framework version no record is built; the name "sandboxVersion" goes to
    // `missing` for the caller's log.
    if (!sandboxVersion) {
        if (missing) *missing = "sandboxVersion";
        return std::nullopt;
    }
    return Value::Dictionary{
        {"MAC", Value(QZGlobalValue::uuid())},
        {"name", Value(name)},
        {"isRoot", Value(isRoot ? 1 : 0)},
        {"OSVersion", Value(osVersion)},
        {"clientVersion", Value(QZGlobalValue::appVersion())},
        {"sandboxVersion", Value(*sandboxVersion)},
        {"ip", Value(QZDatabaseOperation::sharedInstance().getIPAdressInWifiOrMobileNet())},
        {"deviceType", Value(deviceType)},
    };
}

void QZLoginMethond::requestOfLogin() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    QZUserNotice::shared().showBusy();
    const auto pushToken = store.pushToken();
    const auto voipToken = store.voipToken();
    std::string missing;
    // The record is built before the token checks, so the jailbreak cache is filled even on a run
    // that stops here.
    const auto device = deviceRecord(m_userName, &missing);

    std::optional<std::int64_t> pending;
    // A missing push token only marks 110 here; the VoIP check below can answer first, with the
    // same code.
    if (!present(pushToken)) {
        hudError("QZLoginViewController_alert_no_net");
        pending = 110;
    }
    if (!present(voipToken)) {
        hudError("QZLoginViewController_alert_no_net");
        answerIfMarked(110);
        return;
    }
    // Both tokens are checked before any answer, so a missing push token alone still answers 110
    // here.
    if (pending) {
        answerIfMarked(*pending);
        return;
    }

    auto request = QZRequest::requestWithName("login");
    // A missing record, request, user name or password ends the run with 101; the field checks at
    // the entry normally rule out the last two.
    if (!device || !request || !m_userName || !m_password) {
        QZLOGF("sign-in: the login cannot be built (%s)", device ? "no request" : missing.c_str());
        QZUserNotice::shared().hideBusy(true);
        hudError("QZRequest_server_connect_error");
        answerIfMarked(101);
        return;
    }
    // The style switches to login before startRequest, so a late lookup reply of this run no
    // longer matches and is dropped.
    requestStyle_ = kStyleLogin;
    auto body = loginBody(*m_userName, m_companyCode.value_or(""), *m_password, *device, *voipToken, *pushToken);
    // Logged only through redactedForLog, so the password and both tokens appear as their lengths.
    QZLOGF("httpBody == %s", redactedForLog(Value(body)).c_str());
    request->setHttpBody(std::move(body));
    startRequest(request, kStyleLogin);
    QZUserNotice::shared().showBusy();
}

void QZLoginMethond::requestLogInResponseDataProcess(QZRequest& request) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    QZUserNotice::shared().hideBusy(true);
    std::string error;
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result(), &error);
    if (!model) {
        QZLOGF("login: unreadable reply: %s", error.c_str());
        // An unreadable login reply sets the application status to Login before answering 101.
        QZAppStatusStore::set(QZAppStatus::Login);
        hudError("model_login_dataToModel_fail");
        answerIfMarked(101);
        return;
    }
    const std::int64_t code = answerCodeOf(model->code);
    // `present` keeps a missing code, which answerCodeOf turns into 101, from being read as any
    // named result.
    if (present(model->code) && code == QZResultCode::EraseOrdered) {
        QZLOGF("login 93: body %s reply %s", redactedForLog(Value(request.httpBody())).c_str(),
               redactedForLog(request.result()).c_str());
        // The erase wipes the settings, the mark with them: ask first.
        const bool owed = markPresent();
        // The erase, and storing the reply's token before it, happen only for an order newer than
        // the last one handled; an old order is still answered below if owed.
        if (QZEraseTimeStamp::orderIsNew(model->timestamp)) {
            if (model->token) store.setSessionToken(*model->token);
            eraseDevice(model->timestamp);
        }
        // Answered directly, not through answerIfMarked, because the erase may have removed the
        // mark with the other settings.
        if (owed) backToTheUserAppWithCode(QZResultCode::EraseOrdered);
        return;
    }
    // On success the mark is left in place, so the later answer from the installed-application
    // report is still owed.
    if (present(model->code) && code == QZResultCode::Success) {
        requestLogInSuccess(*model);
        QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
        QZAppSignIn::sharedInstance().requestOfSignInToServer();
        store.setIsFrom205To206(true);
        return;  // the installed-application report answers the caller
    }
    // Any other code, including a missing one as 101, is sent to the caller as it is.
    answerIfMarked(code);
}

void QZLoginMethond::requestLogInSuccess(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The comparison reads the last session's user before this login's user ID, password and
    // company code are stored.
    compateUserNameWithLastTimeNowUser(model.userName, store.userNameLogInLastTime());
    if (model.userID) store.setClientUserId(*model.userID);
    pushNextViewController();
    if (m_password) store.setClientPassword(*m_password);
    if (m_companyCode) store.setLoginCompanyCode(*m_companyCode);
    storeReplySession(model);
}

void QZLoginMethond::storeReplySession(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (model.fileServer) store.setFileServerAddr(*model.fileServer);
    if (model.deviceId) store.setDeviceId(*model.deviceId);
    if (model.userName) store.setClientUserName(*model.userName);
    if (model.userRealName) store.setUserRealName(*model.userRealName);
    // The stored security identifier is written back under the same key when one exists.
    if (auto securityId = store.securityId()) store.setSecurityId(*securityId);
    if (model.token) store.setSessionToken(*model.token);

    auto db = Rowbase::shareDatabase("zid.sqlite");
    // Without the database the session values above are kept but no per-user tables are set up.
    if (!db) return;  // logged by the table layer
    QZLOGF("last:%ld", static_cast<long>(db->lastInsertPrimaryKeyId("appList")));
    const auto userId = store.clientUserId();
    if (!present(userId)) {
        QZLOG("login: no user identifier; the user's tables are not set up");
        return;
    }
    // Table names are suffixed with the user ID: ID "42" gives "user42", "appList42" and
    // "appListClicked42".
    const std::string user = "user" + *userId, appList = "appList" + *userId, clicked = "appListClicked" + *userId;
    store.setClientUserFileName(user);
    store.setUserAppListName(appList);
    store.setUserClickedAppListName(clicked);
    // Only missing tables are created, all with the common application record layout, so a
    // returning user keeps existing rows.
    for (const auto& table : {appList, user, clicked})
        if (!db->vt_isExistTable(table)) (void)db->vt_createTable(table, QZModelAppCommonInfo::reflection());
}

bool QZLoginMethond::isSameUserAsLastTime(const std::optional<std::string>& now,
                                          const std::optional<std::string>& last) {
    // A missing value on either side counts as a different user, which triggers the data clearing.
    return now && last && *now == *last;
}

void QZLoginMethond::compateUserNameWithLastTimeNowUser(const std::optional<std::string>& userName,
                                                        const std::optional<std::string>& lastUserName) {
    if (isSameUserAsLastTime(userName, lastUserName)) return;
    // The home tables are emptied before the package list is gathered from the last user's own
    // table.
    QZDatabaseOperation::emptyHomeTables();
    std::vector<std::string> packages;
    const auto lastId = QZLocalPersistenceUtil::sharedInstance().userIdLogInLastTime();
    // With a last user ID the packages come from that user's "user<ID>" table; a row without a
    // package name adds an empty name.
    if (present(lastId)) {
        if (auto db = Rowbase::shareDatabase()) {
            for (const auto& row : db->vt_lookupTable("user" + *lastId, QZModelAppCommonInfo::reflection())) {
                const auto* record = dynamic_cast<const QZModelAppCommonInfo*>(row.get());
                packages.push_back(record && record->pkgName ? *record->pkgName : std::string());
            }
        }
    } else {
        // Without a last user ID the installed applications whose version text contains "#qze" are
        // taken instead.
        for (const auto& record : QZDatabaseOperation::sharedInstance().getAllInstalledAppsMessage()) {
            const std::string version = record["version"].stringValue();
            if (version.find("#qze") == std::string::npos) continue;
            const auto* bundleID = record["bundleID"].asString();
            packages.push_back(bundleID ? *bundleID : std::string());
        }
    }
    clearAndHide(packages);
}

void QZLoginMethond::pushNextViewController() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Either setting sends the portal straight to its main screen; otherwise the first-pattern
    // unlock mark is stored before the gesture lock screen is requested.
    if (store.gestureLockOpen() || store.isTemporaryNotSetClicked()) {
        post("push_to_main_vc");
        return;
    }
    store.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetFirstPattern));
    post("openGestureLockOverTime");
}

// ---- erase on code 93

void QZLoginMethond::eraseDevice(const std::optional<std::string>& timeStamp) {
    // The timestamp is passed through so the erase sequence can record which order it carried out.
    QZLogout::sharedInstance()->eraseDevice(timeStamp, QZEraseOptions::signInForCaller());
}

// ---- answer

bool QZLoginMethond::markPresent() {
    // Only the key's presence counts; the stored value, set to true at the lookup, is not read.
    return !foundation::UserDefaults::standardUserDefaults()
                .objectForKey(QZSettingsKey::FrameworkCallupProtal)
                .isNothing();
}

void QZLoginMethond::answerIfMarked(std::int64_t code) {
    // Without the mark the caller was already answered, so only the overlay is taken down.
    if (!markPresent()) {
        QZLOGF("sign-in: code %lld not answered: the caller was answered already", static_cast<long long>(code));
        QZUserNotice::shared().hideBusy(true);
        return;
    }
    backToTheUserAppWithCode(code);
}

std::string QZLoginMethond::getTheUrlStringWithDictionary(const Value& dictionary) {
    std::string tail;
    const auto* pairs = dictionary.asDict();
    if (!pairs) return tail;
    // Values are appended without escaping: {"a": "1", "b": "x"} gives "&a=1&b=x", and a
    // non-dictionary gives an empty tail.
    for (const auto& [key, value] : *pairs) tail += "&" + key + "=" + value.stringValue();
    return tail;
}

std::string QZLoginMethond::answerPlainText(std::int64_t code, const Value& dictionary) {
    // For code 110 and no pairs the text is "type=LogIn&code=110".
    return "type=LogIn&code=" + std::to_string(code) + getTheUrlStringWithDictionary(dictionary);
}

void QZLoginMethond::backToTheUserAppWithCode(std::int64_t code, const Value& dictionary) {
    QZUserNotice::shared().hideBusy(true);
    // The SDK visit remark is removed on every answer, whether or not a URL is opened.
    QZDatabaseOperation::sharedInstance().removeSDKVisitRemark();
    if (!present(m_urlSchemes)) {
        QZLOGF("backToTheUserAppWithCode: no calling application's scheme is known; code %lld not sent",
               static_cast<long long>(code));
    } else if (auto cipher = NSStringEncrypto::AES128Encrypt(answerPlainText(code, dictionary))) {
        // The URL is the caller's scheme, "://" and the encrypted text, with nothing else added.
        const std::string url = *m_urlSchemes + "://" + *cipher;
        QZLOGF("backToTheUserAppWithCode: code %lld to %s", static_cast<long long>(code), m_urlSchemes->c_str());
        // Before system version 10 the URL is opened without a completion; from 10 on the
        // completion only logs whether it opened.
        if (sys::Workspace::systemVersionNumber() < 10) {
            (void)ui::Application::shared().openURL(url);
        } else {
            (void)ui::Application::shared().openURL(url, [](bool opened) {
                QZLOGF("backToTheUserAppWithCode: opened %d", opened ? 1 : 0);
            });
        }
    } else {
        QZLOG("backToTheUserAppWithCode: the answer cannot be encrypted; nothing opened");
    }
    // The mark is removed on every path, even when nothing was opened, so the reply paths send no
    // later answer in this run.
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(QZSettingsKey::FrameworkCallupProtal);
    (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one
}

// ---- log

std::string QZLoginMethond::redactedForLog(const Value& value) {
    // Keys are matched exactly and case-sensitively at any depth of nested dictionaries.
    static const char* const kSecret[] = {"loginPass", "password", "token",  "topic",
                                          "topic2",    "sessionToken", "secret", "key"};
    std::function<Value(const Value&)> redact = [&](const Value& v) -> Value {
        // Only dictionaries are walked; any other value is returned as it is.
        if (const auto* dict = v.asDict()) {
            Value::Dictionary out;
            for (const auto& [key, item] : *dict) {
                const bool secret = std::find_if(std::begin(kSecret), std::end(kSecret),
                                                 [&name = key](const char* k) { return name == k; }) != std::end(kSecret);
                // A secret is replaced by its text's length: {"loginPass": "abc123"} logs as "<6
                // characters>".
                out[key] = secret ? Value("<" + std::to_string(item.stringValue().size()) + " characters>")
                                  : redact(item);
            }
            return Value(std::move(out));
        }
        return v;
    };
    // A value that cannot be turned into JSON logs as "(unprintable)" instead of failing.
    return redact(value).toJson().value_or("(unprintable)");
}
