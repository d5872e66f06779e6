/*
 * Signs the device in to the server, stores what the reply carries, and keeps a periodic
 * statistics upload running. requestOfSignInToServer builds the request body from the local store
 * and the device. The reply updates the file server, the VPN account, the profile, the department,
 * the password level and the lock times, then asks for the configuration. The configuration reply
 * writes each package's config into the app group. A failed sign-in asks for the configuration
 * only when the server did answer. A frequency in the reply starts one repeating timer that
 * uploads statistics for the installed packages. The mutex guards the uploader and the timer
 * fields.
 */
#include "utility/appSignIn/QZAppSignIn.h"

#include <chrono>

#include "common/DataManager/QZDataManager.h"
#include "common/QZResultCode.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Device.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appSignIn/QZSignInServices.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/jailBreak/CheckoutJailBreak.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZStatisticRequest.h"
#include "utility/passwordPermission/QZPasswordPermission.h"
#include "utility/sso/QZSsoManager.h"
#include "utility/uploadScreenshotRequest/QZUploadScreenshot.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;

// Absent and empty texts are treated alike.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// The profile members of the reply. A member the reply lacks keeps what a
// login or an earlier sync stored, so the profile outlives a reply that does
// not carry it (as the launch's sign-in may).
constexpr qzuserinfo::Member kProfileMembers[] = {
    {"portraitId", &QZLocalPersistenceUtil::setPortraitId},
    {"number", &QZLocalPersistenceUtil::setUserCompanyNumber},
    {"email", &QZLocalPersistenceUtil::setEmail},
    {"job", &QZLocalPersistenceUtil::setJob},
    {"companyName", &QZLocalPersistenceUtil::setLoginCompanyName},
    {"phone", &QZLocalPersistenceUtil::setUserPhoneNumber},
};

// For example, {"a", "b"} gives "(a, b)", and an empty list gives "()".
std::string listText(const std::vector<std::string>& packages) {
    std::string text = "(";
    for (std::size_t i = 0; i < packages.size(); ++i) text += (i ? ", " : "") + packages[i];
    return text + ")";
}

}  // namespace

// The timer captures only a weak pointer, but it is invalidated here so it stops firing once this
// object is gone.
QZAppSignIn::~QZAppSignIn() {
    if (refreshTimer_) refreshTimer_->invalidate();
}

QZAppSignIn& QZAppSignIn::sharedInstance() { return *sharedPointer(); }

std::shared_ptr<QZAppSignIn> QZAppSignIn::sharedPointer() { return foundation::SharedInstances::getShared<QZAppSignIn>(); }

std::optional<Value::Dictionary> QZAppSignIn::signInBody(std::string* missing) const {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Reports the name of the first missing field through `missing` when the caller passed one,
    // and gives no body.
    auto fail = [&](const char* name) -> std::optional<Value::Dictionary> {
        if (missing) *missing = name;
        return std::nullopt;
    };

    const auto jail = store.isJailBreak();
    // The jailbreak check runs only when no answer is stored yet. After that, the stored "YES" or
    // "NO" is reused on every later sign-in.
    if (!jail || jail->empty()) store.setIsJailBreak(std::string(CheckoutJailBreak::jailbroken() ? "YES" : "NO"));
    const bool isRoot = store.isJailBreak() == std::optional<std::string>("YES");

    std::string deviceType = SSHardwareInfo::systemDeviceTypeFormatted(true);
    if (deviceType.empty()) deviceType = "iPhoneDevice";
    const auto userName = store.clientUserName();
    // For example, user "u1" with device type T gives "u1_T". Without a user name the name is just
    // "iPhone_".
    const std::string name = present(userName) ? *userName + "_" + deviceType : std::string("iPhone_");

    const auto sandboxVersion = veskit::QZSandboxSDK::sdkVersion();
    // Without the framework's version or a stored VoIP token there is no body, so no sign-in is
    // sent.
    if (!sandboxVersion) return fail("sandboxVersion");
    const auto topic = store.voipToken();
    if (!topic) return fail("topic");

    return Value::Dictionary{
        {"MAC", QZGlobalValue::uuid()},
        {"name", name},
        {"isRoot", isRoot ? 1 : 0},
        {"OSVersion", ui::Device::current().systemVersion()},
        {"clientVersion", QZGlobalValue::appVersion()},
        {"sandboxVersion", *sandboxVersion},
        {"ip", QZSignInServices::getIPAdressInWifiOrMobileNet()},
        {"deviceType", deviceType},
        {"topic", *topic},
    };
}

void QZAppSignIn::requestOfSignInToServer() {
    auto request = QZRequest::requestWithName("requestSignIn");
    std::string missing;
    auto body = signInBody(&missing);
    // A missing field is only logged. When no such request exists, nothing is sent and nothing is
    // logged. The AD/LDAP status request below goes out in every case.
    if (!body) {
        QZLOGF("checkTokenException: the value of \"%s\" is missing", missing.c_str());
    } else if (request) {
        request->setHttpBody(std::move(*body));
        request->setDelegate(shared_from_this(), &QZAppSignIn::requestSucceedMethond, &QZAppSignIn::requestFail);
        request->start();
    }
    QZPasswordPermission::sharedInstance().requestGetAdLdapStatus();
}

void QZAppSignIn::requestFail(QZRequest& request) {
    QZLOG("signIn fail");
    // The server answered, but with no JSON or with a "code" that is no
    // integer: that is a reply all the same, and every reply is followed by
    // the configuration request. A request that got no answer is followed by none.
    const auto& error = request.error();
    // Only errors in the request's own error domain are treated as server answers. Any other error
    // means no answer, so no configuration request follows.
    if (!error || error->domain() != kQZRequestErrorDomain) return;
    const auto code = static_cast<QZRequestErrorCode>(error->code());
    // These two codes mean the server answered with content that could not be read. Every other
    // code gets no configuration request.
    if (code == QZRequestErrorCode::CannotParseResponse || code == QZRequestErrorCode::UnexpectedReply)
        requestSecMailConfig();
}

void QZAppSignIn::requestSucceedMethond(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelSignIn>(request.result(), &error);
    // A reply that does not build a model, or whose code is not Success, stores nothing but still
    // triggers the configuration request.
    if (!model || request.resultCode() != QZResultCode::Success) {
        if (!model) QZLOGF("signIn: unreadable reply: %s", error.c_str());
        requestSecMailConfig();
        return;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A reply without the address keeps the one the login stored.
    if (model->fileServer && !model->fileServer->empty()) store.setFileServerAddr(*model->fileServer);

    // The VPN account derived from the login.
    const auto userName = store.clientUserName();
    const auto companyCode = store.loginCompanyCode();
    const std::string token = store.sessionToken();
    const auto password = store.clientPassword();
    // The login's account goes to the framework only when the user name, the company code and the
    // session token are all present. Phone logins send the token under "2". Other logins send the
    // password under "1", or an empty text when none is stored.
    if (present(userName) && present(companyCode) && !token.empty()) {
        const std::string account = QZSignInServices::jsonFromDictionary(
            Value::dict({{"__qzKeyVPNAccount", *userName}, {"__qzKeyVPNOg", *companyCode}}));
        const std::string passcode = QZSignInServices::jsonFromDictionary(
            store.isLoginByPhone() ? Value::dict({{"2", token}}) : Value::dict({{"1", password.value_or("")}}));
        (void)veskit::QZSandboxSDK::setVPNAccount(
            Value::dict({{veskit::qzKeyVPNAccount, account}, {veskit::qzKeyVPNPasscode, passcode}}));
    }
    // The account the server assigns replaces it.
    if (model->vpnUsername && model->vpnPassword) {
        // Both server values must be present. They are stored and then replace the account just
        // handed to the framework.
        store.setVpnUsername(*model->vpnUsername);
        store.setVpnPassword(*model->vpnPassword);
        (void)veskit::QZSandboxSDK::setVPNAccount(Value::dict(
            {{veskit::qzKeyVPNAccount, *model->vpnUsername}, {veskit::qzKeyVPNPasscode, *model->vpnPassword}}));
    }

    (void)qzuserinfo::storeMembers(request.result(), kProfileMembers);

    // Department names are joined with "/" in list order, skipping elements without a text
    // deptName. For example, [{"deptName":"A"},{},{"deptName":"B"}] gives "A/B", and an empty list
    // stores an empty department.
    if (const auto* departments = model->deptInfo.asArray()) {
        std::string joined;
        for (const auto& element : *departments) {
            const auto* deptName = element["deptName"].asString();
            if (!deptName) continue;
            joined += (joined.empty() ? "" : "/") + *deptName;
        }
        store.setDepartment(joined);
    } else if (!model->deptInfo.isNil()) {
        QZLOG("signIn: deptInfo is no list; the department stays");
    }

    if (const auto& sec = model->secParam) {
        if (sec->pwdOpen) {
            // A pwdOpen of "1" takes the reply's level when one is present. Any other value sets
            // the level to "1". A missing pwdOpen leaves the level alone.
            if (*sec->pwdOpen == "1") {
                if (sec->pwdLevel) store.setSetUserPasswordLevel(*sec->pwdLevel);
            } else {
                store.setSetUserPasswordLevel(std::string("1"));
            }
        }
        const auto unified = store.rynAndSandBoxAppLockTime();
        // The reply's app lock time is applied only when neither a lock time nor the unified lock
        // time is stored yet, so an existing local value is not overwritten.
        if (sec->appLock && !store.appLockTime() && !present(unified))
            QZSignInServices::setSandBoxAPPAndRYNLockTime(Value(*sec->appLock).doubleValue());
        if (sec->iosPolicyCheck) store.setSandBoxAppValidTime(*sec->iosPolicyCheck);
    }

    QZSsoManager::saveUserName(userName, password, std::string(), std::string(), true);
    // The configuration request follows every successful sign-in, before any timer starts.
    requestSecMailConfig();
    if (model->frequency) startTimerIfNeeded(*model->frequency);
}

void QZAppSignIn::startTimerIfNeeded(double frequencyMinutes) {
    // The negated comparison also turns away NaN. For example, 0.5 minutes starts nothing.
    if (!(frequencyMinutes >= 1)) return;
    // Converts minutes to nanoseconds: 5 minutes gives 300000000000. When integerFromReal gives no
    // value, the case is logged and no timer starts.
    const auto nanoseconds = foundation::integerFromReal(frequencyMinutes * 60e9);
    if (!nanoseconds) {
        QZLOGF("sign-in frequency of %g minutes is beyond any timer; no statistics timer", frequencyMinutes);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // An existing timer, or one already scheduled, wins, so repeated replies start only one
        // timer. The flag is set under the lock before the deferred creation, so two replies
        // cannot both schedule a timer.
        if (refreshTimer_ || timerScheduled_) return;
        timerScheduled_ = true;
    }
    const auto interval = std::chrono::nanoseconds(*nanoseconds);
    // Creation waits half a second on the main loop and holds only a weak pointer, so an instance
    // that is already gone schedules nothing.
    dispatch::mainloop::after(std::chrono::milliseconds(500), [weak = weak_from_this(), interval] {
        auto self = weak.lock();
        if (!self) return;
        auto timer = dispatch::Timer::scheduled(
            interval, true,
            [weak](dispatch::Timer&) {
                if (auto owner = weak.lock()) owner->refreshTimerMethond();
            },
            "common");
        // setRefreshTimer stores the timer under the lock and invalidates any timer it replaces.
        self->setRefreshTimer(timer);
        timer->fire();  // the first tick at once
    });
}

void QZAppSignIn::requestSecMailConfig() {
    auto request = QZRequest::requestWithName("requestGetConfig");
    if (!request) {
        QZLOG("requestGetConfig: no such request");
        return;
    }
    // The configuration request sends an empty body.
    request->setHttpBody({});
    request->setDelegate(shared_from_this(), &QZAppSignIn::requestSucceedConfig, &QZAppSignIn::requestFailConfig);
    request->start();
}

void QZAppSignIn::requestSucceedConfig(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelGetConfigs>(request.result(), &error);
    if (!model || request.resultCode() != QZResultCode::Success) {
        if (!model) QZLOGF("getAppConfig: unreadable reply: %s", error.c_str());
        return;
    }
    for (const auto& item : model->configs) {
        // Items without a config are skipped. An item without a package hands a nil package, which
        // the app-group writer refuses, so nothing is written for it.
        if (!item || !item->config) continue;
        const Value package = item->pkg ? Value(*item->pkg) : Value();
        (void)QZAppGroupUtil().writeDataToAppGroup(Value::dict({{"config", *item->config}}), package);
    }
}

void QZAppSignIn::requestFailConfig(QZRequest& request) {
    QZLOGF("getAppConfig failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
}

void QZAppSignIn::refreshTimerMethond() {
    std::vector<std::string> packages;
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    // Without a user table name the database is not opened and nothing is uploaded.
    auto database = present(table) ? Rowbase::shareDatabase() : nullptr;
    if (database) {
        for (const auto& row : database->vt_lookupTable(*table, QZModelAppCommonInfo::reflection())) {
            const auto* record = dynamic_cast<const QZModelAppCommonInfo*>(row.get());
            if (record && present(record->pkgName)) packages.push_back(*record->pkgName);
        }
    }
    // When the installed table yields no package names, this tick uploads nothing.
    if (!packages.empty()) uploadStatistics(std::move(packages));
}

void QZAppSignIn::uploadScreenAndAppStaticInfo() {
    auto packages = QZDataManager::shareInstance().appBundleIdsFromApi();
    if (packages.empty()) {
        // With no packages, the data manager's screen group, when there is one, is left at once,
        // and neither screenshots nor statistics are uploaded.
        if (auto group = QZDataManager::shareInstance().screenGroup()) group->leave();
        return;
    }
    QZUploadScreenshot::sharedInstance().requestOfUploadScreenshotWith(packages);
    uploadStatistics(std::move(packages));
}

void QZAppSignIn::uploadStatistics(std::vector<std::string> packages) {
    auto uploader = statisticRequest();
    // The upload runs on the global queue with its own copy of the uploader pointer, so a later
    // setStatisticRequest does not change an upload already queued.
    dispatch::Queue::global().async([uploader, packages = std::move(packages)] {
        QZLOGF("statisticRequest request %s", listText(packages).c_str());
        uploader->requestUploadStatisticFile(std::vector<Value>(packages.begin(), packages.end()));
    });
}

std::shared_ptr<QZStatisticRequest> QZAppSignIn::statisticRequest() {
    std::lock_guard lock(mutex_);
    // Made lazily under the lock, so concurrent callers share one uploader.
    if (!statisticRequest_) statisticRequest_ = std::make_shared<QZStatisticRequest>();
    return statisticRequest_;
}

void QZAppSignIn::setStatisticRequest(std::shared_ptr<QZStatisticRequest> request) {
    std::lock_guard lock(mutex_);
    statisticRequest_ = std::move(request);
}

std::shared_ptr<dispatch::Timer> QZAppSignIn::refreshTimer() const {
    std::lock_guard lock(mutex_);
    return refreshTimer_;
}

void QZAppSignIn::setRefreshTimer(std::shared_ptr<dispatch::Timer> timer) {
    std::shared_ptr<dispatch::Timer> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(refreshTimer_, std::move(timer));
    }
    // Invalidation runs after the lock is released. The comparison reads the field again under the
    // lock, so an old timer that was set again in the meantime is not invalidated.
    if (old && old != refreshTimer()) old->invalidate();
}
