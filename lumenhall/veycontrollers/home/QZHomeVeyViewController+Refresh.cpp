// The alternative home screen's 5-second refresh: the tick by system version,
// the clicked applications brought up to date, the installed count and what
// its publication writes and reports.
#include <algorithm>
#include <set>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/QZHomeTables.h"
#include "controllers/home/QZHomeViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/View.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"

using qzhome::pkgOf;
using foundation::Value;

namespace {

using Records = QZHomeVeyViewController::Records;

// Gives the rows of the named table. A name that is absent or empty yields no rows, so callers
// need no check of their own when the store has no table name.
Records tableRows(const std::optional<std::string>& name) {
    return name && !name->empty() ? qzhome::readTable(*name) : Records{};
}

// Equal only when both are present and the same.
bool sameValue(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }

}  // namespace

// Chooses the tick by system version. For example, 11.4 takes the iOS 11 path, 12.0 and above take
// the iOS 12 path, and 10.3 takes the data manager's refresh.
void QZHomeVeyViewController::refreshTimerMethond() {
    const float v = QZDatabaseOperation::systemVersionFloat();
    if (v >= 11.0f && v < 12.0f)
        timeRefreshFunctionForiOS11Home(appListArray_);
    else if (v >= 12.0f)
        timeRefreshFunctionForiOS12Home(appListArray_);
    else
        timerRefreshFunction();
}

// The empty state goes up first when there are no clicked applications. The data manager's refresh
// is then given the clicked, installed and installing lists, with H5 apps left out.
// finishTick(false) merges the result into the grid.
void QZHomeVeyViewController::timerRefreshFunction() {
    if (appListArray_.empty()) createTheViewAtNoDateState();
    QZDataManager::shareInstance().timerRefreshFunction(appListArray_, installedArray_, installingArray_,
                                                        QZDataManager::H5Apps::LeftOut);
    finishTick(false);
}

// Replaces both the installing and the installed list with the split that the database gives for
// the candidates. finishTick(false) then merges them into the grid.
void QZHomeVeyViewController::timeRefreshFunctionForiOS11Home(Records candidates) {
    auto states = QZDatabaseOperation::sharedInstance().getInstalledArriOS11(candidates);
    installingArray_ = std::move(states.installingArr);
    installedArray_ = std::move(states.installedArr);
    finishTick(false);
}

void QZHomeVeyViewController::timeRefreshFunctionForiOS12Home(Records candidates) {
    Records hosts = QZDatabaseOperation::sharedInstance().pluginAppsIn(candidates).value_or(Records{});
    // Read after the plug-in query, which takes the hosts out of it.
    const auto known = QZGetAppChangesRequest::sharedInstance()->iOS11InstalledArray();
    const Records fromGroup =
        QZHomeViewController::getTheNewMessageOfAppIniOS11With(known ? *known : Value::Array{}, candidates);
    // The installed list is the plug-in hosts first, then the applications known from the group.
    // The grid is merged here and nil entries are dropped, so finishTick is told the merge is
    // done.
    installedArray_ = std::move(hosts);
    installedArray_.insert(installedArray_.end(), fromGroup.begin(), fromGroup.end());
    operationTheArray(allDataArray_, installingArray_, installedArray_);
    QZDataManager::deleteNilFromArray(allDataArray_);
    finishTick(true);
}

// Unless the caller already merged, the lists are merged into the grid. An empty grid simply
// becomes installed followed by installing. The count comes from the installed list, not the grid.
// It is published only when it differs from the last one: a stored 3 and a new 3 publish nothing.
void QZHomeVeyViewController::finishTick(bool merged) {
    if (!merged) {
        if (!allDataArray_.empty()) {
            operationTheArray(allDataArray_, installingArray_, installedArray_);
        } else {
            allDataArray_ = installedArray_;
            allDataArray_.insert(allDataArray_.end(), installingArray_.begin(), installingArray_.end());
        }
    }
    if (!allDataArray_.empty()) {
        // Duplicates go before the comparison, because laidOut_ is built in adjustOfListNum from
        // the same deduplicated grid. A still-visible empty view forces a layout even when the
        // records match.
        allDataArray_ = pickupTheSameElementInArray(allDataArray_);
        // The tiles are laid out again only when what they show changed, and
        // not under a drag or an open delete confirmation.
        if ((layoutOf(allDataArray_) != laidOut_ || noDataView_) && !gridBusy()) showGrid();
    } else {
        createTheViewAtNoDateState();
    }
    const auto count = static_cast<std::int64_t>(installedArray_.size());
    if (appCountHome_ != count) publishCount(count);
}

// Pairs each record's package with whether it is installing. A tile that finishes installing flips
// its flag, so the layout differs and the grid is drawn again. A null record gives false.
QZHomeVeyViewController::Layout QZHomeVeyViewController::layoutOf(const Records& records) const {
    Layout layout;
    layout.reserve(records.size());
    for (const auto& r : records)
        layout.emplace_back(pkgOf(r), r && QZDataManager::judgeTheModel(*r, installingArray_));
    return layout;
}

// Stores the count and creates the count model if it is missing. It then passes the value to the
// observer that viewDidLoad sets up.
void QZHomeVeyViewController::publishCount(std::int64_t count) {
    appCountHome_ = count;
    if (!countModelHome_) countModelHome_ = std::make_shared<QZModelAppCommonInfo>();
    countModelHome_->count = count;
    if (countObserver_) countObserver_(Value(count));
}

// Reloads the clicked and installed lists from their tables, then runs a tick at once instead of
// waiting for the timer.
void QZHomeVeyViewController::refreshHomeVC() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    appListArray_ = tableRows(store.userClickedAppListName());
    installedArray_ = tableRows(store.clientUserFileName());
    refreshTimerMethond();
}

// Walks backwards so that erasing entry i shifts no entry that is still to be visited. A clicked
// entry is replaced by every listed row with its package whose versionCode or engineVersion
// differs, or is missing on either side. The listed rows go to the end. For example, clicked A
// with v1 and listed A with v2 ends as [..., listed A]. Entries without a package stay as they
// are.
QZHomeVeyViewController::Records QZHomeVeyViewController::updateAppClickedArr() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    Records clicked = tableRows(store.userClickedAppListName());
    const Records listed = tableRows(store.userAppListName());
    Records noted;
    for (auto i = clicked.size(); i-- > 0;) {
        const Record x = clicked[i];
        const std::string pkg = pkgOf(x);
        if (pkg.empty()) continue;
        bool replaced = false;
        for (const auto& y : listed) {
            if (pkgOf(y) != pkg) continue;
            const bool sameCode = sameValue(y->versionCode, x->versionCode);
            if (!sameCode || !sameValue(y->engineVersion, x->engineVersion)) {
                replaced = true;
                noted.push_back(y);
            }
        }
        if (replaced) clicked.erase(clicked.begin() + static_cast<std::ptrdiff_t>(i));
    }
    clicked.insert(clicked.end(), noted.begin(), noted.end());
    return clicked;
}

// Takes the records by value, lets the shared helper remove duplicates in place, and returns the
// result.
QZHomeVeyViewController::Records QZHomeVeyViewController::pickupTheSameElementInArray(Records records) {
    QZHomeViewController::pickupTheSameElementInArray(records);
    return records;
}

void QZHomeVeyViewController::appBecomeActive() {
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZHomeVeyViewController::appEnterBackground() { pauseRefreshTimer(); }

// Also called before leaving for the app center or the settings, so no tick runs under the pushed
// screen.
void QZHomeVeyViewController::pauseRefreshTimer() {
    if (refreshTimer_) refreshTimer_->enterBackground();
}
