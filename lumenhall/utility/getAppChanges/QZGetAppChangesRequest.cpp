/*
 * Keeps the user's managed applications and their policies in step with the server through three
 * kinds of request, each sent with the shared instance as its delegate. requestTheChangeOfApp
 * picks the path by system version. On 11.x the server list is fetched first and its reply builds
 * the parameters for the changes request. On other systems the stored parameter list is sent at
 * once and a separate list refresh follows. Every changes request goes through sendChanges, whose
 * replies reach requestSucceedMethondGC or requestFailGC. All paths share state held in
 * QZDataManager, QZLocalPersistenceUtil and the Rowbase database, and completion is announced
 * through "updatePolicyCompleted".
 */
#include "utility/getAppChanges/QZGetAppChangesRequest.h"

#include <algorithm>
#include <exception>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZAppListModels.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

using Records = QZDataManager::Records;

// Holds the instance that sharedInstance hands out through SharedInstances, so every caller
// reaches the same object and the same iOS11InstalledArray_.
struct Holder {
    std::shared_ptr<QZGetAppChangesRequest> instance = std::make_shared<QZGetAppChangesRequest>();
};

void postCompleted(bool updated) {
    foundation::NotificationCenter::defaultCenter().post(
        "updatePolicyCompleted", Value(Value::Dictionary{{"updateStatus", Value(updated ? "YES" : "NO")}}));
}

// Posted to the main loop so the busy overlay is hidden on the main thread, whichever thread the
// reply handler runs on.
void hideOverlay() {
    dispatch::mainloop::post([] { QZUserNotice::shared().hideBusy(true); });
}

bool callUpMarked() {
    // Only the key's presence counts: any stored value, even false or empty, marks the run as
    // started by another application.
    return !foundation::UserDefaults::standardUserDefaults().objectForKey(QZSettingsKey::FrameworkCallupProtal).isNothing();
}

void answerIfMarked(std::int64_t code) {
    // The answer code goes back only when another application started this run; otherwise the code
    // is dropped.
    if (callUpMarked()) QZLoginMethond::sharedInstance().backToTheUserAppWithCode(code);
}

// A reply's "code" as the answer to a calling application: 101 when missing or empty.
std::int64_t answerCode(const Value& code) {
    // Example: a missing "code" gives 101, as does an empty string; a code of 10 gives 10 and
    // counts as success in isSuccess.
    if (code.isNothing() || code.isNull()) return 101;
    if (const auto* text = code.asString(); text && text->empty()) return 101;
    return code.intValue();
}

// Success means a present, non-null code whose answerCode is 10, so a missing code (101) is never
// success.
bool isSuccess(const Value& code) { return !code.isNothing() && !code.isNull() && answerCode(code) == 10; }

std::string bodyKeys(const QZRequest& request) {
    std::string keys;
    // Only the keys are joined, so logs never carry the request's values. A body {"pageNo",
    // "pageSize"} gives "pageNo,pageSize", in the body's iteration order.
    for (const auto& [key, value] : request.httpBody()) keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

// When the reply cannot be serialised, the log gets "(unreadable)" instead.
std::string replyText(const QZRequest& request) { return request.result().toJson().value_or("(unreadable)"); }

bool usableText(const std::optional<std::string>& text) { return text && !text->empty(); }

// A table name made from the user id, refused unless it is a plain identifier.
std::optional<std::string> userTable(const char* prefix) {
    const auto user = QZLocalPersistenceUtil::sharedInstance().clientUserId();
    if (!usableText(user)) return std::nullopt;
    // Example: prefix "appPolicyList" and user id "42" give "appPolicyList42"; the name is then
    // checked before any query uses it.
    std::string name = prefix + *user;
    if (!Rowbase::isSafeIdentifier(name)) {
        // Only the id's length is logged, never the id itself.
        QZLOGF("logInfo:table name refused for user id of length %zu", user->size());
        return std::nullopt;
    }
    return name;
}

// The text handed to the framework: as it is when it decodes, else without backslashes.
Value::Dictionary ios11Param(const QZModelAppCommonInfo& record) {
    Value::Dictionary param;
    if (record.pkgName) param["pkgName"] = Value(*record.pkgName);
    if (record.versionName) {
        param["versionName"] = Value(*record.versionName);
        // versionCode is sent with the same text as versionName.
        param["versionCode"] = Value(*record.versionName);
    }
    // engineVersion falls back to "0" when the record has none, and timestamp is always 0.
    param["engineVersion"] = Value(record.engineVersion.value_or("0"));
    param["timestamp"] = Value(std::int64_t{0});
    return param;
}

}  // namespace

std::shared_ptr<QZGetAppChangesRequest> QZGetAppChangesRequest::sharedInstance() {
    return foundation::SharedInstances::get<Holder>().instance;
}

// ---- starts

void QZGetAppChangesRequest::requestTheChangeOfApp() {
    // Example: 11.4 takes the list-first path; 10.3 and 12.0 both use the stored parameter list.
    const float version = QZDatabaseOperation::systemVersionFloat();
    if (version >= 11.0f && version < 12.0f) {
        ios11GetAppListFromServer();
        return;
    }
    // Any thread: the stored list is taken as a copy and replaced whole.
    auto& manager = QZDataManager::shareInstance();
    // A copy is taken. When it is empty it is rebuilt from handleGetChangeParaOld and stored, so
    // the next start reuses it.
    auto apps = manager.appDicArray();
    if (apps.empty()) {
        apps = manager.handleGetChangeParaOld();
        manager.setAppDicArray(apps);
    }
    // The changes request goes out before the list refresh starts. The two replies are
    // independent, and only the changes reply reports completion.
    getAppChangesRequest(apps);
    auto self = shared_from_this();
    // On the main thread the list request is started from the global queue. On any other thread it
    // starts right here. The captured self keeps the instance alive until the block runs.
    if (dispatch::isMainThread())
        dispatch::Queue::global().async([self] { self->applistDataFromServer(); });
    else
        applistDataFromServer();
}

void QZGetAppChangesRequest::getAppChangesRequest(const Value::Array& apps) {
    if (apps.empty()) {
        endWithoutChanges();
        return;
    }
    // Logoff times are recorded from the same parameters before they are sent.
    QZDataManager::recordTheTimeOfLoginOffAppWith(apps);
    sendChanges(apps);
}

void QZGetAppChangesRequest::endWithoutChanges() {
    QZLOG("logInfo:no installed application to ask about; synchronisation done");
    auto self = shared_from_this();
    // Completion is reported as YES on the main loop, and self is captured so the instance
    // outlives the post.
    dispatch::mainloop::post([self] {
        postCompleted(true);
        // A calling application still waits for the report's answer.
        if (callUpMarked()) QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
    });
}

void QZGetAppChangesRequest::sendChanges(Value::Array apps) {
    try {
        auto request = QZRequest::requestWithName("pkgNameAndEditionGetChanges");
        // When no request exists for the name, nothing is sent and no completion is posted. An
        // exception is only logged.
        if (!request) return;
        request->setHttpBody({{"apps", Value(std::move(apps))}});
        request->setDelegate(shared_from_this(), &QZGetAppChangesRequest::requestSucceedMethondGC,
                             &QZGetAppChangesRequest::requestFailGC);
        request->start();
    } catch (const std::exception& e) {
        QZLOGF("logInfo:exception:%s", e.what());
    }
}

void QZGetAppChangesRequest::ios11GetAppListFromServer() {
    try {
        auto request = QZRequest::requestWithName("AppCenterAppList");
        if (!request) return;
        // pageNo is sent as an integer and pageSize as the text "99". applistDataFromServer sends
        // the same body with other reply handlers.
        request->setHttpBody({{"pageNo", Value(std::int64_t{1})}, {"pageSize", Value("99")}});
        request->setDelegate(shared_from_this(), &QZGetAppChangesRequest::requestSucceedMethond,
                             &QZGetAppChangesRequest::requestFail);
        request->start();
    } catch (const std::exception& e) {
        QZLOGF("logInfo:exception:%s", e.what());
    }
}

// Its reply only replaces the data manager's server list and never sends a changes request.
void QZGetAppChangesRequest::applistDataFromServer() {
    try {
        auto request = QZRequest::requestWithName("AppCenterAppList");
        if (!request) return;
        request->setHttpBody({{"pageNo", Value(std::int64_t{1})}, {"pageSize", Value("99")}});
        request->setDelegate(shared_from_this(), &QZGetAppChangesRequest::requestAppListSucceedMethond,
                             &QZGetAppChangesRequest::requestAppListFail);
        request->start();
    } catch (const std::exception& e) {
        QZLOGF("logInfo:exception:%s", e.what());
    }
}

void QZGetAppChangesRequest::requestTheChangeOfAppInServer(const std::vector<std::string>& pkgNames) {
    if (pkgNames.empty()) return;
    auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    auto db = Rowbase::shareDatabase();
    // Without a user table name or an open database nothing is sent.
    if (!usableText(table) || !db) return;
    Value::Array apps;
    for (const auto& name : pkgNames) {
        auto rows = db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), "WHERE pkgName = ?", {Value(name)});
        // Only the first matching row is used, and names without a row are skipped.
        auto row = rows.empty() ? nullptr : std::dynamic_pointer_cast<QZModelAppCommonInfo>(rows.front());
        if (!row) continue;
        Value::Dictionary param;
        if (row->pkgName) param["pkgName"] = Value(*row->pkgName);
        if (row->versionName) {
            std::string version = *row->versionName;
            // Example: "2.1.0#qze3" becomes "2.1.0"; a name without the mark stays whole.
            if (auto mark = version.find("#qze"); mark != std::string::npos) version.resize(mark);
            param["versionName"] = Value(version);
            param["versionCode"] = Value(version);
        }
        param["timestamp"] = Value(std::int64_t{0});
        apps.emplace_back(std::move(param));
    }
    // Unlike getAppChangesRequest, no logoff times are recorded and no engineVersion is sent.
    if (!apps.empty()) sendChanges(std::move(apps));
}

// ---- list replies

void QZGetAppChangesRequest::requestSucceedMethond(QZRequest& request) {
    const Value& reply = request.result();
    // A failed list reply posts NO and answers a calling application with the reply's own code,
    // for example 101 when the code is missing.
    if (!isSuccess(reply["code"])) {
        postCompleted(false);
        QZLOGF("logInfo:appChange list reply (body keys %s): %s", bodyKeys(request).c_str(), replyText(request).c_str());
        hideOverlay();
        answerIfMarked(answerCode(reply["code"]));
        return;
    }
    auto& manager = QZDataManager::shareInstance();
    auto& operation = QZDatabaseOperation::sharedInstance();
    // The server list is replaced, then joined with the installed list into one combined array for
    // the parameter step.
    manager.appListArray() = QZModelAppCommonInfo::recordsOfList(reply["apps"]);
    Records combined = manager.appListArray();
    combined.insert(combined.end(), manager.appListInstalledArray().begin(), manager.appListInstalledArray().end());
    QZDatabaseOperation::pickupTheSameElementInModelArray(combined);
    // The plug-in list is loaded once and cached in the data manager, so later replies reuse it.
    if (!manager.lmappArray()) manager.setLmappArray(std::make_shared<const QZTmApp::List>(operation.getPlugInAppList()));
    std::optional<QZTmApp::List> plugins;
    if (auto list = manager.lmappArray()) plugins = *list;
    Value::Array params;
    for (const auto& record : operation.getInstlledArriOS11ForGetAppChange(combined, plugins))
        if (record) params.emplace_back(ios11Param(*record));
    for (auto& h5 : QZDataManager::getTheDataOfH5InstalledApp()) params.push_back(std::move(h5));
    QZDataManager::recordTheTimeOfLoginOffAppWith(params);
    // The parameters are stored even when empty, before the empty case ends the run as done.
    manager.setAppDicArray(params);
    if (params.empty()) {
        endWithoutChanges();
        return;
    }
    sendChanges(std::move(params));
}

void QZGetAppChangesRequest::requestFail(QZRequest& request) {
    // Only the body keys and the error text are logged.
    QZLOGF("logInfo:appChange%s,%s", bodyKeys(request).c_str(),
           request.error() ? request.error()->description().c_str() : "unknown error");
    postCompleted(false);
    hideOverlay();
    // This list-failure path sends no answer code to a calling application. requestFailGC sends
    // 101.
    QZUserNotice::shared().showDialog(std::string(), QZLocalizedString("QZRequest_server_connect_error"));
}

void QZGetAppChangesRequest::requestAppListSucceedMethond(QZRequest& request) {
    const Value& reply = request.result();
    // A refused refresh is only logged. Completion is left to the changes reply.
    if (!isSuccess(reply["code"])) {
        QZLOGF("logInfo:appChange list refresh not applied: %s", replyText(request).c_str());
        return;
    }
    QZDataManager::shareInstance().appListArray() = QZModelAppCommonInfo::recordsOfList(reply["apps"]);
}

void QZGetAppChangesRequest::requestAppListFail(QZRequest& request) {
    QZLOGF("logInfo:appChange%s,%s", bodyKeys(request).c_str(),
           request.error() ? request.error()->description().c_str() : "unknown error");
}

// ---- changes replies

void QZGetAppChangesRequest::requestSucceedMethondGC(QZRequest& request) {
    // The overlay is hidden before processing, so it goes away whatever the reply holds.
    hideOverlay();
    processDataResponseOfGetAppChangesAccordPkgNameAndEdition(request);
}

void QZGetAppChangesRequest::requestFailGC(QZRequest& request) {
    QZLOGF("logInfo:appChange changes failed: %s",
           request.error() ? request.error()->description().c_str() : "unknown error");
    postCompleted(false);
    // A failed changes request answers a calling application with 101.
    answerIfMarked(101);
    hideOverlay();
    QZUserNotice::shared().showDialog(std::string(), QZLocalizedString("QZRequest_server_connect_error"));
}

void QZGetAppChangesRequest::processDataResponseOfGetAppChangesAccordPkgNameAndEdition(QZRequest& request) {
    auto& manager = QZDataManager::shareInstance();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    std::vector<std::string> deletedNames;
    std::vector<std::string> policies;
    std::vector<std::string> namesWithPolicy;

    // On 11.0 and later the plug-in list is cached here too, before the records are read.
    if (QZDatabaseOperation::systemVersionFloat() >= 11.0f && !manager.lmappArray())
        manager.setLmappArray(std::make_shared<const QZTmApp::List>(QZDatabaseOperation::sharedInstance().getPlugInAppList()));

    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelGetChangesAccordPkgName>(request.result(), &error);
    // Each of the three outcomes (unreadable reply, refused code, applied reply) still runs the
    // trailing database sync, new-version notice and report below.
    if (!model) {
        QZLOGF("logInfo:error ----- body keys %s, %s", bodyKeys(request).c_str(), error.c_str());
        postCompleted(false);
    } else if (!model->code || *model->code != 10) {
        // A reply without "code" is no success either.
        QZLOGF("logInfo:changes reply not applied: %s", replyText(request).c_str());
        postCompleted(false);
    } else {
        const Records changed = QZModelAppCommonInfo::recordsOfList(model->apps);
        commomInfoFromModel(*model, request.result()["userInfo"]);

        // The delete table name is set only while none is stored. The policy table name is
        // rewritten on every reply.
        if (!usableText(store.deleteAppsName()))
            if (auto name = userTable("allUserDeleteApps")) store.setDeleteAppsName(*name);
        const auto policyTable = userTable("appPolicyList");
        if (policyTable) store.setUserInstalledWithPolicyName(*policyTable);

        // A userType of "3" makes the policy strings be built for a common user.
        const bool isCommon = model->userInfo && model->userInfo->userType && *model->userInfo->userType == "3";
        // The deleted list is created only when missing, so entries from earlier replies stay. The
        // changed and normal lists are replaced on each reply.
        if (!manager.appStatusDeletedArray()) manager.setAppStatusDeletedArray(std::make_shared<Records>());
        manager.setAppFromChangedArray(std::make_shared<Records>(changed));
        manager.setAppStatusNormalArray(std::make_shared<Records>());
        auto normal = manager.appStatusNormalArray();
        auto deleted = manager.appStatusDeletedArray();

        // The framework's writes of this reply (valid-time settings, policies,
        // the legacy record) are one operation: each file is still replaced
        // whole, and all of them become durable together, once per file
        // system, before the reply is answered (not one sync per file).
        foundation::files::SyncScope durable;
        // Each write is called before `&& handedOver`, so a failed write never short-circuits the
        // later ones.
        bool handedOver = true;  // every framework write done (a failed one logs its own line)

        Records withPolicy;
        auto& operation = QZDatabaseOperation::sharedInstance();
        for (const auto& record : changed) {
            const std::string pkg = record->pkgName.value_or("");
            // Names that are not a single path component, such as "a/b", are skipped before any
            // policy or file step uses them.
            if (!foundation::files::isSinglePathComponent(pkg)) {
                QZLOGF("logInfo:application record skipped: unusable package name of length %zu", pkg.size());
                continue;
            }
            std::optional<std::string> policy;
            // H5 applications get no policy string.
            if (!record->isH5App())
                policy = operation.dealWithPolicyString(Value(), record->appPolicyConfig, model->global, isCommon);
            const bool counts = usableText(policy);
            auto takePolicy = [&] {
                if (!counts) return;
                policies.push_back(*policy);
                namesWithPolicy.push_back(pkg);
                withPolicy.push_back(record);
            };
            // Statuses 1 and 2 both keep the policy, turn off the valid time and count as normal.
            // Status 0 counts as deleted. Any other value, including a missing one read as -1, is
            // ignored.
            const std::int64_t status = record->appStatus.value_or(-1);
            if (status == 2) {
                handedOver = veskit::QZSandboxSDK::setValidTimeEnable(false, 0, 0, pkg) && handedOver;
                takePolicy();
                normal->push_back(record);
            } else if (status == 1) {
                takePolicy();
                normal->push_back(record);
                handedOver = veskit::QZSandboxSDK::setValidTimeEnable(false, 0, 0, pkg) && handedOver;
            } else if (status == 0) {
                if (!pkg.empty()) {
                    deleted->push_back(record);
                    deletedNames.push_back(pkg);
                }
            }
        }

        // The policy table is emptied and refilled as one change.
        if (auto db = Rowbase::shareDatabase(); db && policyTable) {
            // The table is emptied, or created when absent, and then refilled. A result other than
            // empty from the insert counts as failure, and the rollback keeps the previous rows.
            db->vt_inTransaction([&](bool& rollback) {
                bool ok = db->vt_isExistTable(*policyTable) ? db->vt_deleteAllDataFromTable(*policyTable)
                                                            : db->vt_createTable(*policyTable, QZModelAppCommonInfo::reflection());
                if (ok && !withPolicy.empty()) ok = db->vt_insertTable(*policyTable, withPolicy).empty();
                if (!ok) {
                    QZLOG("logInfo:policy table not refilled; the old rows stay");
                    rollback = true;
                }
            });
        }

        // Uninstalls run after the policy table is written, and policies are handed over in the
        // order the records came.
        for (const auto& name : deletedNames) QZH5Applications::unstallApplication(name);
        for (const auto& text : policies) handedOver = qzpolicy::handPolicyToFramework(text) && handedOver;
        // Legacy entries stay only for packages that received a policy in this reply.
        clearAppGroupForPrevious(namesWithPolicy);
        // A failure is logged; the reply is still answered as processed.
        if (!durable.commit())
            QZLOG("logInfo:changes reply: the framework's files are written but not known to be on storage");
        else if (!handedOver)
            QZLOG("logInfo:changes reply: not every policy or valid time reached the framework");
        // YES is posted even when the files are not confirmed on storage or a hand-over failed.
        postCompleted(true);
        hideOverlay();
    }

    manager.syncDatabaseForInstalledArrayAndDeletedArray();
    foundation::NotificationCenter::defaultCenter().post("QZAppNewVersionRequestNotification",
                                                         Value(Value::Dictionary{{"fromVoip", Value("NO")}}));
    QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
}

void QZGetAppChangesRequest::commomInfoFromModel(const QZModelGetChangesAccordPkgName& model,
                                                 const Value& userInfo) {
    (void)model;
    (void)qzuserinfo::storeUserInfo(userInfo, qzuserinfo::UserTypeRule::ThreeOrFour);
}

void QZGetAppChangesRequest::clearAppGroupForPrevious(const std::vector<std::string>& pkgNames) {
    const Value legacy = QZAppGroupUtil::getTheLowerAppMesInAppGroup();
    const auto* bundles = legacy.asArray();
    // A legacy record that is not an array, or an empty one, leaves everything unchanged.
    if (!bundles || bundles->empty()) return;
    Value::Array remaining;
    for (const auto& bundle : *bundles) {
        const auto* id = bundle.asString();
        // Non-string entries are neither kept nor cleared, so they drop out of the rewritten
        // record.
        const bool kept = id && std::find(pkgNames.begin(), pkgNames.end(), *id) != pkgNames.end();
        if (kept) {
            remaining.push_back(bundle);
        } else if (id) {
            QZAppGroupUtil::clearThePolicyOfLowerRYNWithBundleID(*id);
        }
    }
    // Example: legacy ["a", "b"] with names ["a"] clears "b" and writes {"appBundles": ["a"]}.
    // With names [] both are cleared and ["noLowerRYNApp"] is written.
    if (remaining.empty()) remaining.emplace_back("noLowerRYNApp");
    (void)QZAppGroupUtil::writeDataToLowerAppGroup(Value(Value::Dictionary{{"appBundles", Value(std::move(remaining))}}));
}
