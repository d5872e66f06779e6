/*
 * Runs the app center screen: a tabbed table of app records, one record per section, whose rows
 * are recomputed from the data manager's shared arrays and from per-user tables named by the
 * settings store. Loading starts in viewDidLoad with the views, paging and observers.
 * viewWillAppear reads the installed list, and viewDidAppear rebuilds and reloads the rows. Tab
 * changes from buttons or swipes all run through selectTab, which restyles the buttons, recomputes
 * the rows, swaps in the empty page if needed and reloads. The install flow reports starts,
 * finishes and failures back through the host callbacks, which adjust the pending and installing
 * lists before rebuilding. On disappearing, the lists are written back in one transaction, but
 * only after the server's list has been taken over.
 */
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_set>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/home/QZHomeTables.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/app/QZPackageIndex.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/ApplicationProxy.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Transition.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZSessionServices.h"
#include "view/QZImageTool.h"
#include "view/QZRefreshViews.h"
#include "view/QZSmallViews.h"
#include "view/hud/ProgressHUD.h"
#include "view/widgets/UIColor+QZ.h"

namespace {

// A null record and a record without a package name both give an empty string. Callers can
// therefore look the result up in package indexes without checking first.
std::string pkgOf(const QZAppCenterViewController2010::Record& r) { return r ? r->pkgName.value_or("") : std::string(); }

bool holdsPackage(const QZAppCenterViewController2010::Records& list, const std::string& pkg) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r && r->pkgName && *r->pkgName == pkg; });
}

// The rows of a per-user table named by the settings store; none without a usable name.
QZAppCenterViewController2010::Records rowsOfTable(const std::optional<std::string>& table) {
    if (!table || table->empty()) return {};
    return qzhome::readTable(*table);
}

}  // namespace

// The default screen has three tabs, All, Mine and Update, so the removed-apps look in kTabLooks
// is only used when a caller passes that role.
QZAppCenterViewController2010::QZAppCenterViewController2010()
    : QZAppCenterViewController2010({TabRole::All, TabRole::Mine, TabRole::Update}) {}

QZAppCenterViewController2010::QZAppCenterViewController2010(std::vector<TabRole> tabs) : tabRoles_(std::move(tabs)) {}

// The update tab's tag follows its position. With the default roles, Update is at index 2, giving
// kTabAll + 2. If no role is Update the result is 0, and lookups by that tag find no button.
long QZAppCenterViewController2010::updateTabTag() const {
    const auto at = std::find(tabRoles_.begin(), tabRoles_.end(), TabRole::Update);
    return at == tabRoles_.end() ? 0 : kTabAll + static_cast<long>(at - tabRoles_.begin());
}

QZAppCenterViewController2010::~QZAppCenterViewController2010() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void QZAppCenterViewController2010::registerClass() {
    registerAs<QZAppCenterViewController2010>("QZAppCenterViewController2010");
}

// ---- life cycle

void QZAppCenterViewController2010::viewDidLoad() {
    // The table must exist before attachRefreshControls, and the cached list is assigned before
    // setupAppCenterViews so the table's first load has rows to show. updateAppForHomeController
    // may then jump straight to the update tab. isRequestDataSuccess_ starts false, so leaving
    // before the data arrives writes nothing back.
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(qzcolor::colorWithHexString(kBackground));
    setTitleLookup(QZLocalizedLookup("QZAPPCenterViewController_view_title"));
    navigationItem()->setBackBarButtonItem(
        std::make_shared<ui::BarButtonItem>(std::string(), ui::BarButtonItemStyle::Plain, nullptr));

    // What earlier visits or the change synchronisation know shows at once.
    tableViewDateArray_ = QZDataManager::shareInstance().appListArray();
    setupAppCenterViews();

    paging_.reload();
    updateData();
    updateAppForHomeController();
    setUpdateNumber(updateNum_);
    addObserver();
    addGesture();

    attachRefreshControls();
    isRequestDataSuccess_ = false;
}

// The header runs pullDown and the footer runs loadMore. Both are attached to the same table view,
// so dropping and rebuilding the table would leave them on the old one.
void QZAppCenterViewController2010::attachRefreshControls() {
    auto self = sharedAs<QZAppCenterViewController2010>();
    header_ = qzrefresh::attach<ui::RefreshHeader>(std::static_pointer_cast<ui::ScrollView>(tableView()), self,
                                                   &QZAppCenterViewController2010::pullDown);
    footer_ = qzrefresh::attach<ui::RefreshFooter>(std::static_pointer_cast<ui::ScrollView>(tableView()), self,
                                                   &QZAppCenterViewController2010::loadMore);
}

void QZAppCenterViewController2010::dropTableView() {
    if (tableView_) tableView_->removeFromSuperview();
    tableView_.reset();
}

// Paging goes back to its first page before fetching, so a pull always reloads from the start.
void QZAppCenterViewController2010::pullDown() {
    paging_.reload();
    updateData();
}

// When paging has no next page, nothing is fetched. The "no more" message is shown as an error HUD
// and the footer's refreshing is ended.
void QZAppCenterViewController2010::loadMore() {
    if (!paging_.nextPage()) {
        ProgressHUD::displayHudError(QZLocalizedString("QZAPPCenterViewController_nomore_message"));
        endRefresh();
        return;
    }
    updateData();
}

// Re-entering the screen re-allows row taps. A missing or empty installed-apps table keeps the
// previous installed list rather than clearing it. The app count always follows the size of
// whichever installed list is kept.
void QZAppCenterViewController2010::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation_ = navigation;
        navigation->navigationBar()->setTranslucent(false);
        navigation->setNavigationBarHidden(false, animated);
    }
    avoidClikCell_ = false;
    if (refreshTimer_) refreshTimer_->viewWillAppear();
    auto installed = rowsOfTable(QZLocalPersistenceUtil::sharedInstance().clientUserFileName());
    if (!installed.empty()) appListInstalledArray_ = std::move(installed);
    appDeleteArray_ = QZDataManager::shareInstance().appDeleteArray();
    setAppCount(static_cast<std::int64_t>(appListInstalledArray_.size()));
    refreshTimerMethond();
}

// For status 0, a no-network page is built only when no cached app list exists. Either way, the
// rows are recomputed for the current tab and reloaded, which reflects any installs that happened
// while the screen was away.
void QZAppCenterViewController2010::viewDidAppear(bool animated) {
    QZViewController::viewDidAppear(animated);
    const int status = QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus();
    if (status == -1 || status == 0) QZSessionServices::hideAllHUDsForView(view(), true);
    if (status == 0 && QZDataManager::shareInstance().appListArray().empty())
        createTheViewAtNoDateAndNoNetWithNetState(false);
    setTheDateOfTabelView();
    reloadTableView();
}

// The navigation bar is hidden only when this controller is no longer in the navigation stack,
// that is, when it was popped. Pushing a detail on top leaves the bar shown.
void QZAppCenterViewController2010::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    avoidClikCell_ = false;
    // Nothing is written before the server's list has been taken over once.
    if (isRequestDataSuccess_) leaveTimeTables();
    if (refreshTimer_) refreshTimer_->viewWillDisappear();
    auto navigation = navigation_.lock();
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    const bool onStack = std::any_of(stack.begin(), stack.end(), [this](const auto& vc) { return vc.get() == this; });
    if (!onStack) navigation->setNavigationBarHidden(true, animated);
}

// All steps run inside one database transaction: nil records are dropped, the installed list is
// refreshed, the user's app list table is replaced with the current list, and the clicked store is
// pruned against the list. The user table is skipped when the settings store names none.
void QZAppCenterViewController2010::leaveTimeTables() {
    auto db = Rowbase::shareDatabase();
    if (!db) return;
    auto& manager = QZDataManager::shareInstance();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    db->vt_inTransaction([&](bool&) {
        QZDataManager::deleteNilFromArray(appListInstalledArray_);
        QZDataManager::deleteNilFromArray(manager.appListArray());
        manager.refreshInstalledArray(appListInstalledArray_, *db);
        if (const auto table = store.userAppListName(); table && !table->empty())
            qzhome::replaceTable(*table, manager.appListArray());
        // The list is copied before the pruning call and passed separately from the clicked store
        // it prunes.
        const Records listed = manager.appListArray();
        QZDataManager::deleteElementFromArrayBThatArrayADoesNotExist(listed, manager.appClickedStoreArray());
    });
}

// The reload waits 200 ms for the new size to settle. The weak pointer makes the delayed call do
// nothing if the controller is gone by then.
void QZAppCenterViewController2010::viewWillTransitionToSize(ui::Size) {
    std::weak_ptr<QZAppCenterViewController2010> weak = sharedAs<QZAppCenterViewController2010>();
    dispatch::mainloop::after(std::chrono::milliseconds(200), [weak] {
        if (auto self = weak.lock()) self->reloadTableView();
    });
}

// Notification handlers hold the controller weakly, so a notification arriving after destruction
// calls nothing. The install-state timer is created here with this screen's refresh, become-active
// and enter-background hooks, which is why refreshTimer_ is null until viewDidLoad has run.
void QZAppCenterViewController2010::addObserver() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<QZAppCenterViewController2010> weak = sharedAs<QZAppCenterViewController2010>();
    auto owner = std::static_pointer_cast<const void>(sharedAs<QZAppCenterViewController2010>());
    auto on = [&](const char* name, void (QZAppCenterViewController2010::*handler)()) {
        center.addObserver(owner, name, [weak, handler](const foundation::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        });
    };
    refreshTimer_ = QZInstallStateTimer::forScreen(
        sharedAs<QZAppCenterViewController2010>(), &QZAppCenterViewController2010::refreshTimerMethond, "common",
        QZInstallStateTimer::ObserveWhile::Alive, &QZAppCenterViewController2010::appBecomeActiveAppList,
        &QZAppCenterViewController2010::appEnterBackgroundAppList);
    on("refreshVCAfterUpdateDatabase", &QZAppCenterViewController2010::refreshAPPCenterVC);
}

// One recognizer is added per direction, because each carries a single direction. Both send to
// handleSwipeAction.
void QZAppCenterViewController2010::addGesture() {
    auto self = sharedAs<QZAppCenterViewController2010>();
    for (auto direction : {ui::SwipeDirectionLeft, ui::SwipeDirectionRight}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(direction);
        swipe->addTarget(self, &QZAppCenterViewController2010::handleSwipeAction);
        swipe->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
        view()->addGestureRecognizer(swipe);
    }
}

void QZAppCenterViewController2010::setAppCount(std::int64_t count) {
    appCount_ = count;
    appCountDidChange();
}

// The clicked store is emptied first. If the user's clicked table has no name or no rows, the
// store stays empty instead of keeping its old records.
void QZAppCenterViewController2010::refreshAPPCenterVC() {
    auto& clicked = QZDataManager::shareInstance().appClickedStoreArray();
    clicked.clear();
    auto rows = rowsOfTable(QZLocalPersistenceUtil::sharedInstance().userClickedAppListName());
    if (!rows.empty()) clicked = std::move(rows);
}

// ---- tabs

void QZAppCenterViewController2010::selectTheContentsOfTableView(ui::Control& tabButton) { selectTab(tabButton.tag()); }

// Re-selecting the current tab does nothing. Otherwise the steps run in order: buttons restyled,
// tabDidChange, rows rebuilt, empty page shown or removed, table reloaded. The empty-page check
// needs the rebuilt rows.
void QZAppCenterViewController2010::selectTab(long tag) {
    if (tag == selectBtnTag_) return;
    selectBtnTag_ = tag;
    for (const auto& button : tabButtons_) setBottomButton(*button, button->tag() == tag);
    tabDidChange();
    setTheDateOfTabelView();
    showRowsOrEmptyPage();
    reloadTableView();
}

// An empty tab gets the no-data page, which also clears the rows and reloads. A non-empty tab
// removes whatever page was covering the table.
void QZAppCenterViewController2010::showRowsOrEmptyPage() {
    if (!tableViewDateArray_.empty())
        removeNoDateOrNetView();
    else
        createTheViewAtNoDateAndNoNetWithNetState(true);
}

// A left swipe moves to the next tab (tag + 1) and a right swipe to the previous one. For example,
// a right swipe on kTabAll targets kTabAll - 1, which is rejected. The content slides in from the
// side the swipe came from over 0.5 seconds.
void QZAppCenterViewController2010::handleSwipeAction(ui::SwipeGestureRecognizer& swipe) {
    const bool left = swipe.direction() & ui::SwipeDirectionLeft;
    const long target = selectBtnTag_ + (left ? 1 : -1);
    if (target < kTabAll || target > lastTabTag() || !tabButton(target)) return;
    selectTab(target);
    auto transition = ui::Transition::make(ui::Transition::kTypePush,
                                           left ? ui::Transition::kSubtypeFromRight : ui::Transition::kSubtypeFromLeft);
    transition->duration = 0.5;
    transition->timingFunction = "easeOut";
    contentView()->layer()->addAnimation(transition, ui::Transition::kTransitionKey);
}

// The update tab is chosen only when there is an update model and the update tab exists.
void QZAppCenterViewController2010::updateAppForHomeController() {
    if (updateModel_ && tabButton(updateTabTag())) selectTab(updateTabTag());
}

// ---- rows

QZAppCenterViewController2010::Records QZAppCenterViewController2010::offShelfRows() {
    return rowsOfTable(QZLocalPersistenceUtil::sharedInstance().deleteAppsName());
}

// Rows are rebuilt from nothing on every call, and the off-shelf list is re-read first for the
// Mine tab. The Update tab shows the update array with the tip open. All shows the full list with
// the tip closed. Mine is built by myAppData. Any other tag leaves the table empty.
void QZAppCenterViewController2010::setTheDateOfTabelView() {
    tableViewDateArray_.clear();
    appDeleteArray_ = offShelfRows();
    auto& manager = QZDataManager::shareInstance();
    switch (selectBtnTag_) {
    case kTabUpdate:
        upDateTheArrayOfUpdateArrayWith(manager.appListArray());
        tableViewDateArray_ = manager.appUpdateArray();
        adjustTheTableViewInUnauthorizedView(true, 2);
        break;
    case kTabMine: myAppData(appDeleteArray_); break;
    case kTabAll:
        upDateTheArrayOfUpdateArrayWith(manager.appListArray());
        tableViewDateArray_ = manager.appListArray();
        adjustTheTableViewInUnauthorizedView(false, 0);
        break;
    default: break;
    }
}

void QZAppCenterViewController2010::myAppData(const Records& offShelf) {
    auto& manager = QZDataManager::shareInstance();
    const Records& listed = manager.appListArray();
    // Off the shelf, installed but no longer listed, and sandboxed applications found by their extensions only.
    Records extra = offShelf;
    // Installed records that are neither listed nor off the shelf join the extra rows. For
    // example, with listed {A, B}, off-shelf {C} and installed {B, D}, extra becomes {C, D}.
    const auto inList = QZPackageIndex::ofRecords(listed);
    const auto inOffShelf = QZPackageIndex::ofRecords(offShelf);
    for (const auto& r : appListInstalledArray_) {
        const auto pkg = pkgOf(r);
        if (r && !inList.contains(pkg) && !inOffShelf.contains(pkg)) extra.push_back(r);
    }
    std::vector<std::string> hosts;
    std::unordered_set<std::string> listedHosts;
    const auto installed = QZPackageIndex::ofRecords(appListInstalledArray_);
    const auto inExtra = QZPackageIndex::ofRecords(extra);
    // Sandboxed hosts are taken once each, and only when neither installed nor already in extra.
    // Each one is then shown through the last clicked record with its identifier; a host with no
    // clicked record is dropped.
    for (const auto& proxy : QZDatabaseOperation::sharedInstance().pluginAppsForAllSandboxApp()) {
        const auto id = proxy.bundleIdentifier.value_or("");
        if (id.empty() || listedHosts.count(id)) continue;
        if (installed.contains(id) || inExtra.contains(id)) continue;
        hosts.push_back(id);
        listedHosts.insert(id);
    }
    if (!hosts.empty()) {
        const auto clicked = rowsOfTable(QZLocalPersistenceUtil::sharedInstance().userClickedAppListName());
        const auto lastClicked = QZPackageIndex::ofRecords(clicked, QZPackageIndex::Keep::Last);
        for (const auto& id : hosts)
            if (const auto at = lastClicked.find(id)) extra.push_back(clicked[*at]);
    }

    // Installed and installing records that extra already shows are removed here, so a package
    // does not appear twice. Continuing the example, installed {B, D} becomes {B}.
    deleteTheSuperfluousAppIn(appListInstalledArray_, extra);
    deleteTheSuperfluousAppIn(appListInstallingArray_, extra);
    Records found = appListInstalledArray_;
    found.insert(found.end(), appListInstallingArray_.begin(), appListInstallingArray_.end());
    QZDataManager::deleteNilFromArray(found);
    QZDatabaseOperation::pickupTheSameElementInModelArray(found);

    // Records with a pending update are shown once, from the update array, at the top. The final
    // order is updates, then extra, then the rest. With updates {B}, found {B} empties and the
    // rows are {B, C, D}.
    Records rows;
    const Records& updates = manager.appUpdateArray();
    if (!updates.empty()) {
        const auto updating = QZPackageIndex::ofRecords(updates);
        std::erase_if(found, [&](const Record& r) { return updating.contains(pkgOf(r)); });
        rows = updates;
    }
    rows.insert(rows.end(), extra.begin(), extra.end());
    rows.insert(rows.end(), found.begin(), found.end());
    tableViewDateArray_ = std::move(rows);
    adjustTheTableViewInUnauthorizedView(false, 1);
}

// Kinds 0 and 2 (All and Update) refresh the badge with the update count; kind 1 (Mine) leaves it
// alone. The tip opens only for kind 2 with the flag set and at least one update, and its height
// is otherwise forced to 0.
void QZAppCenterViewController2010::adjustTheTableViewInUnauthorizedView(bool flag, long kind) {
    const auto& updates = QZDataManager::shareInstance().appUpdateArray();
    if (kind == 0 || kind == 2) setUpdateNumber(static_cast<long>(updates.size()));
    const bool shows = kind == 2 && flag && !updates.empty();
    if (shows) {
        tipImageView()->setImage(QZImageTool::imageFormBundleImageName("ic_listupdate"));
        tipLabel()->setText(updateNoticeText(updates.size()));
    }
    if (tipHeightConstraint_) tipHeightConstraint_->setConstant(shows ? tipHeight() : 0);
}

// The count sits between a header and a footer, and the footer's plural form is chosen by the
// count.
std::string QZAppCenterViewController2010::updateNoticeText(std::size_t count) {
    return QZLocalizedString("QZAPPCenterViewController_view_bar_update_notice_header") + std::to_string(count) +
           QZLocalizedCountString("QZAPPCenterViewController_view_bar_update_notice_footer", static_cast<long long>(count));
}

// The "no more" label replaces the refresh footer only when paging holds every app and the rows
// overflow the table. Otherwise an empty footer view hides the leftover separators and the refresh
// footer stays available.
void QZAppCenterViewController2010::reloadTableView() {
    auto table = tableView();
    table->reloadData();
    if (paging_.isAllApps() && cellFullOfTableView()) {
        if (footer_) footer_->setHidden(true);
        table->setTableFooterView(tableFooterView());
    } else {
        if (footer_) footer_->setHidden(false);
        table->setTableFooterView(std::make_shared<ui::View>());
    }
}

// Layout is forced first so the visible rows match the freshly reloaded data. The table counts as
// full when the bottom of the last visible row reaches the table's height. An empty table is never
// full.
bool QZAppCenterViewController2010::cellFullOfTableView() {
    auto table = tableView();
    table->layoutIfNeeded();
    const auto visible = table->indexPathsForVisibleRows();
    if (visible.empty()) return false;
    return table->rectForRowAtIndexPath(visible.back()).maxY() >= table->bounds().height();
}

void QZAppCenterViewController2010::upDateAllAppMethond() {
    // The loop runs over a copy of the update array, so changes the installs make to the shared
    // array cannot disturb it.
    const Records updates = QZDataManager::shareInstance().appUpdateArray();
    for (const auto& r : updates) installFlow()->installOperation(r);
}

// Null records are dropped. A record with appSort 1 that the device check doesn't find as
// installed is kept only when the installed-apps table holds its package and its URL scheme is
// non-empty and opens. All other records pass unchanged.
QZAppCenterViewController2010::Records QZAppCenterViewController2010::checkTheDeleteArray(const Records& records) {
    auto& operation = QZDatabaseOperation::sharedInstance();
    const auto installedRows = rowsOfTable(QZLocalPersistenceUtil::sharedInstance().clientUserFileName());
    Records kept;
    for (const auto& r : records) {
        if (!r) continue;
        const bool sandboxed = r->appSort && foundation::Value(*r->appSort).intValue() == 1;
        if (sandboxed && !operation.isAppIsInstalledBothInIOS11AndLowerWith(pkgOf(r))) {
            const bool opens = r->urlScheme && !r->urlScheme->empty() && qzhome::schemeOpens(r->urlScheme);
            if (!(holdsPackage(installedRows, pkgOf(r)) && opens)) continue;
        }
        kept.push_back(r);
    }
    return kept;
}

// ---- table

long QZAppCenterViewController2010::numberOfSectionsInTableView(ui::TableView&) {
    // Each record is its own section, so indexPath.section, not row, selects the record.
    return static_cast<long>(tableViewDateArray_.size());
}

std::shared_ptr<ui::TableViewCell> QZAppCenterViewController2010::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& indexPath) {
    auto cell = QZAppCenterTableViewCell::cellWithTableView(table);
    cell->setDelegate(std::static_pointer_cast<QZAppCenterTableViewCellDelegate>(
        sharedAs<QZAppCenterViewController2010>()));
    const auto section = static_cast<std::size_t>(indexPath.section);
    // An index outside the rows yields a blank cell instead of reading past the array.
    if (indexPath.section < 0 || section >= tableViewDateArray_.size()) return cell;
    const Record record = tableViewDateArray_[section];
    const auto state = appStateOfRecord(record);
    rowWillShow(indexPath.section, state);
    cell->setAppstate(state);
    cell->showContent_Cell(record);
    return cell;
}

std::shared_ptr<ui::View> QZAppCenterViewController2010::viewForFooterInSection(ui::TableView&, long) {
    return std::make_shared<ui::View>();
}

void QZAppCenterViewController2010::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    const auto section = static_cast<std::size_t>(indexPath.section);
    if (indexPath.section < 0 || section >= tableViewDateArray_.size()) return;
    const Record record = tableViewDateArray_[section];
    // The guards run in order: off-shelf rows on Mine, a tap while a push is pending, a detail
    // already on its way in, and a failure to build the detail. avoidClikCell_ is raised just
    // before the push and cleared again when the list next appears or disappears.
    if (ignoresRowTap(table, indexPath, record)) return;
    if (avoidClikCell_) return;
    auto navigation = navigationController();
    // A tap that comes while a detail is already on its way in opens nothing more
    // (the push made the list disappear, which let taps through again).
    if (navigation && navigation->topViewController().get() != this) return;
    auto& registry = ui::ClassRegistry::shared();
    auto detail = std::dynamic_pointer_cast<ui::ViewController>(registry.create("QZAppDetailController2010"));
    if (!navigation || !detail) return;
    avoidClikCell_ = true;
    (void)registry.setValue(*detail, "appInfoModel", std::any(record));
    // The row's state as a freshly built row shows it; only the states 0 to 4 go along.
    const auto state = appStateOfRecord(record);
    if (state <= QZAppCenterTableViewCell::kStateInstalling) (void)registry.setValue(*detail, "appState", std::any(state));
    navigation->pushViewController(detail, true);
}

bool QZAppCenterViewController2010::ignoresRowTap(ui::TableView& table, const ui::IndexPath& indexPath,
                                                  const Record& record) {
    // Only the Mine tab ignores off-shelf rows. The state shown by a visible cell wins, and the
    // computed state is used when the cell is not on screen.
    if (selectBtnTag_ != kTabMine) return false;
    auto shown = std::dynamic_pointer_cast<QZAppCenterTableViewCell>(table.cellForRowAtIndexPath(indexPath));
    const auto state = shown ? shown->appstate() : appStateOfRecord(record);
    return state == QZAppCenterTableViewCell::kStateOffShelf;
}

void QZAppCenterViewController2010::appCenterTableViewCell(QZAppCenterTableViewCell& cell, ui::Button&) {
    pressRowButton(cell);
}

// The record is kept in targetModel_ before the flow runs, and the cell's current state tells the
// flow what the press means.
void QZAppCenterViewController2010::pressRowButton(QZAppCenterTableViewCell& cell) {
    targetModel_ = cell.appInfoModel();
    installFlow()->buttonPressed(targetModel_, cell.appstate());
}

// ---- the install flow

std::shared_ptr<QZAppInstallFlow> QZAppCenterViewController2010::installFlow() {
    // The flow is built once, on first use, with this controller as its host. Later calls share
    // it.
    if (!installFlow_)
        installFlow_ = QZAppInstallFlow::create(installVariant(),
                                                std::static_pointer_cast<QZAppInstallFlowHost>(
                                                    sharedAs<QZAppCenterViewController2010>()));
    return installFlow_;
}

std::shared_ptr<ui::ViewController> QZAppCenterViewController2010::installFlowScreen() {
    return sharedAs<QZAppCenterViewController2010>();
}

// The record is put at the front of the pending list and the rows are rebuilt, so the tab reflects
// the new install at once.
void QZAppCenterViewController2010::installFlowDidStart(const Record& record) {
    tempInstallingArray_.insert(tempInstallingArray_.begin(), record);
    setTheDateOfTabelView();
    reloadTableView();
}

// The search starts from the back, so the last occurrence is removed and an earlier duplicate
// stays. std::next(found).base() turns the reverse iterator into the forward one at that same
// element. The result is false when the record was not pending.
bool QZAppCenterViewController2010::dropPendingEntry(const Record& record) {
    const auto found = std::find(tempInstallingArray_.rbegin(), tempInstallingArray_.rend(), record);
    if (found == tempInstallingArray_.rend()) return false;
    tempInstallingArray_.erase(std::next(found).base());
    return true;
}

void QZAppCenterViewController2010::installFlowDidFinish(const Record& record) {
    // Only a record that was pending and is non-null is moved on. Either way, the rows are rebuilt
    // afterwards.
    if (dropPendingEntry(record) && record) {
        if (record->isH5App()) {
            // Installing while its package downloads; a failed download leaves it to be installed again.
            dropEndedH5Downloads();
            if (QZDownloadH5FileHandle::sharedInstance()->isDownloading(pkgOf(record)))
                QZDataManager::addObjectFromArray({record}, appListInstallingArray_);
        }
        // The device took it: installing until a look at the device, at once while shown, says otherwise.
        else if (acceptedInstalls_.follow(record)) {
            acceptedInstalls_.showIn(appListInstallingArray_);
            if (refreshTimer_ && refreshTimer_->timer()) refreshTimerMethond();
        }
    }
    setTheDateOfTabelView();
    reloadTableView();
}

// A failed install only leaves the pending list. Nothing is added to the installing list.
void QZAppCenterViewController2010::installFlowDidFail(const Record& record) {
    dropPendingEntry(record);
    setTheDateOfTabelView();
    reloadTableView();
}

// ---- the monitor's timer

void QZAppCenterViewController2010::appBecomeActiveAppList() {
    if (refreshTimer_) refreshTimer_->becomeActive();
}

void QZAppCenterViewController2010::appEnterBackgroundAppList() {
    if (refreshTimer_) refreshTimer_->enterBackground();
}

// Null records are kept. An H5 app is removed when no installed version is found, whatever extra
// holds. Any other record is removed when extra already has its package.
void QZAppCenterViewController2010::deleteTheSuperfluousAppIn(Records& list, const Records& extra) {
    const auto inExtra = QZPackageIndex::ofRecords(extra);
    std::erase_if(list, [&](const Record& r) {
        if (!r) return false;
        if (r->isH5App()) return !QZH5Applications::installedVersion(pkgOf(r)).has_value();
        return inExtra.contains(pkgOf(r));
    });
}
