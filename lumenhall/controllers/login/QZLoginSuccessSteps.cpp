/*
 * Carries out the shared steps of a code-10 login reply against two shared singletons, the
 * QZLocalPersistenceUtil settings store and QZDatabaseOperation, plus the sandbox framework.
 * Because the steps read and write the same store, the calling order matters: wipeManagedData
 * clears both lock times, and storeSecurityParameters then decides from those same stored times
 * whether to take the server's appLock. refusal is the check a caller can run before any of these
 * writes. The anonymous helpers clearAndHide, clickedTableOn and replaceFirst serve the wipe, the
 * clicked-table writer and the two policy rewrites.
 */
#include "controllers/login/QZLoginSuccessSteps.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/Files.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/system/Workspace.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appSignIn/QZAppSignIn.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace qzloginsuccess {

namespace {

using foundation::Value;

// Empty text counts as absent, so a stored empty last user id makes wipeManagedData take the
// installed-apps branch instead of a "user" table.
bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// strtoll reads optional leading whitespace, a sign and leading digits, so "2x" gives 2, while
// "abc" and nullopt both give 0 and so match neither 1 nor 2 in storeSecurityParameters.
long long integerOf(const std::optional<std::string>& text) {
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

// Wipes each application's engine data, then, in a second pass, puts each under no-trace.
void clearAndHide(const std::vector<std::string>& packages) {
    // Every package is wiped before any is put under no-trace; a failed no-trace is only logged
    // and the loop carries on with the next package.
    for (const auto& pkg : packages) veskit::QZSandboxSDK::clearQZEData(pkg);
    for (const auto& pkg : packages)
        if (!veskit::QZSandboxSDK::setNoTraceControlEnable(true, pkg)) QZLOGF("no-trace not set for %s", pkg.c_str());
}

}  // namespace

// The checks run in order and the first failing one's text is returned. deptInfo may be absent or
// null, but otherwise must be an array of dictionaries; for example {"deptName": 5} is refused,
// while {"deptName": null} or a record without deptName passes.
std::optional<std::string> refusal(const QZLogInModel& model) {
    // The user id names the user's tables: it must be an identifier.
    if (model.userID && !Rowbase::isSafeIdentifier(*model.userID)) return "the user id cannot name a table";
    const Value& departments = model.deptInfo;
    if (!departments.isNothing() && !departments.isNull()) {
        const auto* list = departments.asArray();
        if (!list) return "deptInfo is not a list";
        for (const auto& department : *list) {
            if (!department.isDictionary()) return "deptInfo holds something other than records";
            const Value& name = department["deptName"];
            if (!name.isNothing() && !name.isNull() && !name.isString()) return "a deptName is not text";
        }
    }
    return std::nullopt;
}

// The same-user decision is left to QZLoginMethond; only the home tables are emptied here.
void resetHomeOnUserSwitch(const std::optional<std::string>& userId, const std::optional<std::string>& lastUserId) {
    if (!QZLoginMethond::isSameUserAsLastTime(userId, lastUserId)) QZDatabaseOperation::emptyHomeTables();
}

void wipeManagedData(const std::optional<std::string>& lastUserId) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto& operations = QZDatabaseOperation::sharedInstance();
    std::vector<std::string> packages;
    // Packages come from one of three sources: the previous user's table when a last user id is
    // non-empty, else the plug-in app list on system 11 and later, else the bundleID of every
    // installed app.
    if (present(lastUserId)) {
        const std::string table = "user" + *lastUserId;
        // The name is built from stored text, so it is checked before any lookup. A failing name
        // leaves the list empty, but the lock times and caches below are still cleared.
        if (!Rowbase::isSafeIdentifier(table)) {
            QZLOG("login wipe: the previous user's table name is no identifier; its applications are not read");
        } else if (auto db = Rowbase::shareDatabase()) {
            for (const auto& row : db->vt_lookupTable(table, QZModelAppCommonInfo::reflection())) {
                const auto* record = dynamic_cast<const QZModelAppCommonInfo*>(row.get());
                // Rows that are not QZModelAppCommonInfo, or that have no pkgName, are skipped.
                if (record && record->pkgName) packages.push_back(*record->pkgName);
            }
        }
    } else if (sys::Workspace::systemVersionNumber() >= 11.0) {
        for (const auto& record : operations.getPlugInAppList())
            if (record && record->bundleIdentifier) packages.push_back(*record->bundleIdentifier);
    } else {
        for (const auto& record : operations.getAllInstalledAppsMessage())
            if (const auto* id = record["bundleID"].asString()) packages.push_back(*id);
    }
    clearAndHide(packages);

    // The lock times are cleared here. A storeSecurityParameters call made afterwards therefore
    // finds none stored and falls back to the server's appLock or to 300 seconds.
    store.setRynAndSandBoxAppLockTime(std::nullopt);
    store.setAppLockTime(std::nullopt);
    store.setWallpaperNameSelected(std::nullopt);
    sys::H5ApplicationManager::defaultManager().removeAllCache();
    std::vector<std::string> hosts;
    // This is a separate list. Records without a text bundleID are skipped, and the log and second
    // wipe run only when at least one id was found.
    const auto hostRecords = operations.iOS12AllInstalledApplicationMethond();
    for (const auto& record : hostRecords)
        if (const auto* id = record["bundleID"].asString()) hosts.push_back(*id);
    if (!hosts.empty()) {
        QZLOGF("iOS12InstalledArray %s --- %s", "compateUserNameWithLastTimeNowUser",
               Value(hostRecords).toJson().value_or("").c_str());
        clearAndHide(hosts);
    }
}

void storeSecurityParameters(const QZLogInModel& model, bool lockCtlOnePostpones) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The server's demand for a gesture lock.
    const auto& sec = model.secParam;
    if (sec && sec->lockCtl) {
        // Only "1" and "2" act. For "2", the first-login flags are set only when the gesture lock
        // is off and a sandbox lock time is stored; any other value leaves the gesture settings as
        // they are.
        const long long lockCtl = integerOf(sec->lockCtl);
        if (lockCtl == 2) {
            store.setForceSettingGestureLock(true);
            const auto lockTime = store.rynAndSandBoxAppLockTime();
            if (!store.gestureLockOpen() && present(lockTime)) {
                store.setIsTemporaryNotSetClicked(false);
                store.setIsSetTouchIDAndGestureInFirstLogin(false);
                store.setIsSetTouchIDInFirstLogin(true);
            }
        } else if (lockCtl == 1) {
            store.setForceSettingGestureLock(false);
            if (lockCtlOnePostpones) store.setIsTemporaryNotSetClicked(true);
        }
    }
    // Password level.
    if (sec && sec->pwdOpen == std::optional<std::string>("1") && sec->pwdLevel)
        store.setSetUserPasswordLevel(*sec->pwdLevel);
    else
        store.setSetUserPasswordLevel(std::string("1"));
    // Lock time: the server's, unless the user chose one; 300 seconds when none.
    auto& operations = QZDatabaseOperation::sharedInstance();
    // The server's appLock, converted through Value::doubleValue, applies only when neither lock
    // time is stored; for example "600" with both empty stores 600.0. A stored appLockTime leaves
    // the server value unused, and the next step stores 300 only if still nothing is set.
    if (sec && sec->appLock && !store.appLockTime() && !present(store.rynAndSandBoxAppLockTime()))
        operations.setSandBoxAPPAndRYNLockTime(static_cast<double>(Value(*sec->appLock).doubleValue()));
    if (!present(store.rynAndSandBoxAppLockTime())) operations.setSandBoxAPPAndRYNLockTime(300.0);
    if (sec && sec->iosPolicyCheck) store.setSandBoxAppValidTime(*sec->iosPolicyCheck);
}

void storeSession(const QZLogInModel& model, const std::optional<std::string>& password,
                  const std::optional<std::string>& companyCode) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The device identifier is read before the writes and stored as the security id after
    // storeReplySession.
    const std::string deviceIdentifier = QZGlobalValue::uuid();
    if (model.fileServer) store.setFileServerAddr(*model.fileServer);
    if (password) store.setClientPassword(*password);
    if (companyCode) store.setLoginCompanyCode(*companyCode);
    QZLoginMethond::storeReplySession(model);
    store.setSecurityId(deviceIdentifier);
    // The user id is read back from the store after storeReplySession, so this step must follow
    // that call. User id "42" gives table "allUserDeleteApps42" in zid.sqlite; the table is
    // created only when absent, and the result of the create is discarded.
    if (const auto userId = store.clientUserId(); present(userId)) {
        const std::string deleted = "allUserDeleteApps" + *userId;
        store.setDeleteAppsName(deleted);
        auto db = Rowbase::shareDatabase("zid.sqlite");
        if (db && !db->vt_isExistTable(deleted))
            (void)db->vt_createTable(deleted, QZModelAppCommonInfo::reflection());
    }
}

void storeLaunchRecordsAndSignIn(bool loginByPhone, const std::optional<std::string>& userName) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    QZAppGroupUtil::setAppLaunchedForPotralWithLowerRYN(true);
    // One of two fixed texts is chosen by getPotralLaunchedInfo and written atomically under the
    // documents directory. If serialising or writing fails, the previous file is left as it is.
    const std::string launched = veskit::QZSandboxSDK::getPotralLaunchedInfo() ? "launchedforApps.plist文件或设置为YES"
                                                                       : "launchedforApps.plist文件或设置为NO";
    const auto plist = Value::dict({{"launchedforApps", Value(launched)}}).toXmlPlist();
    if (!plist || !foundation::files::writeFileAtomic(QZDatabaseOperation::getDocumentDirectory() / "logindict.plist",
                                                      *plist))
        QZLOG("login: logindict.plist could not be written; the old one stays");
    QZAppSignIn::sharedInstance().requestOfSignInToServer();
    store.setIsFrom205To206(true);
    // For an SMS login the user name is the mobile number and is stored as such. A password login
    // only clears the phone-login flag and leaves any stored number.
    if (loginByPhone) {
        if (userName) store.setUserPhoneNumber(*userName);
        store.setIsLoginByPhone(true);
    } else {
        store.setIsLoginByPhone(false);
    }
    store.setCountCerRecordTime(std::nullopt);
}

bool handGestureToFramework() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto pattern = store.gesturePassword();
    // Nothing is handed when the lock is off or the pattern is missing or shorter than two
    // characters; for example "12" with the lock on is handed.
    if (!store.gestureLockOpen() || !pattern || pattern->size() < 2) return false;
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(*pattern);
    return true;
}

void handLockStateToFramework() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // When no pattern was handed, the framework's passcode is explicitly set to none. The Touch ID
    // flag is sent in every case, and a failure is only logged.
    if (!handGestureToFramework()) QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
    if (!veskit::QZAppUtil::setTouchIDEnable(store.isSetFingerVerification()))
        QZLOG("login: the Touch ID flag could not be handed to the framework");
}

void storeProfile(const QZLogInModel& model, MissingDepartment missing) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A value the reply lacks becomes the empty text (not stored again when it already is).
    auto keep = [](const std::optional<std::string>& value, const std::optional<std::string>& stored,
                   const std::function<void(std::string)>& set) {
        // A reply value, even "", is always written. If the reply lacks an e-mail while "a@b" is
        // stored, "" is written; a later login without it finds "" and writes nothing.
        if (value)
            set(*value);
        else if (stored != std::optional<std::string>(""))
            set(std::string());
    };
    keep(model.number, store.userCompanyNumber(), [&](std::string v) { store.setUserCompanyNumber(std::move(v)); });
    keep(model.email, store.email(), [&](std::string v) { store.setEmail(std::move(v)); });
    keep(model.job, store.job(), [&](std::string v) { store.setJob(std::move(v)); });
    keep(model.companyName, store.loginCompanyName(), [&](std::string v) { store.setLoginCompanyName(std::move(v)); });
    // Names are joined in array order, with "/" placed even around records without a text
    // deptName, so ["A", missing, "B"] gives "A//B". An empty result is written unless "" is
    // already stored.
    if (const auto* departments = model.deptInfo.asArray()) {
        std::string joined;
        for (std::size_t i = 0; i < departments->size(); ++i) {
            if (i > 0) joined += "/";
            if (const auto* name = (*departments)[i]["deptName"].asString()) joined += *name;
        }
        if (!joined.empty() || store.department() != std::optional<std::string>(""))
            store.setDepartment(joined);
    } else if (model.deptInfo.isNil() && missing == MissingDepartment::Clear) {
        store.setDepartment(std::string());
    }
}

// A reset takes precedence when both a reset and a binding are asked for. Without a reset, the
// phone-set flag is stored as the opposite of bind: bind false stores true and returns None.
FirstLoginScreen chooseFirstLoginScreen(bool reset, bool bind, bool phoneSetAfterReset) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (reset) {
        store.setIsFirstLoginFinishedSetPhoneForLogin(phoneSetAfterReset);
        store.setIsNeedModifyPwd(true);
        return FirstLoginScreen::ResetPassword;
    }
    store.setIsFirstLoginFinishedSetPhoneForLogin(!bind);
    return bind ? FirstLoginScreen::BindPhone : FirstLoginScreen::None;
}

namespace {

// The current user's clicked-applications table on `db`, created when missing.
std::optional<std::string> clickedTableOn(Rowbase& db) {
    const auto table = QZLocalPersistenceUtil::sharedInstance().userClickedAppListName();
    // With an absent or empty name, nothing is created or inserted beyond the log line.
    if (!table || table->empty()) {
        QZLOG("login: no clicked-applications table is named for the user");
        return std::nullopt;
    }
    // The table is created only when missing, and a failed create stops the insert.
    if (!db.vt_isExistTable(*table) && !db.vt_createTable(*table, QZModelAppCommonInfo::reflection()))
        return std::nullopt;
    return table;
}

std::optional<std::string> replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, and its position and length are logged.
    const auto at = text.find(from);
    if (at == std::string::npos) {
        QZLOG("Not Found");
        return std::nullopt;
    }
    QZLOGF("found at location = %lu, length = %lu", static_cast<unsigned long>(at),
           static_cast<unsigned long>(from.size()));
    std::string result = text;
    result.replace(at, from.size(), to);
    return result;
}

}  // namespace

void writeSynchronousDataToUserClickedTable(Rowbase& db, const std::vector<std::shared_ptr<QZModelAppCommonInfo>>& rows) {
    // The insert's result is discarded.
    if (auto table = clickedTableOn(db)) (void)db.vt_insertTable(*table, rows);
}

std::optional<std::string> replaceStringInDestinationRange(const std::string& policy) {
    // The pattern includes the closing brace and has no spaces, so a launch section with more keys
    // after "ctl":1, or with spacing around the colon, does not match.
    return replaceFirst(policy, R"(launch":{"ctl":1})", R"(launch":{"ctl":2})");
}

std::optional<std::string> replaceStringInNo_traceRange(const std::string& policy) {
    return replaceFirst(policy, R"(no_trace":{"ctl":1})", R"(no_trace":{"ctl":2})");
}

bool pushFirstLoginScreen(const std::shared_ptr<ui::NavigationController>& navigation, FirstLoginScreen choice,
                          const QZLogInModel& model, bool needSetPhone, ScreenSet screenSet) {
    // None returns false without pushing anything, just as a missing class does, so the caller
    // goes on to the next screen.
    if (choice == FirstLoginScreen::None) return false;
    const bool reset = choice == FirstLoginScreen::ResetPassword;
    const bool alternative = screenSet == ScreenSet::Alternative;
    const std::string className = reset ? (alternative ? "QZResetPwdVeyViewController" : "QZResetPwdViewController")
                                        : (alternative ? "QZBindPhoneVeyViewController" : "QZBindPhoneViewController");
    auto& registry = ui::ClassRegistry::shared();
    // The screen is made by name through the registry and must be a ViewController; anything else
    // gives false.
    auto screen = std::dynamic_pointer_cast<ui::ViewController>(registry.create(className));
    if (!screen) {
        QZLOGF("login: no screen class %s is registered; the login goes on to the next screen", className.c_str());
        return false;
    }
    // Each property is set through the registry. A key the screen lacks is only logged, and the
    // remaining keys are still set.
    auto set = [&](const char* key, Value value) {
        if (!registry.setValue(*screen, key, value)) QZLOGF("login: %s takes no %s", className.c_str(), key);
    };
    // The reset screen gets the same three values in both sets, with an empty Value for a model
    // without userName. The alternative bind-phone screen gets none.
    if (reset) {
        set("userName", model.userName ? Value(*model.userName) : Value());
        set("isFromLogin", Value(true));
        set("isNeedSetPhone", Value(needSetPhone));
    } else if (!alternative) {
        set("isRegisted", Value(false));
        set("onlyBack", Value(false));
        set("verifyType", Value(1));
    }
    // Without navigation the screen is made and configured but not shown, and true is still
    // returned, so the caller does not go on to the next screen.
    if (navigation)
        navigation->pushViewController(screen, true);
    else
        QZLOGF("login: no navigation stack for %s", className.c_str());
    return true;
}

}  // namespace qzloginsuccess
