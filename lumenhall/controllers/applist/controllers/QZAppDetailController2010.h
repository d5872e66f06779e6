#pragma once

// The application detail: one managed application in full, as a table of a
// header (icon, name, version and size, tags) and information rows
// (introduction, latest news, policy notices, delivery information; an H5
// application has no latest news), with one operation button at the bottom
// whose title follows the install state, and for an installed H5 application
// a delete item in the navigation bar.
//
// Its creator sets "appInfoModel" (required) and may set "appState" (the
// state it already knows, 0 to 4), then pushes it. On loading it asks the
// server for the current record ("getTheAppDetailMessage"): the reply
// replaces the record, stores the user fields and, for an installed
// application whose version is unchanged, hands its policy to the framework
// again; an application the server no longer has gets the removed page. A
// record without its package, version name or id asks nothing: the creator's
// record stays and only the log tells.
// While shown, a 5-second timer (in the run loop's default mode, so it waits
// while the table is dragged) follows the install state.
//
// Split by concern:
//   QZAppDetailController2010.cpp           life cycle, views, table, reply, delete, removed page
//   QZAppDetailController2010+Monitor.cpp   the install-state ticks by system band
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/applist/QZAcceptedInstalls.h"
#include "controllers/applist/QZAppDetailInstallState.h"
#include "controllers/applist/QZAppInstallFlow.h"
#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/base/QZViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "view/alert/QZAlertView.h"

namespace ui {
class BarButtonItem;
class Button;
class Control;
class ImageView;
class Label;
class TextView;
}  // namespace ui
class QZModelAppCommonInfo;
class QZRequest;

// How the detail screens differ beyond their pages (the install flow is the
// same detail flow for all of them).
struct QZAppDetailVariant {
    // For an installed application whose version is unchanged, a reply
    // without a policy text still shows the page (only the hand-over is
    // skipped); otherwise the reply ends there.
    bool showsPageWithoutPolicy;
    // How its install-state ticks decide.
    const QZAppDetailStateVariant& states;

    // The live detail and the older one.
    static const QZAppDetailVariant kLive;
    static const QZAppDetailVariant kOlder;
};

class QZAppDetailController2010 : public QZViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QZAlertViewDelegate,
                                  public QZAppInstallFlowHost {
public:
    using Record = QZAppInstallFlowHost::Record;
    using Records = std::vector<Record>;

    // Install states: 0 loading, 1 not installed, 2 installed, 3 update
    // available, 4 installing, 6 off shelf.
    static constexpr std::uint64_t kStateLoading = 0, kStateNotInstalled = 1, kStateInstalled = 2, kStateUpdate = 3,
                                   kStateInstalling = 4, kStateOffShelf = 6;
    static constexpr const char* kBackground = "0xEFEFF4";

    QZAppDetailController2010();
    ~QZAppDetailController2010() override;

    const QZAppDetailVariant& detailVariant() const { return variant_; }

    // Registers the class under "QZAppDetailController2010" with its
    // properties "appInfoModel" and "appState" (std::uint64_t).
    static void registerClass();

    // ---- what the creator sets (plain setters)
    Record appInfoModel() const { return appInfoModel_; }
    void setAppInfoModel(Record record) { appInfoModel_ = std::move(record); }
    std::uint64_t appState() const { return appState_; }
    void setAppState(std::uint64_t state) { appState_ = state; }

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    // ---- table
    long numberOfSectionsInTableView(ui::TableView& table) override;
    long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 100; }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return ui::TableView::kAutomaticDimension;
    }
    std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 4; }
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // ---- actions
    // The operation button: runs the install, update or open flow.
    void clickButtonToOperationMethond(ui::Control& button);
    // ---- the install flow (detail variant), made on first use
    std::shared_ptr<QZAppInstallFlow> installFlow();
    std::shared_ptr<ui::ViewController> installFlowScreen() override;
    // The install starts: state 0, the button titled loading and disabled, the ticks off.
    void installFlowDidStart(const Record& record) override;
    // 5 s after the policy reply: the ticks on again, an H5 package counts as
    // being installed while it downloads; an H5 application or an install the
    // device took is looked at once.
    void installFlowDidFinish(const Record& record) override;
    // The policy failed: the ticks on again (the next one sets state and button).
    void installFlowDidFail(const Record& record) override;
    // State 1 pressed on system 12 and later.
    void installFlowMarkInstall() override { markInstall_ = 1; }
    // The delete item: asks before an H5 application is deleted.
    void rightItemClicked();
    // The answer to that question: 1 deletes and pops, anything else does nothing.
    void alertView(QZAlertView& alertView, long clickedButtonAtIndex) override;
    // The screen has no editable text.
    bool textViewShouldBeginEditing(ui::TextView&) { return false; }

    // ---- the detail request
    void requestOfgetAppNewDetailMessage();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // ---- what the screen shows
    // The state's title on the button (and whether it takes touches), and the
    // delete item of an installed H5 application.
    void setTheAppStateOnButton();
    void reloadTableView();
    // The notices of the current record: one per restriction of its policy,
    // only the VPN notice for a common user, none for native and H5 applications.
    std::optional<std::vector<std::string>> noticeArr() const;
    // The removed page: the application no longer exists.
    void greateTheViewWhenTheAppIsDelete();
    void qz_appDetailViewControllerConstraints();
    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<ui::Button> operationButton();
    std::shared_ptr<ui::BarButtonItem> rightItem();

    // ---- the install-state monitor (QZAppDetailController2010+Monitor.cpp)
    // One tick: does nothing while isOffTimer; else finds the state by the
    // system band (one lookup of the H5 host for an H5 application), shows an
    // update of an off-shelf application as not installed, and shows the state.
    // An install followed since the loading button ended shows as installing
    // while the device installs it, an H5 application while its package
    // downloads.
    void refreshTimerMethond();
    void refreshTimerMethondForiOS11();
    void timeRefreshFunctionForiOS12();
    void appBecomeActiveAppDetail();
    void appEnterBackgroundAppDetail();
    // YES when a record of the list has the record's package name.
    static bool judgeTheModel(const QZModelAppCommonInfo& record, const Records& list);
    // YES when an installed sandboxed copy of the package is newer than the server's version.
    bool iOS10ServerVersionLowerEditionAndNativeHigherEditionPkgName(const std::string& pkgName,
                                                                    const std::string& serverVersion);

    // ---- state
    std::int64_t markInstall() const { return markInstall_; }
    void setMarkInstall(std::int64_t mark) { markInstall_ = mark; }
    bool isOffTimer() const { return isOffTimer_; }
    void setIsOffTimer(bool off) { isOffTimer_ = off; }
    bool isH5App() const { return isH5App_; }
    bool isInstallingH5App() const { return isInstallingH5App_; }
    void setIsInstallingH5App(bool installing) { isInstallingH5App_ = installing; }
    bool isCommonUser() const { return isCommonUser_; }
    std::int64_t expandStatus() const { return expandStatus_; }
    QZInstallStateTimer* refreshTimer() const { return refreshTimer_.get(); }
    // The removed page shows.
    bool isRemovedPageShown() const { return removedPage_ != nullptr; }

protected:
    // A twin of this screen: its own variant, and its own page through the three hooks below.
    explicit QZAppDetailController2010(const QZAppDetailVariant& variant);
    // The views made when the view loads (here the table and the button).
    virtual void loadPageViews();
    // The record shown again after a detail reply (here the table reloads).
    virtual void showRecord();
    // The page's views go before the removed page shows.
    virtual void removePageViews();

private:
    // Below system 11 (non-H5).
    void refreshTimerMethondForLowerThan11();
    // The state decisions over this screen's record, state and install mark.
    QZAppDetailInstallState installState();
    bool isOffShelf() const;
    std::string pkgName() const;

    const QZAppDetailVariant& variant_;
    std::int64_t markInstall_ = 0;
    std::shared_ptr<ui::BarButtonItem> rightItem_;
    bool isCommonUser_ = false;
    std::shared_ptr<ui::Button> operationButton_;
    std::shared_ptr<ui::TableView> tableView_;
    std::int64_t expandStatus_ = 0;
    Record appInfoModel_;
    std::uint64_t appState_ = kStateLoading;
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads
    bool isOffTimer_ = false;
    bool isH5App_ = false;
    bool isInstallingH5App_ = false;
    std::shared_ptr<ui::View> removedPage_;
    std::shared_ptr<QZAppInstallFlow> installFlow_;
    QZAcceptedInstalls acceptedInstalls_;
};
