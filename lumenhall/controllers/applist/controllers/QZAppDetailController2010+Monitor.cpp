// The detail's install-state ticks: what the device shows of the one
// application, by system band, and what an install seen through is written.

#include <algorithm>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZAppDetailInstallState.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

using foundation::Value;

namespace {

bool usable(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// True when any non-null record of `list` has the same pkgName as `record`. The loop runs through
// the whole list even after a match. An empty list gives false. Two absent pkgNames compare equal,
// so a record without a package matches any list entry that also lacks one.
bool QZAppDetailController2010::judgeTheModel(const QZModelAppCommonInfo& record, const Records& list) {
    bool found = false;
    for (const auto& other : list)
        if (other && other->pkgName == record.pkgName) found = true;
    return found;
}

bool QZAppDetailController2010::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(
    const std::string& pkgName, const std::string& serverVersion) {
    return QZAppDetailInstallState::iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(pkgName, serverVersion);
}

// Builds a new decision object on every call from the variant's state rules, the shown record,
// appState_ and markInstall_. Each band decision below goes through it.
QZAppDetailInstallState QZAppDetailController2010::installState() {
    return QZAppDetailInstallState(variant_.states, appInfoModel_, appState_, markInstall_);
}

void QZAppDetailController2010::appBecomeActiveAppDetail() {
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZAppDetailController2010::appEnterBackgroundAppDetail() {
    if (refreshTimer_) refreshTimer_->enterBackground();
}

// Runs on each timer tick and once from viewDidLoad for a native application. Ticks are skipped
// while isOffTimer_ is set, which the install flow's start sets and its finish or fail clears. For
// an H5 application the state comes from the H5 host's installed version: a newer server
// versionName makes it update, and no installed version makes it installing only while its package
// downloads. A native application picks a band: 11.4 goes to the iOS 11 rule, 12.0 and above to
// the iOS 12 rule, and 10.3 to the rule below 11.
void QZAppDetailController2010::refreshTimerMethond() {
    if (isOffTimer_ || !appInfoModel_) return;
    if (removedPage_) return;  // the application no longer exists: nothing to follow
    const sys::Workspace::LookScope look;  // one look at the device per tick
    if (isH5App_) {
        const auto installed = QZH5Applications::installedVersion(pkgName());
        if (installed) {
            appState_ = kStateInstalled;
            if (QZDatabaseOperation::sharedInstance().checkTheUpdate(appInfoModel_->versionName, installed, false))
                appState_ = kStateUpdate;
            isInstallingH5App_ = false;
        } else {
            // Installing only while its package downloads: after a failed
            // download it can be installed again.
            if (!QZDownloadH5FileHandle::sharedInstance()->isDownloading(pkgName())) isInstallingH5App_ = false;
            appState_ = isInstallingH5App_ ? kStateInstalling : kStateNotInstalled;
        }
    } else {
        // When the followed installs ask for a look, detection is refreshed before the band rule
        // reads it. Afterwards showIn overlays the followed installs on appState_ and
        // markInstall_.
        if (acceptedInstalls_.look()) QZAcceptedInstalls::refreshDetection();
        const float version = QZDatabaseOperation::systemVersionFloat();
        if (version >= 11 && version < 12) refreshTimerMethondForiOS11();
        else if (version >= 12) timeRefreshFunctionForiOS12();
        else refreshTimerMethondForLowerThan11();
        acceptedInstalls_.showIn(appState_, markInstall_);
    }
    // An off-shelf application offers no update, so a pending update shows as not installed. The
    // button always takes the final state.
    if (appState_ == kStateUpdate && isOffShelf()) appState_ = kStateNotInstalled;
    setTheAppStateOnButton();
}

// Reads the off-shelf table named by local persistence. It gives false when there is no database,
// no usable table name or no such table. Stored rows that are not application records are dropped.
// The remaining rows are filtered by checkTheDeleteArray and then matched on pkgName.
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

// Each band method hands its decision to QZAppDetailInstallState and does nothing without a
// record.
void QZAppDetailController2010::refreshTimerMethondForLowerThan11() {
    if (appInfoModel_) installState().decideBelow11();
}

void QZAppDetailController2010::refreshTimerMethondForiOS11() {
    if (appInfoModel_) installState().decideOn11();
}

void QZAppDetailController2010::timeRefreshFunctionForiOS12() {
    if (appInfoModel_) installState().decideOn12();
}
