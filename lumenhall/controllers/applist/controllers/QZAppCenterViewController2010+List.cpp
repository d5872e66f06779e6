// The app center's list request: the pages of "AppCenterAppList", their
// replies and failures, and the off-shelf applications a page brings back.
#include <exception>
#include <set>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/Workspace.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/RefreshControl.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZSessionServices.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

std::string replyText(const QZRequest& request) { return request.result().toJson().value_or("(unreadable)"); }

}  // namespace

void QZAppCenterViewController2010::updateData() {
    tableView()->setScrollEnabled(true);
    pageSize_ = QZAppListPaging::kPageSize;
    requestStyleAL_ = 0;
    try {
        // The reply answers this request only: one started later takes over.
        const bool sent =
            paging_.sendListRequestFor(sharedAs<QZAppCenterViewController2010>(), &QZAppCenterViewController2010::listGeneration_);
        if (sent) (void)qzoverlay::showOverlay(*this);
    } catch (const std::exception& e) {
        QZLOGF("exception:%s", e.what());
    }
}

void QZAppCenterViewController2010::endRefresh() {
    if (header_) header_->endRefreshing();
    if (footer_) footer_->endRefreshing();
}

void QZAppCenterViewController2010::processRequestAppListResponseDataSucceed(QZRequest& request) {
    const sys::Workspace::LookScope look;  // one look at the device for the whole reply
    QZSessionServices::hideAllHUDsForView(view(), true);
    endRefresh();
    const auto& reply = request.result();
    const auto code = request.resultCode();
    // A reply without "code" is no success either.
    if (!code || *code != 10) {
        QZLOGF("%s", replyText(request).c_str());
        createTheViewAtNoDateAndNoNetWithNetState(true);
        return;
    }
    auto& manager = QZDataManager::shareInstance();
    // The page this reply answers, not whatever the paging holds by now.
    if (QZAppListPaging::pageOfBody(request.httpBody()) == 1) manager.setAppListArray({});
    const Records received = QZModelAppCommonInfo::recordsOfList(reply["apps"]);
    manager.appListArray().insert(manager.appListArray().end(), received.begin(), received.end());
    isRequestDataSuccess_ = true;
    dealDeletedAppFromServerData(received);
    // The table's data below makes the update list again from the whole list
    // on the tabs tagged all and update, so there it is not made from the page first.
    const bool remadeBelow = selectBtnTag_ == kTabAll || selectBtnTag_ == kTabUpdate;
    if (selectBtnTag_ == updateTabTag() && !remadeBelow) upDateTheArrayOfUpdateArrayWith(received);
    setTheDateOfTabelView();
    showRowsOrEmptyPage();
    paging_.replyArrived(reply["hasMore"]);
    reloadTableView();
    checkAppListIsInstalledWriteToDataBase(manager.appListArray());
    refreshTimerMethond();
}

void QZAppCenterViewController2010::processRequestAppListResponseDataFailed(QZRequest& request) {
    QZSessionServices::hideAllHUDsForView(view(), true);
    endRefresh();
    // The next pull-up asks for the same page again.
    paging_.requestFailed(QZAppListPaging::pageOfBody(request.httpBody()));
    ProgressHUD::displayHudError(QZLocalizedString("QZRequest_server_connect_error"));
    if (!QZDataManager::shareInstance().appListArray().empty()) {
        removeNoDateOrNetView();
        return;
    }
    const int status = QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus();
    createTheViewAtNoDateAndNoNetWithNetState(status != 0);
}

void QZAppCenterViewController2010::dealDeletedAppFromServerData(const Records& page) {
    if (page.empty()) return;
    std::set<std::string> packages, versions;
    for (const auto& r : page) {
        if (!r) continue;
        if (r->pkgName) packages.insert(*r->pkgName);
        if (r->versionName) versions.insert(*r->versionName);
    }
    // Back on the shelf: both the package and the version name occur on the page (each anywhere on it).
    Records back;
    for (const auto& r : appDeleteArray_)
        if (r && r->pkgName && r->versionName && packages.count(*r->pkgName) && versions.count(*r->versionName))
            back.push_back(r);
    auto db = Rowbase::shareDatabase();
    const auto table = QZLocalPersistenceUtil::sharedInstance().deleteAppsName();
    if (db && table && !table->empty())
        for (const auto& r : back) db->vt_deleteTable(*table, "WHERE pkgName = ?", {foundation::Value(*r->pkgName)});
    std::erase_if(appDeleteArray_, [&](const Record& r) {
        return std::find(back.begin(), back.end(), r) != back.end();
    });
    const bool incomplete = std::any_of(appDeleteArray_.begin(), appDeleteArray_.end(), [](const Record& r) {
        return r && (r->appName.value_or("").empty() || r->iconFid.value_or("").empty());
    });
    if (db && (!back.empty() || incomplete)) QZDataManager::shareInstance().dealAppStatusDeletedInDataBase(*db, appDeleteArray_);
}
