/*
 * Decides a detail screen's install state for one record (1 not installed, 2 installed, 3 update,
 * 4 installing). It compares the server versions on the record with what the device reports
 * through QZDatabaseOperation, using one decision routine per system band. A
 * QZAppDetailStateVariant holds five flags that switch single branches, and three fixed variants
 * are defined here. decideOn11 hands over to decideOn12 whenever the device has a plug-in host
 * record for the package. writeBack persists the record to the user's table and notifies the
 * server, but only while markInstall_ is 1, and it clears the mark.
 */
#include "controllers/applist/QZAppDetailInstallState.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/InstalledApps/QZTmApp.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Application.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"
#include "utility/version/QZVersionTool.h"
#include "veskit/QZSandboxSDK.h"

using foundation::Value;

namespace {

constexpr std::uint64_t kNotInstalled = 1, kInstalled = 2, kUpdate = 3, kInstalling = 4;
// The engine version stood in for an unknown engine on both sides.
constexpr const char* kUnknownEngine = "1.0.0.666";

// An absent or empty text is unusable, so an engine join needs real text on that side.
bool usable(const std::optional<std::string>& text) { return text && !text->empty(); }

// A text member of a dictionary answer; nothing when absent, null or no text.
std::optional<std::string> textOf(const Value::Dictionary& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isString()) return std::nullopt;
    return it->second.stringValue();
}

}  // namespace

const QZAppDetailStateVariant QZAppDetailStateVariant::kLive{
    /*nativeUpdateBelow11=*/true,
    /*decidesNativeOn11=*/false,
    /*sameCodeNeedsClosedScheme=*/true,
    /*engineFromFramework=*/false,
    /*sortTextDecidesOn11=*/false,
};

const QZAppDetailStateVariant QZAppDetailStateVariant::kVey{
    /*nativeUpdateBelow11=*/false,
    /*decidesNativeOn11=*/true,
    /*sameCodeNeedsClosedScheme=*/false,
    /*engineFromFramework=*/true,
    /*sortTextDecidesOn11=*/false,
};

const QZAppDetailStateVariant QZAppDetailStateVariant::kOlder{
    /*nativeUpdateBelow11=*/true,
    /*decidesNativeOn11=*/false,
    /*sameCodeNeedsClosedScheme=*/true,
    /*engineFromFramework=*/false,
    /*sortTextDecidesOn11=*/true,
};

std::string QZAppDetailInstallState::pkgName() const { return record_->pkgName.value_or(""); }

// With a usable engine version, the base (empty when absent) is joined with it through
// standVersionFromVersion; otherwise the bare base is returned.
std::string QZAppDetailInstallState::fullVersion(const std::optional<std::string>& base) const {
    const std::string version = base.value_or("");
    if (usable(record_->engineVersion)) return QZVersionTool::standVersionFromVersion(version, *record_->engineVersion);
    return version;
}

// Equal strings are never newer, so checkTheUpdate is asked only about differing versions.
bool QZAppDetailInstallState::newer(const std::string& a, const std::string& b) {
    return a != b && QZDatabaseOperation::sharedInstance().checkTheUpdate(a, b);
}

// When several plug-in entries share the package name, the last one decides; with none, the answer
// is false.
bool QZAppDetailInstallState::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(
    const std::string& pkgName, const std::string& serverVersion) {
    bool answer = false;
    for (const auto& app : QZDatabaseOperation::sharedInstance().getPlugInAppList())
        if (app && app->bundleIdentifier == pkgName) answer = newer(app->shortVersionString.value_or(""), serverVersion);
    return answer;
}

void QZAppDetailInstallState::decideBelow11() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string pkg = pkgName();
    const bool installed = operation.applicationIsInstalled(pkg);
    const std::string local = textOf(operation.applicationWithBundleID(pkg), "version").value_or("");
    // Not installed wins first; an installing entry comes next and sets state 4 with markInstall_
    // 1; only then are the versions compared.
    if (!installed) {
        appState_ = kNotInstalled;
        return;
    }
    for (const auto& entry : operation.getInstallingApplicationMessage())
        if (entry["bundleID"].isString() && entry["bundleID"].stringValue() == pkg) {
            appState_ = kInstalling;
            markInstall_ = 1;
            return;
        }
    // A local version in the sandbox form marks the installed copy as wrapped.
    const bool wrappedLocal = QZVersionTool::isSafeAppFromVersion(local);
    // For appSort "1", only a wrapped local copy counts as this application. For any other
    // appSort, a wrapped copy is a different build: not installed, or update when the server
    // versionName is newer.
    if (record_->appSort == "1") {
        if (wrappedLocal) {
            writeBack();
            appState_ = kInstalled;
            if (newer(fullVersion(record_->versionName), local)) appState_ = kUpdate;
        } else {
            appState_ = kNotInstalled;
        }
    } else if (wrappedLocal) {
        appState_ = kNotInstalled;
        if (newer(record_->versionName.value_or(""), local)) appState_ = kUpdate;
    } else {
        writeBack();
        appState_ = kInstalled;
        // Only variants with nativeUpdateBelow11 (kLive and kOlder) report an update for a native
        // copy.
        if (variant_.nativeUpdateBelow11 && operation.checkTheUpdate(record_->versionName, local, false))
            appState_ = kUpdate;
    }
    // The downgrade check below applies only to an installed result.
    if (appState_ != kInstalled) return;
    // The engine counts only when the version code has one to go with.
    std::string server = record_->versionCode.value_or("");
    if (usable(record_->engineVersion) && usable(record_->versionCode))
        server = QZVersionTool::standVersionFromVersion(server, *record_->engineVersion);
    // A plug-in copy whose short version is newer than the server's code demotes installed to not
    // installed.
    if (iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(pkg, server)) appState_ = kNotInstalled;
}

void QZAppDetailInstallState::decideOn11() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string pkg = pkgName();
    if (!operation.pluginAppWithBundleID(pkg).empty()) {
        decideOn12();
        return;
    }
    QZDatabaseOperation::Records one{record_};
    const auto states = operation.getInstalledArriOS11(one);
    // Wrapped when the appSort text reads as the integer 1.
    const bool wrapped = Value(record_->appSort.value_or("")).intValue() == 1;
    // Not installed on the 11 check always gives 1. A native record also gives 1, unless the
    // variant has decidesNativeOn11 (only kVey).
    if (!operation.applicationIsInstalledForiOS11(pkg) || (!wrapped && !variant_.decidesNativeOn11)) {
        appState_ = kNotInstalled;
        return;
    }
    for (const auto& r : states.installingArr)
        if (r && r->pkgName == record_->pkgName) {
            appState_ = kInstalling;
            markInstall_ = 1;
            return;
        }
    std::shared_ptr<const QZTmApp> copy;
    bool sameCode = false;
    // copy ends as the last plug-in entry for the package; sameCode is set if any entry's short
    // version equals the record's versionCode.
    for (const auto& app : operation.getPlugInAppList()) {
        if (!app || app->bundleIdentifier != pkg) continue;
        copy = app;
        if (app->shortVersionString == record_->versionCode) sameCode = true;
    }
    // With a matching code the routine returns and leaves appState_ as it was. For variants with
    // sameCodeNeedsClosedScheme it returns only when "<urlScheme>://" cannot be opened.
    if (sameCode && (!variant_.sameCodeNeedsClosedScheme ||
                     !ui::Application::shared().canOpenURL(record_->urlScheme.value_or("") + "://")))
        return;
    Value::Dictionary local;
    if (copy) {
        const std::string q =
            QZVersionTool::standVersionFromLMApp(copy->shortVersionString ? Value(*copy->shortVersionString) : Value(),
                                                 copy->qzeVersion ? Value(*copy->qzeVersion) : Value())
                .value_or("");
        const std::string x = QZVersionTool::standVersionFromVersion(record_->versionCode.value_or(""),
                                                                     record_->engineVersion.value_or(""));
        // Goes on only when the server's joined version x equals the copy's q or is newer; an
        // older x leaves appState_ unchanged.
        if (!newer(x, q) && q != x) return;
        if (usable(copy->shortVersionString)) local["version"] = Value(*copy->shortVersionString);
        // A plug-in copy is taken as a confirmed wrapped install.
        local["app_sort"] = Value("Y");
    } else {
        local = operation.applicationWithBundleIDForiOS11(pkg);
    }
    const auto version = textOf(local, "version");
    const bool confirmed = textOf(local, "app_sort") == "Y";
    // Native records take this path, and under kOlder so does any record whose appSort text is not
    // exactly "1". Here a confirmed wrapped copy means this build is not installed.
    if (!wrapped || (variant_.sortTextDecidesOn11 && record_->appSort != "1")) {
        if (confirmed) {
            appState_ = kNotInstalled;
            return;
        }
        writeBack();
        appState_ = kInstalled;
        if (newer(record_->versionName.value_or(""), version.value_or(""))) appState_ = kUpdate;
        return;
    }
    // A wrapped record needs a confirmed wrapped copy on the device.
    if (!confirmed) {
        appState_ = kNotInstalled;
        return;
    }
    writeBack();
    appState_ = kInstalled;
    const std::string v = version.value_or("");
    // Only kVey takes this branch.
    if (variant_.engineFromFramework) {
        // The installed version with an engine: the application part of a sandbox
        // version, any other "#" form as it is, else joined with the recorded engine.
        std::string installed = v;
        if (QZVersionTool::isSafeAppFromVersion(v)) installed = v.substr(0, v.find('#'));
        else if (v.find('#') == std::string::npos)
            installed = v + "#qze" + veskit::QZSandboxSDK::qzeVersion(pkg).value_or("(null)");
        if (newer(fullVersion(record_->versionName), installed)) appState_ = kUpdate;
        return;
    }
    // The part of v before the first '#', or all of v when it has none.
    std::string base = v.substr(0, v.find('#'));
    std::optional<std::string> engine;
    if (copy && copy->qzeVersion) engine = QZVersionTool::qzeVersionHandle(*copy->qzeVersion);
    // For a non-sandbox local version, the copy's engine (or the empty text) is normalised and
    // joined back onto the full v.
    if (!QZVersionTool::isSafeAppFromVersion(v)) {
        engine = QZVersionTool::qzeVersionHandle(engine.value_or(""));
        base = QZVersionTool::standVersionFromVersion(v, *engine);
    }
    if (operation.checkTheUpdate(fullVersion(record_->versionName), base)) appState_ = kUpdate;
    // With no usable engine, the earlier result is overridden: the check is redone with
    // kUnknownEngine joined onto both sides.
    if (!usable(engine)) {
        appState_ = kInstalled;
        if (operation.checkTheUpdate(
                QZVersionTool::standVersionFromVersion(record_->versionName.value_or(""), kUnknownEngine),
                QZVersionTool::standVersionFromVersion(v, kUnknownEngine)))
            appState_ = kUpdate;
    }
}

void QZAppDetailInstallState::decideOn12() {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const std::string pkg = pkgName();
    // Starts from not installed, so each early return below leaves state 1 and skips writeBack.
    appState_ = kNotInstalled;
    const auto host = operation.pluginAppWithBundleID(pkg);
    if (!host.empty()) {
        const std::string server = fullVersion(record_->versionName);
        const std::string local = textOf(host, "version").value_or("");
        // Equal strings mean installed. A sandbox-form mismatch between server and local leaves
        // not installed. A newer server version means update, and an older one leaves not
        // installed.
        if (server == local) {
            appState_ = kInstalled;
        } else if (QZVersionTool::isSafeAppFromVersion(server) != QZVersionTool::isSafeAppFromVersion(local)) {
            return;
        } else if (operation.checkTheUpdate(server, local)) {
            appState_ = kUpdate;
        } else {
            return;
        }
        writeBack();
        return;
    }
    // Without a host record, a package listed in the request's iOS11InstalledArray is shown as an
    // update.
    if (const auto missing = QZGetAppChangesRequest::sharedInstance()->iOS11InstalledArray())
        for (const auto& param : *missing)
            if (param["pkgName"].isString() && param["pkgName"].stringValue() == pkg) appState_ = kUpdate;
}

void QZAppDetailInstallState::writeBack() {
    // Acts once per mark: markInstall_ is reset to 0 at the end, so later calls return here until
    // it is set to 1 again.
    if (markInstall_ != 1 || !record_->pkgName) return;
    const auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    auto db = Rowbase::shareDatabase();
    // Without a database or a usable table name the row is skipped, yet the server is still
    // notified and the mark cleared.
    if (db && usable(table)) {
        const std::string& pkg = *record_->pkgName;
        // An existing row for the package is updated in place, otherwise one is inserted; a failed
        // write is only logged.
        const bool exists =
            !db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection(), "WHERE pkgName = ?", {Value(pkg)}).empty();
        const bool written = exists ? db->vt_updateTable(*table, *record_, "WHERE pkgName = ?", {Value(pkg)})
                                    : db->vt_insertTable(*table, *record_);
        if (!written) QZLOG("logInfo:the installed row was not written");
    }
    QZSendAppInfoToServerRequest::sharedInstance()->requestOfSendAppsMessageToServer();
    markInstall_ = 0;
}
