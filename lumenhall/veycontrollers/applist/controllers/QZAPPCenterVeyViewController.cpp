/*
 * Runs the alternative app center screen: a paged table of application records from the server,
 * whose rows show install states and open a detail screen or the install flow. viewDidLoad builds
 * the table before the first request, because updateData and the reply handlers use tableView_; it
 * also starts the state timer and listens for database updates. viewWillAppear reloads the
 * clicked, installed and list arrays from their local tables and ticks, and viewWillDisappear
 * writes them back through leaveTimeTables. Replies add pages to appListDataArray_ and maintain
 * listComplete_, which decides whether leaving may prune the clicked table. Failed or empty
 * replies bring up a no-data or no-network page whose button retries.
 */
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"

#include <any>
#include <exception>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/base/QZScreenSteps.h"
#include "controllers/home/QZHomeTables.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/Workspace.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "view/QZImageTool.h"
#include "view/QZRefreshViews.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

using foundation::Value;

namespace {

ui::Size screenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

QZAPPCenterVeyViewController::QZAPPCenterVeyViewController() = default;

QZAPPCenterVeyViewController::~QZAPPCenterVeyViewController() {
    // Drops every observation made with this controller as observer, including the database-update
    // one added in viewDidLoad.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Registered by name with "QZViewController" as its superclass, so the registry can create it from
// its name, as this screen does for its detail screen.
void QZAPPCenterVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZAPPCenterVeyViewController>("QZAPPCenterVeyViewController",
                                                                           "QZViewController");
}

// ---- life cycle

void QZAPPCenterVeyViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    // The screen lies under the navigation bar; the table starts below it.
    setEdgesForExtendedLayout(ui::RectEdgeAll);
    setExtendedLayoutIncludesOpaqueBars(true);
    setAutomaticallyAdjustsScrollViewInsets(false);
    setTitleLookup(QZLocalizedLookup("QZAPPCenterViewController_view_title"));
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    createTableView();
    // The paging starts from its first page before the first updateData below.
    paging_.reload();
    countModel_ = std::make_shared<QZModelAppCommonInfo>();

    auto self = sharedAs<QZAPPCenterVeyViewController>();
    // The timer ticks refreshTimerMethond and forwards the app's become-active and
    // enter-background events to the two handlers given here.
    refreshTimer_ = QZInstallStateTimer::forScreen(self, &QZAPPCenterVeyViewController::refreshTimerMethond, "common",
                                                   QZInstallStateTimer::ObserveWhile::Alive,
                                                   &QZAPPCenterVeyViewController::appBecomeActiveAppList,
                                                   &QZAPPCenterVeyViewController::appEnterBackgroundAppList);
    std::weak_ptr<QZAPPCenterVeyViewController> weak = self;
    foundation::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(self), "refreshVCAfterUpdateDatabase",
        [weak](const foundation::Notification&) {
            // The weak capture keeps the observation from holding the screen alive; a database
            // update only rereads the clicked table.
            if (auto screen = weak.lock()) screen->refreshAPPCenterVC();
        });
    // Must follow createTableView: updateData sets scrolling on tableView_.
    updateData();
}

void QZAPPCenterVeyViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // Lets row taps through again after returning from a detail screen.
    avoidClikCell_ = false;
    installFlow()->screenWillAppear();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    if (refreshTimer_) refreshTimer_->viewWillAppear();
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    for (auto [table, array] : {std::pair{store.userClickedAppListName(), &appClickedStoreArray_},
                                std::pair{store.clientUserFileName(), &appListInstalledArray_},
                                std::pair{store.userAppListName(), &appListDataArray_}}) {
        if (!table || table->empty()) continue;
        // A missing name or an empty table leaves that array with what it held.
        if (auto rows = qzhome::readTable(*table); !rows.empty()) *array = std::move(rows);
    }
    // Called on each appearance, so each appearance writes the installed table and reports to the
    // server.
    setAppCount(static_cast<std::int64_t>(appListInstalledArray_.size()));
    refreshTimerMethond();
}

void QZAPPCenterVeyViewController::viewDidAppear(bool animated) {
    QZViewController::viewDidAppear(animated);
    std::weak_ptr<QZAPPCenterVeyViewController> weak = sharedAs<QZAPPCenterVeyViewController>();
    // Wi-Fi and cellular statuses change nothing; any other status hides the overlays, and only
    // NotReachable with an empty list brings up the no-network page.
    QZAppInstallFlow::watchTheNetwork([weak](net::ReachabilityStatus status) {
        auto self = weak.lock();
        if (!self || status == net::ReachabilityStatus::ReachableViaWiFi ||
            status == net::ReachabilityStatus::ReachableViaWWAN)
            return;
        qzoverlay::hideOverlays(*self);
        if (status == net::ReachabilityStatus::NotReachable && self->appListDataArray_.empty())
            self->createTheViewAtNoDateAndNoNetWithNetState(false);
    });
    tableView_->reloadData();
}

void QZAPPCenterVeyViewController::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    avoidClikCell_ = false;
    // The tables are written before the timer learns the screen is going.
    leaveTimeTables();
    if (refreshTimer_) refreshTimer_->viewWillDisappear();
}

// ---- views

void QZAPPCenterVeyViewController::createTableView() {
    const auto size = screenSize();
    // The two listed sizes lose 40 points of height instead of 64: 375 by 812 gives a table of 375
    // by 772 at y 64, while 375 by 667 gives 375 by 603.
    const bool notched = (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 64, size.width, size.height - (notched ? 40 : 64)}, ui::TableViewStyle::Plain);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAccessibilityIdentifier("appCenterTable");
    auto self = sharedAs<QZAPPCenterVeyViewController>();
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    view()->addSubview(tableView_);
    auto scroll = std::static_pointer_cast<ui::ScrollView>(tableView_);
    // Pulling down runs pullDown and pulling up runs loadMore.
    header_ = qzrefresh::attach<ui::RefreshHeader>(scroll, self, &QZAPPCenterVeyViewController::pullDown);
    footer_ = qzrefresh::attach<ui::RefreshFooter>(scroll, self, &QZAPPCenterVeyViewController::loadMore);
}

void QZAPPCenterVeyViewController::pullDown() {
    paging_.reload();
    updateData();
}

void QZAPPCenterVeyViewController::loadMore() {
    // When there is no further page, only the error message shows and the spinners stop; no
    // request goes out.
    if (!paging_.nextPage()) {
        ProgressHUD::displayHudError(QZLocalizedString("QZAPPCenterViewController_nomore_message"));
        endRefresh();
        return;
    }
    updateData();
}

void QZAPPCenterVeyViewController::endRefresh() {
    if (header_) header_->endRefreshing();
    if (footer_) footer_->endRefreshing();
}

void QZAPPCenterVeyViewController::removeNoDateOrNetView() {
    if (!noDateOrNetView_) return;
    noDateOrNetView_->removeFromSuperview();
    noDateOrNetView_.reset();
}

void QZAPPCenterVeyViewController::createTheViewAtNoDateAndNoNetWithNetState(bool hasNet) {
    // Replacing an existing page leaves avoidClick_ as it is; only a first page arms the retry
    // button.
    if (noDateOrNetView_)
        removeNoDateOrNetView();
    else
        avoidClick_ = true;
    const auto size = screenSize();
    auto page = std::make_shared<ui::View>(ui::Rect{0, 64, size.width, size.height});
    page->setBackgroundColor(ui::Color::white());
    page->setAccessibilityIdentifier(hasNet ? "noDataPage" : "noNetworkPage");
    noDateOrNetView_ = page;
    if (hasNet) {
        // Inside the table, so that it scrolls with it.
        page->setFrame({0, 0, size.width, size.height});
        // The no-data page moves to the table's origin; the no-network page stays at y 64 over the
        // screen.
        tableView_->addSubview(page);
    } else {
        view()->addSubview(page);
    }
    const double height = page->frame().size.height;

    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({0, 0, page->frame().size.width, height});
    button->setBackgroundColor(ui::Color::clear());
    button->setAccessibilityIdentifier("noNetButton");
    button->addTarget(sharedAs<QZAPPCenterVeyViewController>(), &QZAPPCenterVeyViewController::noNetClickToRequestDate,
                      ui::ControlEventTouchUpInside);
    // Only the no-network page takes taps; the no-data page lets them through to what lies
    // beneath.
    button->setUserInteractionEnabled(!hasNet);
    page->addSubview(button);

    // Both pictures take the place and size of the no-network one.
    const auto reference = QZImageTool::imageFormBundleImageName("连接失败_06");
    // A missing reference image gives a zero size and so a zero-sized picture.
    const ui::Size picture = reference ? reference->size() : ui::Size{};
    auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName(hasNet ? "空白页_06" : "连接失败_06"));
    // Half the reference size, centred: on a 375-wide screen a 200 by 160 reference gives a 100 by
    // 80 picture at x 137.5 and y one fifth of the page height.
    image->setFrame({(size.width - picture.width / 2) / 2, height / 5, picture.width / 2, picture.height / 2});
    image->setBackgroundColor(ui::Color::clear());
    image->setUserInteractionEnabled(false);
    page->addSubview(image);

    // A 16-point line starting 5 points below the picture and spanning the screen width.
    auto note = std::make_shared<ui::Label>(ui::Rect{0, image->frame().maxY() + 5, size.width, 16});
    note->setText(QZLocalizedString(hasNet ? "QZAPPCenterViewController_have_net_no_date_note"
                                           : "QZAPPCenterViewController_no_net_no_date_note"));
    note->setTextColor(ui::Color::rgb(102, 102, 102));
    note->setFont(ui::Font::systemFont(14));
    note->setTextAlignment(ui::TextAlignment::Center);
    note->setBackgroundColor(ui::Color::clear());
    page->addSubview(note);

    if (hasNet) {
        // With a reachable network but nothing to show, the rows are dropped so that only the page
        // remains.
        appListDataArray_.clear();
        tableView_->reloadData();
    } else {
        // updateData turns scrolling back on.
        tableView_->setScrollEnabled(false);
    }
}

void QZAPPCenterVeyViewController::noNetClickToRequestDate(ui::Control&) {
    // Works only on a page that armed it; clearing the flag blocks repeated taps while this runs,
    // and the last line re-arms it.
    if (!avoidClick_) return;
    avoidClick_ = false;
    auto& reachability = net::Reachability::shared();
    reachability.startMonitoring();
    switch (reachability.status()) {
    case net::ReachabilityStatus::ReachableViaWiFi:
    case net::ReachabilityStatus::ReachableViaWWAN:
        // Starts the header's refresh, the one attached to pullDown.
        if (header_) header_->beginRefreshing();
        break;
    case net::ReachabilityStatus::NotReachable:
        qzoverlay::hideOverlays(*this);
        // With rows already on hand the list is refreshed; without any, the no-network page is
        // built again.
        if (!appListDataArray_.empty() && header_)
            header_->beginRefreshing();
        else
            createTheViewAtNoDateAndNoNetWithNetState(false);
        break;
    // Any other status is treated like a lost network.
    default:
        qzoverlay::hideOverlays(*this);
        createTheViewAtNoDateAndNoNetWithNetState(false);
        break;
    }
    avoidClick_ = true;
}

// ---- table

long QZAPPCenterVeyViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(appListDataArray_.size());
}

std::shared_ptr<ui::TableViewCell> QZAPPCenterVeyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZAppCenterVeyTableViewCell>(
        table.dequeueReusableCell(QZAppCenterVeyTableViewCell::kReuseIdentifier));
    // A reused cell has all its content subviews removed before being filled again.
    if (cell) {
        auto content = cell->contentView();
        while (!content->subviews().empty()) content->subviews().back()->removeFromSuperview();
    } else {
        cell = QZAppCenterVeyTableViewCell::create();
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the list gives a blank cell.
    if (indexPath.row < 0 || row >= appListDataArray_.size()) return cell;
    const Record& record = appListDataArray_[row];
    // The state is set before the content, which is laid out at kRowHeight.
    cell->setAppstate(appStateOfRecord(record));
    cell->showContent_Cell(record, std::static_pointer_cast<QZAppCenterVeyTableViewCellDelegate>(
                                       sharedAs<QZAPPCenterVeyViewController>()),
                           kRowHeight);
    return cell;
}

void QZAPPCenterVeyViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (avoidClikCell_ || indexPath.row < 0 || row >= appListDataArray_.size()) return;
    auto navigation = navigationController();
    // A tap while a detail is already on its way in opens nothing more (the
    // push made this screen disappear, which let taps through again).
    if (!navigation || navigation->topViewController().get() != this) return;
    auto& registry = ui::ClassRegistry::shared();
    auto detail = std::dynamic_pointer_cast<ui::ViewController>(registry.create("QZAppDetailVeyViewController"));
    if (!detail) return;
    // Blocks further taps until viewWillAppear or viewWillDisappear clears the flag.
    avoidClikCell_ = true;
    // A copy, so the record handed to the detail does not depend on the list being unchanged
    // later.
    const Record record = appListDataArray_[row];
    (void)registry.setValue(*detail, "appInfoModel", std::any(record));
    // Only the states 0 to 4 go along; the detail keeps its own otherwise.
    if (const auto state = appStateOfRecord(record); state <= QZAppInstallFlow::kStateInstalling)
        (void)registry.setValue(*detail, "appState", std::any(state));
    navigation->pushViewController(detail, true);
}

void QZAPPCenterVeyViewController::clickButtonToOperateTheAppWith(QZAppCenterVeyTableViewCell& cell) {
    // The tapped record is kept in targetModel_ and passed to the install flow together with the
    // state shown in the cell.
    targetModel_ = cell.appInfoModel();
    installFlow()->buttonPressed(targetModel_, cell.appstate());
}

// ---- the list request

void QZAPPCenterVeyViewController::updateData() {
    // Scrolling that a no-network page turned off is restored, and the page size and request style
    // are reset for every request.
    tableView_->setScrollEnabled(true);
    pageSize_ = QZAppListPaging::kPageSize;
    requestStyleAL_ = 0;
    try {
        // The reply answers this request only: one started later takes over.
        const bool sent =
            paging_.sendListRequestFor(sharedAs<QZAPPCenterVeyViewController>(), &QZAPPCenterVeyViewController::listGeneration_);
        if (sent) (void)qzoverlay::showOverlay(*this);
    } catch (const std::exception& e) {
        // A thrown error only gets logged; no overlay shows and no page changes.
        QZLOGF("exception:%s", e.what());
    }
}

void QZAPPCenterVeyViewController::processRequestAppListResponseDataSucceed(QZRequest& request) {
    const sys::Workspace::LookScope look;  // one look at the device for the whole reply
    qzoverlay::hideOverlays(*this);
    endRefresh();
    const auto code = request.resultCode();
    const Value& reply = request.result();
    // A reply without "code" is no success either.
    if (!code || *code != 10) {
        listComplete_ = chainComplete_ = false;
        createTheViewAtNoDateAndNoNetWithNetState(true);
        return;
    }
    // The page this reply answers, not whatever the paging holds by now.
    const bool firstPage = QZAppListPaging::pageOfBody(request.httpBody()) == 1;
    // A first-page reply replaces the list and starts a new chain of pages.
    if (firstPage) {
        appListDataArray_.clear();
        chainComplete_ = true;
    }
    // An "apps" value that is not an array marks the chain broken until the next first page.
    if (!reply["apps"].isArray()) chainComplete_ = false;
    const Records received = QZModelAppCommonInfo::recordsOfList(reply["apps"]);
    appListDataArray_.insert(appListDataArray_.end(), received.begin(), received.end());
    if (!appListDataArray_.empty())
        removeNoDateOrNetView();
    else
        createTheViewAtNoDateAndNoNetWithNetState(true);
    tableView_->reloadData();
    paging_.replyArrived(reply["hasMore"]);
    // Complete only when no page in the chain broke, the paging reports all applications, and
    // there are rows; only then does leaving prune the clicked table.
    listComplete_ = chainComplete_ && paging_.isAllApps() && !appListDataArray_.empty();
    // Installed states are written first, so the tick that follows reads the clicked rows it
    // wrote.
    checkAppListIsInstalledWriteToDataBase(appListDataArray_);
    refreshTimerMethond();
}

void QZAPPCenterVeyViewController::processRequestAppListResponseDataFailed(QZRequest& request) {
    qzoverlay::hideOverlays(*this);
    endRefresh();
    // The next pull-up asks for the same page again.
    paging_.requestFailed(QZAppListPaging::pageOfBody(request.httpBody()));
    // A failed page means the list is no longer known whole.
    listComplete_ = chainComplete_ = false;
    ProgressHUD::displayHudError(QZLocalizedString("QZRequest_server_connect_error"));
    // Rows already shown stay, and any page over them goes.
    if (!appListDataArray_.empty()) {
        removeNoDateOrNetView();
        return;
    }
    // A non-zero reachability status brings up the no-data page; zero brings up the no-network
    // page with its retry button.
    createTheViewAtNoDateAndNoNetWithNetState(QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus() != 0);
}
