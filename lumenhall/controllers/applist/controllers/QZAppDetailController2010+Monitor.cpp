// The detail's install-state ticks: what the device shows of the one
// application, by system band, and what an install seen through is written.

#include <algorithm>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/InstalledApps/QZTmApp.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Application.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

bool usable(const std::optional<std::string>& text) { return text && !text->empty(); }

// A text member of a dictionary answer; nothing when absent, null or no text.
std::optional<std::string> textOf(const Value::Dictionary& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isString()) return std::nullopt;
    return it->second.stringValue();
}

// The engine version stood in for an unknown engine on both sides.
constexpr const char* kUnknownEngine = "1.0.0.666";

}  // namespace

std::string QZAppDetailController2010::serverVersion(const std::optional<std::string>& base) const {
    const std::string version = base.value_or("");
    if (appInfoModel_ && usable(appInfoModel_->engineVersion))
        return QZVersionTool::standVersionFromVersion(version, *appInfoModel_->engineVersion);
    return version;
}

bool QZAppDetailController2010::judgeTheModel(const QZModelAppCommonInfo& record, const Records& list) {
    bool found = false;
    for (const auto& other : list)
        if (other && other->pkgName == record.pkgName) found = true;
    return found;
}

bool QZAppDetailController2010::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(
    const std::string& pkgName, const std::string& serverVersion) {
    bool newer = false;
    for (const auto& app : QZDatabaseOperation::sharedInstance().getPlugInAppList())
        if (app && app->bundleIdentifier == pkgName)
            newer = QZDatabaseOperation::sharedInstance().checkTheUpdate(app->shortVersionString, serverVersion);
    return newer;
}

void QZAppDetailController2010::appBecomeActiveAppDetail() {
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZAppDetailController2010::appEnterBackgroundAppDetail() {
    if (refreshTimer_) refreshTimer_->enterBackground();
}

void QZAppDetailController2010::refreshTimerMethond() {
    if (isOffTimer_ || !appInfoModel_) return;
    if (removedPage_) return;  // the application no longer exists: nothing to follow
    if (isH5App_) {
        const auto installed = QZH5Applications::installedVersion(pkgName());
        if (installed) {
            appState_ = kStateInstalled;
            if (QZDatabaseOperation::sharedInstance().checkTheUpdate(appInfoModel_->versionName, installed, false))
                appState_ = kStateUpdate;
            isInstallingH5App_ = false;
        } else {
            appState_ = isInstallingH5App_ ? kStateInstalling : kStateNotInstalled;
        }
    } else {
        const float version = QZDatabaseOperation::systemVersionFloat();
        if (version >= 11 && version < 12) refreshTimerMethondForiOS11();
        else if (version >= 12) timeRefreshFunctionForiOS12();
        else refreshTimerMethondForLowerThan11();
    }
    if (appState_ == kStateUpdate && isOffShelf()) appState_ = kStateNotInstalled;
    setTheAppStateOnButton();
}

bool QZAppDetailController2010::isOffShelf() const {
    const auto table = QZLocalPersistenceUtil::sharedInstance().deleteAppsName();
    auto db = Rowbase::shareDatabase();
    if (!db || !usable(table) || !db->vt_isExistTable(*table)) return false;
    Records rows;
    for (const auto& stored : db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection()))
        if (auto r = std::dynamic_pointer_cast<QZModelAppCommonInfo>(stored)) rows.push_back(std::move(r));
    const Records offShelf = QZModelAppCommonInfo::checkTheDeleteArray(rows);
    return std::any_of(offShelf.begin(), offShelf.end(),
                       [&](const Record& r) { return r && r->pkgName == appInfoModel_->pkgName; });
}

void QZAppDetailController2010::refreshTimerMethondForLowerThan11() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string pkg = pkgName();
    const bool installed = operation.applicationIsInstalled(pkg);
    const std::string local = textOf(operation.applicationWithBundleID(pkg), "version").value_or("");
    if (!installed) {
        appState_ = kStateNotInstalled;
        return;
    }
    for (const auto& entry : operation.getInstallingApplicationMessage())
        if (entry["bundleID"].isString() && entry["bundleID"].stringValue() == pkg) {
            appState_ = kStateInstalling;
            markInstall_ = 1;
            return;
        }
    const bool wrappedLocal = QZVersionTool::isSafeAppFromVersion(local);
    if (appInfoModel_->appSort == "1") {
        if (wrappedLocal) {
            writeInstalledRecord();
            appState_ = kStateInstalled;
            if (operation.checkTheUpdate(serverVersion(appInfoModel_->versionName), local)) appState_ = kStateUpdate;
        } else {
            appState_ = kStateNotInstalled;
        }
    } else if (wrappedLocal) {
        appState_ = kStateNotInstalled;
        if (operation.checkTheUpdate(appInfoModel_->versionName, local)) appState_ = kStateUpdate;
    } else {
        writeInstalledRecord();
        appState_ = kStateInstalled;
        if (operation.checkTheUpdate(appInfoModel_->versionName, local, false)) appState_ = kStateUpdate;
    }
    if (appState_ != kStateInstalled) return;
    // The engine counts only when the version code has one to go with.
    std::string server = appInfoModel_->versionCode.value_or("");
    if (usable(appInfoModel_->engineVersion) && usable(appInfoModel_->versionCode))
        server = QZVersionTool::standVersionFromVersion(server, *appInfoModel_->engineVersion);
    if (iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(pkg, server)) appState_ = kStateNotInstalled;
}

void QZAppDetailController2010::refreshTimerMethondForiOS11() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string pkg = pkgName();
    if (!operation.pluginAppWithBundleID(pkg).empty()) {
        timeRefreshFunctionForiOS12();
        return;
    }
    Records one{appInfoModel_};
    const auto states = operation.getInstalledArriOS11(one);
    if (Value(appInfoModel_->appSort.value_or("")).intValue() != 1 || !operation.applicationIsInstalledForiOS11(pkg)) {
        appState_ = kStateNotInstalled;
        return;
    }
    if (judgeTheModel(*appInfoModel_, states.installingArr)) {
        appState_ = kStateInstalling;
        markInstall_ = 1;
        return;
    }
    std::shared_ptr<const QZTmApp> copy;
    for (const auto& app : operation.getPlugInAppList())
        if (app && app->bundleIdentifier == pkg) copy = app;
    const std::string scheme = appInfoModel_->urlScheme.value_or("") + "://";
    if (copy && copy->shortVersionString == appInfoModel_->versionCode &&
        !ui::Application::shared().canOpenURL(scheme))
        return;
    Value::Dictionary result;
    if (copy) {
        const std::string u =
            QZVersionTool::standVersionFromLMApp(copy->shortVersionString ? Value(*copy->shortVersionString) : Value(),
                                                 copy->qzeVersion ? Value(*copy->qzeVersion) : Value())
                .value_or("");
        const std::string z = QZVersionTool::standVersionFromVersion(appInfoModel_->versionCode.value_or(""),
                                                                     appInfoModel_->engineVersion.value_or(""));
        if (!operation.checkTheUpdate(z, u) && u != z) return;
        if (usable(copy->shortVersionString)) result["version"] = Value(*copy->shortVersionString);
        result["app_sort"] = Value("Y");
    } else {
        result = operation.applicationWithBundleIDForiOS11(pkg);
    }
    const bool wrappedRecord = textOf(result, "app_sort") == "Y";
    // An "appSort" of another text than "1" (that still reads as 1): the framework's record means not installed.
    if (variant_.readsSortTextOn11 && appInfoModel_->appSort != "1") {
        if (wrappedRecord) {
            appState_ = kStateNotInstalled;
            return;
        }
        writeInstalledRecord();
        appState_ = kStateInstalled;
        if (operation.checkTheUpdate(appInfoModel_->versionName, textOf(result, "version").value_or(""), false))
            appState_ = kStateUpdate;
        return;
    }
    if (!wrappedRecord) {
        appState_ = kStateNotInstalled;
        return;
    }
    writeInstalledRecord();
    appState_ = kStateInstalled;
    const std::string local = textOf(result, "version").value_or("");
    std::string base = local.substr(0, local.find('#'));
    std::optional<std::string> engine;
    if (copy && copy->qzeVersion) engine = QZVersionTool::qzeVersionHandle(*copy->qzeVersion);
    if (!QZVersionTool::isSafeAppFromVersion(local)) {
        engine = QZVersionTool::qzeVersionHandle(engine.value_or(""));
        base = QZVersionTool::standVersionFromVersion(local, *engine);
    }
    if (operation.checkTheUpdate(serverVersion(appInfoModel_->versionName), base)) appState_ = kStateUpdate;
    if (!usable(engine)) {
        appState_ = kStateInstalled;
        if (operation.checkTheUpdate(
                QZVersionTool::standVersionFromVersion(appInfoModel_->versionName.value_or(""), kUnknownEngine),
                QZVersionTool::standVersionFromVersion(local, kUnknownEngine)))
            appState_ = kStateUpdate;
    }
}

void QZAppDetailController2010::timeRefreshFunctionForiOS12() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string pkg = pkgName();
    appState_ = kStateNotInstalled;
    const auto host = operation.pluginAppWithBundleID(pkg);
    if (!host.empty()) {
        const std::string server = serverVersion(appInfoModel_->versionName);
        const std::string local = textOf(host, "version").value_or("");
        if (server == local) {
            appState_ = kStateInstalled;
        } else if (QZVersionTool::isSafeAppFromVersion(server) != QZVersionTool::isSafeAppFromVersion(local)) {
            return;
        } else if (operation.checkTheUpdate(server, local)) {
            appState_ = kStateUpdate;
        } else {
            return;
        }
        writeInstalledRecord();
        return;
    }
    if (const auto missing = QZGetAppChangesRequest::sharedInstance()->iOS11InstalledArray())
        for (const auto& param : *missing)
            if (param["pkgName"].isString() && param["pkgName"].stringValue() == pkg) appState_ = kStateUpdate;
}

void QZAppDetailController2010::writeInstalledRecord() {
    if (markInstall_ != 1 || !appInfoModel_ || !appInfoModel_->pkgName) return;
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    auto db = Rowbase::shareDatabase();
    if (db && usable(table)) {
        const std::string& pkg = *appInfoModel_->pkgName;
        const bool exists =
            !db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), "WHERE pkgName = ?", {Value(pkg)}).empty();
        const bool written = exists ? db->vt_updateTable(*table, *appInfoModel_, "WHERE pkgName = ?", {Value(pkg)})
                                    : db->vt_insertTable(*table, *appInfoModel_);
        if (!written) QZLOG("logInfo:the installed row was not written");
    }
    QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
    markInstall_ = 0;
}
