/*
 * Builds the plain app-center screen on top of QZAppCenterViewController2010, placing the content
 * view, table, tab bar, notice strip and empty or no-network page by absolute frames worked out
 * from the screen size. A tab switch calls tabDidChange, which drops the table and builds a fresh
 * one, and setTheDateOfTabelView then fills tableViewDateArray_ for the selected tab.
 * adjustTheTableViewInUnauthorizedView shows or hides the notice strip and shifts the table to
 * match. Frames depend on the status bar height, so viewWillAppear registers a single status-bar
 * observer, and both that observer and viewWillAppear call callInFrameAdjust to lay everything out
 * again.
 */
#include "controllers/applist/controllers/QZAPPCenterViewController.h"

#include <algorithm>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/QZImageTool.h"
#include "view/QZSmallViews.h"

namespace {

// Light grey shared by the content view, the root view and every table, so no gap shows between
// them.
const ui::Color kListBackground = ui::Color::rgb(239, 239, 244);

// Both helpers read the main screen's bounds on every call, so frames follow the current screen
// size.
double screenWidth() { return ui::Screen::main().bounds().size.width; }
double screenHeight() { return ui::Screen::main().bounds().size.height; }

}  // namespace

// The four tab roles in display order: all, mine, removed, update.
QZAPPCenterViewController::QZAPPCenterViewController()
    : QZAppCenterViewController2010({TabRole::All, TabRole::Mine, TabRole::Removed, TabRole::Update}) {}

QZAPPCenterViewController::~QZAPPCenterViewController() = default;

// Makes the class creatable by its registered name through the object factory.
void QZAPPCenterViewController::registerClass() { registerAs<QZAPPCenterViewController>("QZAPPCenterViewController"); }

// ---- geometry

bool QZAPPCenterViewController::isNotchedScreen() {
    // Only the exact sizes 375×812 and 414×896 count as notched; any other size, including other
    // notched screens, takes the classic layout.
    const double w = screenWidth(), h = screenHeight();
    return (w == 375 && h == 812) || (w == 414 && h == 896);
}

double QZAPPCenterViewController::statusBarExtra() {
    // Any status bar height other than 20 points, for example a 40-point in-call bar, gives 20.
    return ui::Application::shared().statusBarFrame().size.height == 20 ? 0 : 20;
}

double QZAPPCenterViewController::listHeight() {
    const double h = screenHeight();
    // Notched 375×812: 812 − 88 − 83 + 49 = 690; a classic 667-high screen gives 667 − 64 = 603.
    // Both then lose kTabBarHeight and the status bar extra.
    const double base = isNotchedScreen() ? h - 88 - 83 + 49 : h - 64;
    return base - kTabBarHeight - statusBarExtra();
}

// ---- building

void QZAPPCenterViewController::setupAppCenterViews() { createTableView(); }

// Only the first build runs through here; later tab switches rebuild the table through
// createTableViewRefresh.
void QZAPPCenterViewController::createTableView() {
    const double w = screenWidth(), l = listHeight();
    auto content = contentView();
    content->setFrame({0, 0, w, l});
    content->setBackgroundColor(kListBackground);
    view()->setBackgroundColor(kListBackground);
    // The table is added to the content view before the content view joins the root view.
    layTableView(tableView());
    view()->addSubview(content);

    // The bar's own line: 1 point of (220, 220, 220) along its top.
    tabBarView_ = std::make_shared<ui::View>();
    tabBarView_->setBackgroundColor(ui::Color::white());
    tabBarView_->setAccessibilityIdentifier("appCenterTabBar");
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, w, 1});
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    tabBarView_->addSubview(line);
    // The tab bar sits right under the table, and on a notched screen it grows to 83 points to
    // cover the home-indicator area.
    tabBarView_->setFrame({0, tableView()->frame().maxY(), w, isNotchedScreen() ? 83.0 : kTabBarHeight});
    view()->addSubview(tabBarView_);
    setupTabBar();
}

// Gives the table the full list height at y 0, so any notice-strip offset has to be reapplied
// afterwards.
void QZAPPCenterViewController::layTableView(const std::shared_ptr<ui::TableView>& table) {
    table->setFrame({0, 0, screenWidth(), listHeight()});
    table->setBackgroundColor(kListBackground);
    contentView()->addSubview(table);
}

// The rebuilt table carries its own pull controls, and the tab bar is moved again to the table's
// new bottom edge.
void QZAPPCenterViewController::createTableViewRefresh() {
    auto table = tableView();
    layTableView(table);
    attachRefreshControls();
    // Uses kTabBarHeight here even on a notched screen.
    tabBarView()->setFrame({0, table->frame().maxY(), screenWidth(), kTabBarHeight});
}

// Dropping the old table before building the new one means each tab opens scrolled to the top.
void QZAPPCenterViewController::tabDidChange() {
    dropTableView();
    createTableViewRefresh();
}

void QZAPPCenterViewController::viewWillAppear(bool animated) {
    QZAppCenterViewController2010::viewWillAppear(animated);
    observeStatusBar();
    // Only relays out once a table exists, so the first appearance before the views are built does
    // nothing here.
    if (tableView_) callInFrameAdjust();
}

void QZAPPCenterViewController::observeStatusBar() {
    // The flag makes sure only one observer is ever registered, however often the screen appears.
    if (observesStatusBar_) return;
    observesStatusBar_ = true;
    // The block captures a weak reference so the notification center does not keep the controller
    // alive; once the controller is gone, the block does nothing.
    std::weak_ptr<QZAPPCenterViewController> weak = sharedAs<QZAPPCenterViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(sharedAs<QZAPPCenterViewController>()),
        ui::Application::DidChangeStatusBarFrameNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->callInFrameAdjust();
        });
}

// Recomputes every frame from the current status bar, keeping the 57-point strip offset when it
// applies.
void QZAPPCenterViewController::callInFrameAdjust() {
    const double w = screenWidth(), l = listHeight(), extra = statusBarExtra();
    auto table = tableView();
    // A table moved below the notice strip stays below it.
    auto strip = noticeStrip();
    // The offset is kept only while the strip is visible and the table has already been pushed
    // below its 54 points. A table at y 0 stays at 0.
    const double top = strip && !strip->isHidden() && table->frame().origin.y > kStripHeight ? kStripShift : 0;
    table->setFrame({0, top, w, l - top});
    tabBarView()->setFrame({0, l, w, kTabBarHeight});
    if (!noDateOrNetView_) return;
    // The empty-list page inside the table starts at the table's top; the no-network page on the
    // root view starts 64 points down.
    if (noDateOrNetView_->superview().get() == table.get())
        noDateOrNetView_->setFrame({0, 0, w, screenHeight() - extra});
    else
        noDateOrNetView_->setFrame({0, 64, w, screenHeight() - extra});
}

// ---- the list of each tab

void QZAPPCenterViewController::setTheDateOfTabelView() {
    // Clears first, so a tab value that matches no case leaves the list empty.
    tableViewDateArray_.clear();
    // The off-shelf rows are refreshed on every fill; the mine and removed tabs both use them.
    appDeleteArray_ = offShelfRows();
    auto& manager = QZDataManager::shareInstance();
    // The second argument to adjustTheTableViewInUnauthorizedView is a type code that matches the
    // tab: 0 all, 1 mine, 2 removed, 3 update.
    switch (selectBtnTag_) {
    case kTabAll:
        tableViewDateArray_ = manager.appListArray();
        adjustTheTableViewInUnauthorizedView(false, 0);
        break;
    case kTabMine: {
        // Both the installed and installing lists are run against the off-shelf rows before they
        // are joined.
        deleteTheSuperfluousAppIn(appListInstalledArray_, appDeleteArray_);
        deleteTheSuperfluousAppIn(appListInstallingArray_, appDeleteArray_);
        Records mine = appListInstalledArray_;
        mine.insert(mine.end(), appListInstallingArray_.begin(), appListInstallingArray_.end());
        // The joined list has null entries removed and same-element entries handled before it is
        // shown.
        QZDataManager::deleteNilFromArray(mine);
        QZDatabaseOperation::pickupTheSameElementInModelArray(mine);
        const float v = QZDatabaseOperation::systemVersionFloat();
        // Only when the system version is at least 11 and below 12 is the list replaced by the
        // server's app info.
        if (v >= 11.0f && v < 12.0f) mine = manager.findServerDataAppInfoArray(mine);
        tableViewDateArray_ = std::move(mine);
        adjustTheTableViewInUnauthorizedView(false, 1);
        break;
    }
    case kTabRemoved:
        // The removed tab keeps off-shelf rows that are non-null and not H5 apps.
        for (const auto& r : appDeleteArray_)
            if (r && !r->isH5App()) tableViewDateArray_.push_back(r);
        // Passing show as true lets the strip appear whenever this list has entries.
        adjustTheTableViewInUnauthorizedView(true, 2);
        break;
    case kTabUpdate:
        // The update array is rebuilt from the full app list before it is read back.
        upDateTheArrayOfUpdateArrayWith(manager.appListArray());
        tableViewDateArray_ = manager.appUpdateArray();
        adjustTheTableViewInUnauthorizedView(true, 3);
        break;
    default: break;
    }
}

// ---- the notice strip

std::shared_ptr<ui::View> QZAPPCenterViewController::noticeStrip() { return view()->viewWithTag(kStripTag); }

// Type 2 shows the strip based on the current list, type 3 on the update array; types 0 and 1 have
// no source and always take the hide path.
void QZAPPCenterViewController::adjustTheTableViewInUnauthorizedView(bool show, long type) {
    auto strip = noticeStrip();
    const Records& updates = QZDataManager::shareInstance().appUpdateArray();
    const Records* source = type == 2 ? &tableViewDateArray_ : type == 3 ? &updates : nullptr;
    // The update badge is refreshed on the all and update tabs, even when the strip stays hidden.
    if (type == 0 || type == 3) setUpdateNumber(static_cast<long>(updates.size()));
    auto table = tableView();
    auto frame = table->frame();

    // An existing strip is reused with all its subviews removed; otherwise a 54-point strip tagged
    // 20000 is created on the root view.
    if (source && !source->empty() && show) {
        if (strip) {
            while (!strip->subviews().empty()) strip->subviews().back()->removeFromSuperview();
        } else {
            strip = std::make_shared<ui::View>(ui::Rect{0, 0, screenWidth(), kStripHeight});
            strip->setBackgroundColor(ui::Color::white());
            strip->setTag(kStripTag);
            strip->setAccessibilityIdentifier("noticeStrip");
            view()->addSubview(strip);
        }
        strip->setHidden(false);
        auto image = std::make_shared<ui::ImageView>(ui::Rect{16.8, 10, 30.4, 30.4});
        image->setImage(QZImageTool::imageFormBundleImageName(type == 2 ? "list_offshelve" : "ic_listupdate"));
        image->setBackgroundColor(ui::Color::clear());
        strip->addSubview(image);
        const double x = image->frame().maxX() + 12.8;
        // The removed notice gets a 34-point two-line label at y 9, the update notice a 17-point
        // label at y 19.
        auto label = std::make_shared<ui::Label>(type == 2 ? ui::Rect{x, 9, 224, 34} : ui::Rect{x, 19, 224, 17});
        label->setNumberOfLines(2);
        label->setTextColor(ui::Color::gray());
        label->setTextAlignment(ui::TextAlignment::Left);
        label->setFont(ui::Font::systemFont(12));
        if (type == 2) {
            label->setText(QZLocalizedString("QZAPPCenterViewController_view_bar_removed_notice"));
        } else {
            label->setText(updateNoticeText(updates.size()));
            // The update-all button is made but nothing here shows it.
            auto all = ui::Button::withType(ui::ButtonType::System);
            // Placed 80 points in from the strip's right edge.
            all->setFrame({strip->frame().size.width - 80, 14, 64, 24});
            all->setTitle(QZLocalizedString("QZAPPCenterViewController_view_bar_update_all_update"), ui::ControlStateNormal);
            all->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
            all->titleLabel()->setFont(ui::Font::systemFont(12));
            all->setBackgroundColor(ui::Color::rgb(238, 238, 238));
            all->setAccessibilityIdentifier("updateAllButton");
            // A weak capture, so the button's action does not keep the controller alive.
            std::weak_ptr<QZAPPCenterViewController> weak = sharedAs<QZAPPCenterViewController>();
            all->addTarget(std::static_pointer_cast<const void>(sharedAs<QZAPPCenterViewController>()),
                           [weak](ui::Control&) {
                               if (auto self = weak.lock()) self->upDateAllAppMethond();
                           },
                           ui::ControlEventTouchUpInside);
            all->setHidden(true);
            strip->addSubview(all);
        }
        strip->addSubview(label);
        // Shifts only a table that is still above 54 points, so repeated calls do not stack
        // offsets: y 0 and height h become y 57 and height h − 57.
        if (frame.origin.y < kStripHeight) {
            frame.origin.y += kStripShift;
            frame.size.height -= kStripShift;
            table->setFrame(frame);
        }
        return;
    }
    // Moves the table back up only if it was shifted, which makes this path safe to repeat as
    // well.
    if (strip) strip->setHidden(true);
    if (frame.origin.y > kStripHeight) {
        frame.origin.y -= kStripShift;
        frame.size.height += kStripShift;
        table->setFrame(frame);
    }
}

// ---- the empty-list and no-network page

void QZAPPCenterViewController::createTheViewAtNoDateAndNoNetWithNetState(bool hasNet) {
    // beginNoDateOrNetPage supplies the page, its full-size button, the image and the note, and
    // endNoDateOrNetPage completes them.
    auto parts = beginNoDateOrNetPage(hasNet);
    const double w = screenWidth(), h = screenHeight() - statusBarExtra();
    if (hasNet) {
        parts.page->setFrame({0, 0, w, h});
        // With a network the page sits in the table at y 0; without one it covers the root view
        // from y 64.
        tableView()->addSubview(parts.page);
    } else {
        parts.page->setFrame({0, 64, w, h});
        view()->addSubview(parts.page);
    }
    parts.button->setFrame(parts.page->bounds());
    // The picture takes a quarter of the no-network picture's size in pixels.
    const auto measure = QZImageTool::imageFormBundleImageName("连接失败_06");
    // Example: scale 2 and size 100×80 give a factor of 0.5 and a 50×40 picture. With no image
    // loaded the size is zero.
    const double quarter = measure ? measure->scale() / 4 : 0;
    const ui::Size size = measure ? ui::Size{measure->size().width * quarter, measure->size().height * quarter} : ui::Size{};
    parts.image->setFrame({(w - size.width) / 2, h / 5, size.width, size.height});
    parts.image->setUserInteractionEnabled(false);
    parts.note->setFrame({0, parts.image->frame().maxY() + 20, w, 16});
    // Every frame is set before endNoDateOrNetPage runs.
    endNoDateOrNetPage(hasNet);
}

// Only reloads data; the table's frames are left as they are.
void QZAPPCenterViewController::reloadTableView() { tableView()->reloadData(); }

// ---- rows

QZAppStateInputs QZAPPCenterViewController::stateInputs() const {
    auto in = QZAppCenterViewController2010::stateInputs();
    // Sets the not-installed off-shelf tab to 0, which matches none of the tab tags, and the
    // off-shelf tab to the removed tab.
    in.notInstalledOffShelfTab = 0;
    in.offShelfTab = kTabRemoved;
    return in;
}

void QZAPPCenterViewController::rowWillShow(long section, std::uint64_t state) {
    // The mine tab lists only what is installed, being installed or waiting
    // for its install: a row that is not leaves the list (the table loads
    // again once this load ends).
    if (selectBtnTag_ != kTabMine || state != QZAppCenterTableViewCell::kStateNotInstalled) return;
    // The section is used as the row index into tableViewDateArray_, with one row per section, and
    // an out-of-range section is ignored.
    if (section < 0 || static_cast<std::size_t>(section) >= tableViewDateArray_.size()) return;
    // The row is removed from the backing array before the reload, so the table count and the
    // array stay in step.
    tableViewDateArray_.erase(tableViewDateArray_.begin() + section);
    reloadTableView();
}

bool QZAPPCenterViewController::ignoresRowTap(ui::TableView&, const ui::IndexPath&, const Record&) {
    // Taps on any row of the removed tab are consumed, and every other tab passes them on.
    return selectBtnTag_ == kTabRemoved;
}

// ---- the opener's update

void QZAPPCenterViewController::updateAppForHomeController() {
    // Does nothing unless the opener has set an update model.
    if (!updateModel_) return;
    // Selecting the update tab rebuilds and refills the table before the delayed step runs.
    if (auto button = tabButton(kTabUpdate)) selectTheContentsOfTableView(*button);
    std::weak_ptr<QZAPPCenterViewController> weak = sharedAs<QZAPPCenterViewController>();
    // After 3 seconds the first row, section 0 and row 0, is pressed as if the user had tapped its
    // button.
    dispatch::mainloop::after(kUpdateDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto cell = std::dynamic_pointer_cast<QZAppCenterTableViewCell>(
            self->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
        // When that row has no live cell, a throwaway cell in the update state with updateModel_
        // stands in, so the press still goes ahead.
        if (!cell) {
            cell = QZAppCenterTableViewCell::create();
            cell->setAppstate(QZAppCenterTableViewCell::kStateUpdate);
            cell->setAppInfoModel(self->updateModel_);
        }
        self->pressRowButton(*cell);
    });
}

// ---- the shared operations

QZAPPCenterViewController::Records& QZAPPCenterViewController::addDataFromAArr(const Records& a, Records& b) {
    // Each of these statics hands straight to the shared data, database or detail helper of the
    // same name and returns its result.
    return QZDataManager::addObjectFromArray(a, b);
}

QZAPPCenterViewController::Records& QZAPPCenterViewController::deleteNilFromArray(Records& records) {
    return QZDataManager::deleteNilFromArray(records);
}

bool QZAPPCenterViewController::judgeTheModel(const QZModelAppCommonInfo& model, const Records& list) {
    return QZDataManager::judgeTheModel(model, list);
}

void QZAPPCenterViewController::recordButtonClickedTime(const std::string& pkgName) {
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime(pkgName);
}

void QZAPPCenterViewController::writeClickedAppDataModelToServer(const QZModelAppCommonInfo& record) {
    QZGetTargetAppDetailMessage::writeClickedAppDataModelToServer(record);
}

std::optional<std::string> QZAPPCenterViewController::replaceURLCharacter(const std::string& link) {
    return QZDatabaseOperation::sharedInstance().replaceURLCharacter(link);
}
