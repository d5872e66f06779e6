#pragma once

// The app center: the company's managed applications under a bottom tab bar
// of three tabs (10000 all, 10001 mine, 10002 updates), one table of
// application rows, the update tip above it, and the empty-list or
// no-network page when there is nothing to show.
//
// The screen pages the server's list ("AppCenterAppList", 50 records a page;
// pull down to reload, pull up for the next page), keeps the data manager's
// lists and the user's tables in step with what it receives, builds the rows
// of each tab, and opens the application detail for a tapped row. The home
// screen makes it, sets "updateNum" (and, from its update reminder,
// "updateModel", which opens the updates tab) and pushes it.
//
// Split by concern:
//   QZAppCenterViewController2010.cpp         life cycle, tabs, swipes, rows, table
//   QZAppCenterViewController2010+Views.cpp   views and layout, tab looks, badge, tip, empty pages
//   QZAppCenterViewController2010+List.cpp   the list request, its replies, off-shelf sync, leave-time tables
//
// The install-state monitor, the row-state rules and the install flow work
// on this same screen through the hooks marked below.
//
// Twins of this list (the plain four-tab list) derive from it: they name
// their tabs (TabRole, in order from the left; tags from 10000), and
// override the virtual members that differ (their views and layout, the rows
// of each tab, the notice above the table, the empty-list page, the table's
// reload and the row tap). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/applist/QZAcceptedInstalls.h"
#include "controllers/applist/QZAppInstallFlow.h"
#include "controllers/applist/QZAppListPaging.h"
#include "controllers/applist/QZAppStateRules.h"
#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/applist/QZTickRecords.h"
#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"
#include "controllers/base/QZViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "utility/network/QZRequest.h"

namespace dispatch {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class NavigationController;
class RefreshFooter;
class RefreshHeader;
class SwipeGestureRecognizer;
}  // namespace ui
class QZModelAppCommonInfo;
class QZTabBarButton;

class QZAppCenterViewController2010 : public QZViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public QZAppCenterTableViewCellDelegate,
                                      public ui::GestureRecognizerDelegate,
                                      public QZRequestDelegate,
                                      public QZAppInstallFlowHost {
public:
    using Record = QZAppInstallFlowHost::Record;
    using Records = std::vector<Record>;

    static constexpr long kTabAll = 10000, kTabMine = 10001, kTabUpdate = 10002;
    static constexpr const char* kBackground = "0xEFEFF4";
    static constexpr double kTabBarHeight = 49;

    // What a tab lists; its title and images follow from it.
    enum class TabRole { All, Mine, Removed, Update };

    QZAppCenterViewController2010();
    ~QZAppCenterViewController2010() override;

    // Registers the class under "QZAppCenterViewController2010" with its
    // properties "updateNum" (long) and "updateModel".
    static void registerClass();

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    // ---- what the home screen sets before the push (effective when the view loads)
    long updateNum() const { return updateNum_; }
    void setUpdateNum(long n) { updateNum_ = n; }
    Record updateModel() const { return updateModel_; }
    void setUpdateModel(Record r) { updateModel_ = std::move(r); }

    // ---- tabs and rows
    void selectTheContentsOfTableView(ui::Control& tabButton);
    void handleSwipeAction(ui::SwipeGestureRecognizer& swipe);
    virtual void updateAppForHomeController();
    // Rebuilds the rows of the selected tab.
    virtual void setTheDateOfTabelView();
    // Rows of the mine tab from the off-shelf rows.
    void myAppData(const Records& offShelf);
    // Reloads the table and chooses between the no-more footer and the load-more footer.
    virtual void reloadTableView();
    bool cellFullOfTableView();
    virtual void adjustTheTableViewInUnauthorizedView(bool flag, long kind);
    // The update tip's text for `count` applications with a new version.
    static std::string updateNoticeText(std::size_t count);
    void refreshAPPCenterVC();
    // Runs the install operation for each record of the update list.
    void upDateAllAppMethond();
    // The records the installed test does not find and whose appSort is 1
    // leave, unless the installed table has them and their scheme opens.
    Records checkTheDeleteArray(const Records& records);

    // ---- the list request
    void updateData();
    void endRefresh();
    void processRequestAppListResponseDataSucceed(QZRequest& request);
    void processRequestAppListResponseDataFailed(QZRequest& request);
    void dealDeletedAppFromServerData(const Records& page);

    // ---- views (QZAppCenterViewController2010+Views.cpp)
    virtual void setupAppCenterViews();
    void setupTabBar();
    void setBottomButton(QZTabBarButton& button, bool selected);
    void setUpdateNumber(long number);
    virtual void createTheViewAtNoDateAndNoNetWithNetState(bool hasNet);
    void noNetClickToRequestDate(ui::Control& button);
    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<ui::View> tabBarView();
    std::shared_ptr<ui::View> contentView();
    std::shared_ptr<ui::View> topTipView();
    std::shared_ptr<ui::ImageView> tipImageView();
    std::shared_ptr<ui::Label> tipLabel();
    std::shared_ptr<ui::Label> tableFooterView();
    std::shared_ptr<ui::View> noDateOrNetView() const { return noDateOrNetView_; }
    std::shared_ptr<ui::RefreshHeader> refreshHeader() const { return header_; }
    std::shared_ptr<ui::RefreshFooter> refreshFooter() const { return footer_; }
    // The tab button of a tag (10000 on); null for another tag.
    std::shared_ptr<QZTabBarButton> tabButton(long tag) const;
    // The tabs from the left (tag 10000 + index), and the tags of the updates tab and the last tab.
    const std::vector<TabRole>& tabRoles() const { return tabRoles_; }
    long updateTabTag() const;
    long lastTabTag() const { return kTabAll + static_cast<long>(tabRoles_.size()) - 1; }
    // The tip's height while it shows: 62 on an iPad, 48 otherwise.
    static double tipHeight();

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& table) override;
    long numberOfRowsInSection(ui::TableView& table, long section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 90; }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return ui::TableView::kAutomaticDimension;
    }
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 4; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The swipes and the table's drag go together.
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }

    // ---- row delegate: the state button runs the install flow for the row's record and state
    void appCenterTableViewCell(QZAppCenterTableViewCell& cell, ui::Button& button) override;

    // ---- the install flow (list variant), made on first use
    std::shared_ptr<QZAppInstallFlow> installFlow();
    virtual const QZAppInstallVariant& installVariant() const { return QZAppInstallVariant::kList; }
    std::shared_ptr<ui::ViewController> installFlowScreen() override;
    // The record waits for its policy at the front of tempInstallingArray and its row shows pending.
    void installFlowDidStart(const Record& record) override;
    // The record's own pending entry goes (an H5 one joins the installing
    // list while its package downloads).
    void installFlowDidFinish(const Record& record) override;
    // The record's own pending entry goes.
    void installFlowDidFail(const Record& record) override;

    // ---- install states (QZAppCenterViewController2010+Monitor.cpp)

    // The install state a row of the record shows (QZAppStateRules over this list's arrays).
    virtual std::uint64_t appStateOfRecord(const Record& record);
    // Rebuilds the data manager's update list from `records`.
    virtual void upDateTheArrayOfUpdateArrayWith(const Records& records);
    // What the row rules read of this list now.
    virtual QZAppStateInputs stateInputs() const;
    // One tick of the monitor: refreshes the installed and installing lists by
    // system band (from 12 on, found on a global queue and installed on the
    // main thread), sets appCount when the installed count changed, then
    // rebuilds and reloads the rows on the main queue. Installs followed
    // since their pending display ended show as installing while the device
    // installs them.
    virtual void refreshTimerMethond();
    void timerRefreshFunction();
    void timeRefreshFunctionForiOS11(const Records& list);
    // `askDeviceFirst`: the cached plug-in lists are asked anew before they are read.
    void timeRefreshFunctionForiOS12(const Records& list, bool askDeviceFirst = false);
    // Writes the list's installed wrapped applications into the clicked table
    // (updated by package, else inserted) and reloads the clicked list from it.
    virtual void checkAppListIsInstalledWriteToDataBase(const Records& list);
    // The application became active or went to the background.
    virtual void appBecomeActiveAppList();
    virtual void appEnterBackgroundAppList();
    // Runs on every assignment of appCount: the installed table becomes the
    // installed array in one transaction, then the installed-application report goes out.
    virtual void appCountDidChange();
    // Removes H5 records the H5 host does not report installed and records of a package in `extra`.
    static void deleteTheSuperfluousAppIn(Records& list, const Records& extra);

    // ---- state
    QZAppListPaging& paging() { return paging_; }
    std::int64_t page() const { return paging_.page(); }
    bool isAllApps() const { return paging_.isAllApps(); }
    const std::string& pageSize() const { return pageSize_; }
    long selectBtnTag() const { return selectBtnTag_; }
    Records& tableViewDateArray() { return tableViewDateArray_; }
    Records& appListInstalledArray() { return appListInstalledArray_; }
    Records& appListInstallingArray() { return appListInstallingArray_; }
    Records& appDeleteArray() { return appDeleteArray_; }
    Records& tempInstallingArray() { return tempInstallingArray_; }
    Record targetModel() const { return targetModel_; }
    void setTargetModel(Record r) { targetModel_ = std::move(r); }
    std::int32_t requestStyleAL() const { return requestStyleAL_; }
    void setRequestStyleAL(std::int32_t style) { requestStyleAL_ = style; }
    std::int64_t appCount() const { return appCount_; }
    void setAppCount(std::int64_t count);
    bool isRequestDataSuccess() const { return isRequestDataSuccess_; }
    bool avoidClick() const { return avoidClick_; }
    bool avoidClikCell() const { return avoidClikCell_; }
    std::shared_ptr<dispatch::Timer> refreshTimer() const { return refreshTimer_ ? refreshTimer_->timer() : nullptr; }

protected:
    // A twin with its own tabs.
    explicit QZAppCenterViewController2010(std::vector<TabRole> tabs);
    // Registers the class T under `name` with the properties "updateNum" and "updateModel".
    template <class T>
    static void registerAs(const std::string& name);
    // A row of `section` is built with `state`, before it is filled.
    virtual void rowWillShow(long section, std::uint64_t state) {}

    // The off-shelf table's rows.
    static Records offShelfRows();
    void addObserver();
    void addGesture();
    // Puts the pull-to-refresh header and the load-more footer on the table shown.
    void attachRefreshControls();
    // Drops the table shown (from its superview too); tableView() then makes a new one.
    void dropTableView();
    void removeNoDateOrNetView();
    void showRowsOrEmptyPage();
    // The empty-list or no-network page's parts, made and filled but not laid
    // out; the earlier page goes first (without one, the retry is armed).
    struct NoDataPage {
        std::shared_ptr<ui::View> page;
        std::shared_ptr<ui::Button> button;  // the retry, taking touches only without a network
        std::shared_ptr<ui::ImageView> image;
        std::shared_ptr<ui::Label> note;
    };
    NoDataPage beginNoDateOrNetPage(bool hasNet);
    // With a network the rows empty; without, the table stops scrolling.
    void endNoDateOrNetPage(bool hasNet);
    // A tab switch, after the buttons took their looks and before the rows are rebuilt.
    virtual void tabDidChange() {}
    // Whether a tap on the row of `record` at `indexPath` opens nothing.
    virtual bool ignoresRowTap(ui::TableView& table, const ui::IndexPath& indexPath, const Record& record);
    // The row's state button was pressed (or the update of the home screen's record starts).
    void pressRowButton(QZAppCenterTableViewCell& cell);

private:
    // H5 applications whose package no longer downloads leave the installing list.
    void dropEndedH5Downloads();
    // The H5 package being downloaded joins the installing list (after
    // dropEndedH5Downloads); `h5` joins the installed list.
    void addDownloadAndH5(const Records& h5);
    void countInstalled();
    void refreshRowsSoon();
    void rebuildRowsAfterTick();
    void selectTab(long tag);
    void leaveTimeTables();
    // Removes the record's own entry from tempInstallingArray; true when it was there.
    bool dropPendingEntry(const Record& record);
    void loadMore();
    void pullDown();

    std::vector<TabRole> tabRoles_;

protected:

    QZAppListPaging paging_;
    std::string pageSize_ = QZAppListPaging::kPageSize;
    std::uint64_t listGeneration_ = 0;  // the list request started last
    long selectBtnTag_ = kTabAll;
    long updateNum_ = 0;
    Record updateModel_, targetModel_;
    Records tableViewDateArray_, appListInstalledArray_, appListInstallingArray_, appDeleteArray_,
        tempInstallingArray_;
    std::int32_t requestStyleAL_ = 0;
    std::int64_t appCount_ = 0;
    bool isRequestDataSuccess_ = false, avoidClick_ = false, avoidClikCell_ = false;
    bool noDatePageHasNet_ = false;  // the page shown is the empty-list one
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads
    std::shared_ptr<QZAppInstallFlow> installFlow_;
    QZAcceptedInstalls acceptedInstalls_;
    // What the clicked-table writes after the list replies have checked: a
    // further page checks its own records.
    QZClickedTableChecks clickedChecks_;
    // The update list's answers, kept from pass to pass.
    QZUpdateListKept updateListKept_;
    // The list's records as the ticks' background halves read them.
    std::shared_ptr<QZTickRecords> tickRecords_ = std::make_shared<QZTickRecords>();
    // The installed table as the installed count's observer last saved it.
    qzhome::KeptWrite installedWrite_;

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> tabBarView_, contentView_, topTipView_, noDateOrNetView_;
    std::shared_ptr<ui::ImageView> tipImageView_;
    std::shared_ptr<ui::Label> tipLabel_, tableFooterView_;
    std::shared_ptr<ui::LayoutConstraint> tipHeightConstraint_;
    std::vector<std::shared_ptr<QZTabBarButton>> tabButtons_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshFooter> footer_;
    std::weak_ptr<ui::NavigationController> navigation_;
};

template <class T>
void QZAppCenterViewController2010::registerAs(const std::string& name) {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<T>(name, "QZViewController");
    registry.property(name, "updateNum", &QZAppCenterViewController2010::setUpdateNum,
                      &QZAppCenterViewController2010::updateNum);
    registry.property(name, "updateModel", &QZAppCenterViewController2010::setUpdateModel,
                      &QZAppCenterViewController2010::updateModel);
}
