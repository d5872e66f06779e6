#pragma once

// The app center of the alternative screen set: one paged table of the
// company's applications ("AppCenterAppList", 50 a page; pull down for page
// 1, pull up for the next), each row with its install state and operation
// button, and a placeholder for an empty list (inside the table) or a missing
// network (over the screen, tap to retry). A row opens the alternative detail
// screen ("QZAppDetailVeyViewController", by its registered name, with the
// row's record and state); the button installs, updates or opens through the
// install flow's alternative variant.
//
// While it is shown the screen looks at the device every 5 seconds by system
// band and keeps its installed and installing arrays; each setting of the
// installed count rewrites the installed table and sends the
// installed-application report. After each list reply the installed
// applications of the list go into the clicked table. Going out of view it
// writes the installed, list and clicked tables; the clicked table loses the
// applications the list does not offer (and the framework their policies)
// only after this screen loaded every page of the list without an error.
//
// Split by concern:
//   QZAPPCenterVeyViewController.cpp           life cycle, views, placeholder, table, list requests
//   QZAPPCenterVeyViewController+Monitor.cpp   the tick, the count, row states, install-flow host, leave-time tables
//
// The home screen makes it with no arguments and pushes it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZAcceptedInstalls.h"
#include "controllers/applist/QZAppInstallFlow.h"
#include "controllers/applist/QZAppListPaging.h"
#include "controllers/applist/QZAppStateRules.h"
#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/base/QZViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "veycontrollers/applist/controllers/QZAppCenterVeyTableViewCell.h"

namespace dispatch {
class Timer;
}
namespace ui {
class Control;
class RefreshFooter;
class RefreshHeader;
}  // namespace ui
class QZModelAppCommonInfo;
class QZRequest;

class QZAPPCenterVeyViewController : public QZViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QZAppCenterVeyTableViewCellDelegate,
                                     public QZAppInstallFlowHost {
public:
    using Record = QZAppInstallFlowHost::Record;
    using Records = std::vector<Record>;

    static constexpr double kRowHeight = 85;

    QZAPPCenterVeyViewController();
    ~QZAPPCenterVeyViewController() override;

    // Registers the class under "QZAPPCenterVeyViewController".
    static void registerClass();

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- views
    void createTableView();
    void endRefresh();
    // The placeholder: YES the network is there but no data (inside the table,
    // the list emptied), NO no network (over the screen, tap to retry).
    void createTheViewAtNoDateAndNoNetWithNetState(bool hasNet);
    void noNetClickToRequestDate(ui::Control& button);

    // ---- table
    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // ---- requests and replies
    void updateData();
    void processRequestAppListResponseDataSucceed(QZRequest& request);
    void processRequestAppListResponseDataFailed(QZRequest& request);

    // ---- the row button: 3 update, 2 open, 1 install, other states nothing
    void clickButtonToOperateTheAppWith(QZAppCenterVeyTableViewCell& cell) override;

    // ---- install states (QZAPPCenterVeyViewController+Monitor.cpp)
    // One tick by system band (below 11, 11.x, 12 and later), then the count
    // and the table. Installs followed since their pending display ended show
    // as installing while the device installs them.
    void refreshTimerMethond();
    void timerRefreshFunction();
    void timeRefreshFunctionForiOS11(const Records& list);
    void timeRefreshFunctionForiOS12(const Records& list);
    void appBecomeActiveAppList();
    void appEnterBackgroundAppList();
    // The state the row of the record shows now.
    std::uint64_t appStateOfRecord(const Record& record) const;
    QZAppStateInputs stateInputs() const;
    // The installed applications of `list` into the clicked table; the clicked
    // array takes the table's rows when there are any.
    void checkAppListIsInstalledWriteToDataBase(const Records& list);
    // Sets appCount and the count carrier; the installed table becomes the
    // installed array and the installed-application report goes out.
    void setAppCount(std::int64_t count);
    void observeValueForKeyPath(const std::string& keyPath, const foundation::Value& value);
    // On "refreshVCAfterUpdateDatabase": the clicked array from its table.
    void refreshAPPCenterVC();
    // A new array: B's records, then each of A's whose package it lacks yet.
    static Records addDataFromAArr(const Records& a, const Records& b);

    // ---- the install flow (alternative list variant), made on first use
    std::shared_ptr<QZAppInstallFlow> installFlow();
    std::shared_ptr<ui::ViewController> installFlowScreen() override;
    // The record waits for its policy at the front of tempInstallingArray and its row shows loading.
    void installFlowDidStart(const Record& record) override;
    // The record's own entry leaves tempInstallingArray.
    void installFlowDidFinish(const Record& record) override;
    void installFlowDidFail(const Record& record) override;

    // ---- state
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<ui::View> noDateOrNetView() const { return noDateOrNetView_; }
    std::shared_ptr<ui::RefreshHeader> refreshHeader() const { return header_; }
    std::shared_ptr<ui::RefreshFooter> refreshFooter() const { return footer_; }
    QZAppListPaging& paging() { return paging_; }
    std::int64_t page() const { return paging_.page(); }
    bool isAllApps() const { return paging_.isAllApps(); }
    const std::string& pageSize() const { return pageSize_; }
    Record targetModel() const { return targetModel_; }
    std::int32_t requestStyleAL() const { return requestStyleAL_; }
    Records& appListDataArray() { return appListDataArray_; }
    Records& appListInstalledArray() { return appListInstalledArray_; }
    Records& appListInstallingArray() { return appListInstallingArray_; }
    Records& appClickedStoreArray() { return appClickedStoreArray_; }
    Records& tempInstallingArray() { return tempInstallingArray_; }
    std::shared_ptr<const foundation::Value::Array> ios12InstalledArray() const { return ios12InstalledArray_; }
    const std::shared_ptr<QZModelAppCommonInfo>& countModel() const { return countModel_; }
    std::int64_t appCount() const { return appCount_; }
    bool avoidClick() const { return avoidClick_; }
    bool avoidClikCell() const { return avoidClikCell_; }
    // Every page of the list arrived in this visit without an error.
    bool listComplete() const { return listComplete_; }
    std::shared_ptr<dispatch::Timer> refreshTimer() const { return refreshTimer_ ? refreshTimer_->timer() : nullptr; }

private:
    void pullDown();
    void loadMore();
    void removeNoDateOrNetView();
    void finishTick();
    void leaveTimeTables();
    void reloadClickedArray();
    bool dropPendingEntry(const Record& record);

    QZAppListPaging paging_;
    std::string pageSize_ = QZAppListPaging::kPageSize;
    std::uint64_t listGeneration_ = 0;  // the list request started last
    Record targetModel_;
    Records appListDataArray_, appListInstalledArray_, appListInstallingArray_, appClickedStoreArray_,
        tempInstallingArray_;
    std::shared_ptr<const foundation::Value::Array> ios12InstalledArray_;
    std::shared_ptr<QZModelAppCommonInfo> countModel_;
    std::int64_t appCount_ = 0;
    std::int32_t requestStyleAL_ = 0;
    bool avoidClick_ = false, avoidClikCell_ = false;
    // The pages since the last page 1 all arrived; and with the last one, the list is whole.
    bool chainComplete_ = false, listComplete_ = false;
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads
    std::shared_ptr<QZAppInstallFlow> installFlow_;
    QZAcceptedInstalls acceptedInstalls_;
    // What the clicked-table writes after the list replies have checked: a
    // further page checks its own records.
    QZClickedTableChecks clickedChecks_;
    // The list's records by package for the tick's extension-host questions,
    // grown with each further page.
    QZHostRecordsKept hostRecords_;
    // The installed table as the installed count's observer last saved it.
    qzhome::KeptWrite installedWrite_;

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> noDateOrNetView_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshFooter> footer_;
};
