// The app center's views: content, tip and table, the tab bar with its three
// buttons and the badge, the no-more footer and the empty-list and
// no-network pages.
#include <array>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/logOut/QZSessionServices.h"
#include "view/QZImageTool.h"
#include "view/QZSmallViews.h"
#include "view/widgets/UIColor+QZ.h"

namespace {

// One look per tab role: the localized title key and the bundle images for the selected and
// unselected states. setBottomButton picks an entry by the role of the button's position, so the
// order of kTabLooks must follow the order of TabRole.
struct TabLook {
    const char* titleKey;
    const char* selectedImage;
    const char* unselectedImage;
};
// By TabRole.
constexpr std::array<TabLook, 4> kTabLooks{{
    {"QZAPPCenterViewController_view_bar_all", "homeActive", "homeUnselected"},
    {"QZAPPCenterViewController_view_bar_Mine", "myitemActive", "myitemUnselected"},
    {"QZAPPCenterViewController_view_bar_removed", "pulloffActive", "pulloffUnselected"},
    {"QZAPPCenterViewController_view_bar_update", "updateActive", "updateUnselected"},
}};

// Pads get a larger tip strip, a larger tip margin and tab buttons with the image to the left of
// the title. Other devices get the image above the title.
bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }
// When the system version is 11.0 or higher, the content and the tab bar are pinned to the root
// view's safe-area anchors instead of its edges.
bool hasSafeArea() { return QZDatabaseOperation::systemVersionFloat() >= 11.0f; }

}  // namespace

// This is the tip strip's open height: 62 on a pad and 48 elsewhere.
// adjustTheTableViewInUnauthorizedView sets the tip's height constraint to this value only while
// the update notice shows, and to 0 otherwise.
double QZAppCenterViewController2010::tipHeight() { return isPad() ? 62 : 48; }

// Each view getter builds its view once, on first use, and returns the same object after that.
// Callers can call them in any order.
std::shared_ptr<ui::View> QZAppCenterViewController2010::contentView() {
    if (!contentView_) contentView_ = std::make_shared<ui::View>();
    return contentView_;
}

std::shared_ptr<ui::View> QZAppCenterViewController2010::tabBarView() {
    if (!tabBarView_) {
        tabBarView_ = std::make_shared<ui::View>();
        tabBarView_->setBackgroundColor(ui::Color::white());
        tabBarView_->setAccessibilityIdentifier("appCenterTabBar");
        auto line = std::make_shared<ui::View>();
        line->setBackgroundColor(ui::Color::white(238.0 / 255));
        tabBarView_->addSubview(line);
        // The 0.5-high line along the top edge separates the bar from the content above it.
        line->makeConstraints([&](ui::ConstraintMaker& make) {
            make.top().left().right().equalTo(tabBarView_);
            make.height().equalTo(0.5);
        });
    }
    return tabBarView_;
}

// Building the tip view also builds the image and the label inside it. tipImageView and tipLabel
// call this first, so their members are never read before they exist.
std::shared_ptr<ui::View> QZAppCenterViewController2010::topTipView() {
    if (!topTipView_) {
        topTipView_ = std::make_shared<ui::View>();
        topTipView_->setClipsToBounds(true);
        tipImageView_ = std::make_shared<ui::ImageView>();
        tipLabel_ = std::make_shared<ui::Label>();
        tipLabel_->setNumberOfLines(2);
        tipLabel_->setTextColor(ui::Color::rgb(142, 142, 147));
        tipLabel_->setFont(ui::Font::systemFont(12));
        tipLabel_->setTextAlignment(ui::TextAlignment::Left);
        topTipView_->addSubview(tipImageView_);
        topTipView_->addSubview(tipLabel_);
    }
    return topTipView_;
}

std::shared_ptr<ui::ImageView> QZAppCenterViewController2010::tipImageView() {
    topTipView();
    return tipImageView_;
}

std::shared_ptr<ui::Label> QZAppCenterViewController2010::tipLabel() {
    topTipView();
    return tipLabel_;
}

// The table uses the controller as both its delegate and its data source. Its rows come from
// tableViewDateArray_, one section per record.
std::shared_ptr<ui::TableView> QZAppCenterViewController2010::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        tableView_->setBackgroundColor(qzcolor::colorWithHexString(kBackground));
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setAccessibilityIdentifier("appCenterTable");
        auto self = sharedAs<QZAppCenterViewController2010>();
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    }
    return tableView_;
}

// The footer is a 44-high label saying there is nothing more to load. reloadTableView attaches it
// only once every app is loaded and the rows fill the table.
std::shared_ptr<ui::Label> QZAppCenterViewController2010::tableFooterView() {
    if (!tableFooterView_) {
        tableFooterView_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 0, 44});
        tableFooterView_->setText(QZLocalizedString("QZAPPCenterViewController_nomore_message"));
        tableFooterView_->setTextAlignment(ui::TextAlignment::Center);
        tableFooterView_->setTextColor(qzcolor::colorWithHexString("0x5A5A5A"));
        tableFooterView_->setFont(ui::Font::systemFont(14));
    }
    return tableFooterView_;
}

// This is a linear search by tag over the buttons made in setupTabBar. It returns nullptr when no
// button carries the tag, for example the 0 that updateTabTag returns when there is no update tab.
std::shared_ptr<QZTabBarButton> QZAppCenterViewController2010::tabButton(long tag) const {
    for (const auto& button : tabButtons_)
        if (button->tag() == tag) return button;
    return nullptr;
}

// This must be called after the root view exists. The views are added before any constraint is
// made, because each constraint refers to a superview or a sibling. The content runs from the top
// of the root down to the tab bar's top, and the tab bar sits at the bottom.
void QZAppCenterViewController2010::setupAppCenterViews() {
    auto root = view();
    auto content = contentView();
    auto bar = tabBarView();
    auto tip = topTipView();
    auto table = tableView();
    root->addSubview(content);
    root->addSubview(bar);
    content->addSubview(tip);
    content->addSubview(table);
    setupTabBar();

    const bool safe = hasSafeArea();
    content->makeConstraints([&](ui::ConstraintMaker& make) {
        if (safe) {
            make.top().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Top));
            make.left().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Left));
            make.right().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Right));
        } else {
            make.top().left().right().equalTo(root);
        }
    });
    tip->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().left().right().equalTo(content);
        // The tip starts collapsed at height 0. The constraint is kept so that
        // adjustTheTableViewInUnauthorizedView can open or close the tip later without rebuilding
        // the layout.
        tipHeightConstraint_ = make.height().equalTo(0).constraint();
    });
    table->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(tip->bottomAnchor());
        make.left().right().bottom().equalTo(content);
    });
    // When the stored navigation setting has changed, the bar's bottom is raised 20 points above
    // the root or the safe area. Otherwise it sits flush.
    const double lift = QZLocalPersistenceUtil::sharedInstance().isNavgationChanged() ? 20 : 0;
    bar->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content->bottomAnchor());
        make.left().right().equalTo(root);
        make.height().equalTo(kTabBarHeight);
        if (safe)
            make.bottom().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Bottom)).offset(-lift);
        else
            make.bottom().equalTo(root).offset(-lift);
    });

    // The margin is 15 on a pad and 8 elsewhere. It sets the image's inset from the tip's top-left
    // corner, the gap between image and label, and the label's inset from the tip's right edge.
    const double margin = isPad() ? 15 : 8;
    tipImageView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.width().height().equalTo(32);
        make.top().equalTo(tip).offset(margin);
        make.left().equalTo(tip).offset(margin);
    });
    tipLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(tipImageView_);
        make.left().equalTo(tipImageView_->rightAnchor()).offset(margin);
        make.right().equalTo(tip).offset(-margin);
    });
}

// This rebuilds the buttons from scratch and resets the selection to kTabAll, matching the first
// button being styled as selected. Button i gets tag kTabAll + i, so with the default roles the
// tags are kTabAll, kTabAll + 1 and kTabAll + 2. Every button sends its taps to
// selectTheContentsOfTableView.
void QZAppCenterViewController2010::setupTabBar() {
    selectBtnTag_ = kTabAll;
    auto bar = tabBarView();
    auto self = sharedAs<QZAppCenterViewController2010>();
    tabButtons_.clear();
    std::vector<std::shared_ptr<ui::View>> spread;
    for (long i = 0; i < static_cast<long>(tabRoles_.size()); ++i) {
        auto button = QZTabBarButton::buttonWithImagePosition(isPad() ? QZTabBarButton::ImageLeft
                                                                      : QZTabBarButton::ImageAbove);
        button->setTag(kTabAll + i);
        bar->addSubview(button);
        button->addTarget(self, &QZAppCenterViewController2010::selectTheContentsOfTableView,
                          ui::ControlEventTouchUpInside);
        setBottomButton(*button, i == 0);
        button->makeConstraints([&](ui::ConstraintMaker& make) { make.top().bottom().equalTo(bar); });
        tabButtons_.push_back(button);
        spread.push_back(button);
    }
    // The buttons fill the bar's height and are laid out side by side along the horizontal axis.
    ui::distributeViewsAlongAxis(spread, ui::LayoutAxis::Horizontal, 0, 0, 0);
}

// The tag is turned back into a position in tabRoles_. Any button whose tag falls outside the role
// list is left untouched, and that position's role then chooses the look. Selected buttons get a
// blue title and the active image; unselected ones get a grey title and the inactive image.
void QZAppCenterViewController2010::setBottomButton(QZTabBarButton& button, bool selected) {
    const long i = button.tag() - kTabAll;
    if (i < 0 || i >= static_cast<long>(tabRoles_.size())) return;
    const auto& look = kTabLooks[static_cast<std::size_t>(tabRoles_[static_cast<std::size_t>(i)])];
    button.setTitleColor(selected ? ui::Color::rgb(77, 123, 254) : ui::Color::rgb(86, 86, 86));
    button.setImage(QZImageTool::imageFormBundleImageName(selected ? look.selectedImage : look.unselectedImage));
    button.setTitle(QZLocalizedString(look.titleKey));
    button.setSelected(selected);
}

// This shows the count as the badge on the update tab. It is a no-op when there is no update tab.
// For example, 3 shows "3", while 0 or any negative count clears the badge with an empty string.
void QZAppCenterViewController2010::setUpdateNumber(long number) {
    auto button = tabButton(updateTabTag());
    if (!button) return;
    button->setBadgeValue(number < 1 ? std::string() : std::to_string(number));
}

void QZAppCenterViewController2010::removeNoDateOrNetView() {
    if (!noDateOrNetView_) return;
    noDateOrNetView_->removeFromSuperview();
    noDateOrNetView_.reset();
}

// If a page is already shown, it is removed and replaced, leaving avoidClick_ as it was. Otherwise
// avoidClick_ is raised, which is what lets noNetClickToRequestDate act. The page's full-size
// button accepts taps only on the no-network page; the no-data page ignores them.
QZAppCenterViewController2010::NoDataPage QZAppCenterViewController2010::beginNoDateOrNetPage(bool hasNet) {
    if (noDateOrNetView_)
        removeNoDateOrNetView();
    else
        avoidClick_ = true;
    NoDataPage parts;
    parts.page = std::make_shared<ui::View>();
    parts.page->setBackgroundColor(ui::Color::white());
    parts.page->setAccessibilityIdentifier(hasNet ? "noDataPage" : "noNetworkPage");
    noDateOrNetView_ = parts.page;
    noDatePageHasNet_ = hasNet;

    parts.button = ui::Button::withType(ui::ButtonType::Custom);
    parts.button->setBackgroundColor(ui::Color::clear());
    parts.button->setUserInteractionEnabled(!hasNet);
    parts.button->addTarget(sharedAs<QZAppCenterViewController2010>(),
                            &QZAppCenterViewController2010::noNetClickToRequestDate, ui::ControlEventTouchUpInside);
    parts.page->addSubview(parts.button);

    parts.image = std::make_shared<ui::ImageView>(
        QZImageTool::imageFormBundleImageName(hasNet ? "空白页_06" : "连接失败_06"));
    parts.image->setBackgroundColor(ui::Color::clear());
    parts.page->addSubview(parts.image);

    parts.note = std::make_shared<ui::Label>();
    parts.note->setText(QZLocalizedString(hasNet ? "QZAPPCenterViewController_have_net_no_date_note"
                                                 : "QZAPPCenterViewController_no_net_no_date_note"));
    parts.note->setTextColor(ui::Color::white(0.4));
    parts.note->setFont(ui::Font::systemFont(14));
    parts.note->setTextAlignment(ui::TextAlignment::Center);
    parts.note->setBackgroundColor(ui::Color::clear());
    parts.page->addSubview(parts.note);
    return parts;
}

// On the no-data page, the rows are emptied and the table is reloaded. On the no-network page,
// only scrolling of the table underneath is turned off.
void QZAppCenterViewController2010::endNoDateOrNetPage(bool hasNet) {
    if (hasNet) {
        tableViewDateArray_.clear();
        reloadTableView();
    } else {
        tableView()->setScrollEnabled(false);
    }
}

// The page covers the whole content view, tip and table included. The 200 × 175 image is centred,
// with the note 10 points below it at full width.
void QZAppCenterViewController2010::createTheViewAtNoDateAndNoNetWithNetState(bool hasNet) {
    auto parts = beginNoDateOrNetPage(hasNet);
    auto content = contentView();
    auto page = parts.page;
    content->addSubview(page);
    page->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(content); });
    parts.button->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(page); });
    parts.image->makeConstraints([&](ui::ConstraintMaker& make) {
        make.center().equalTo(page);
        make.width().equalTo(200);
        make.height().equalTo(175);
    });
    parts.note->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(parts.image->bottomAnchor()).offset(10);
        make.left().right().equalTo(page);
    });
    endNoDateOrNetPage(hasNet);
}

// avoidClick_ is dropped for the duration of the handler, so a second tap arriving meanwhile
// returns at once. For statuses 1 and 2, the pull-down refresh is started and the page is left as
// it is. For status 0 with a cached app list, the HUDs are hidden and a refresh is started. Any
// other case rebuilds the no-network page.
void QZAppCenterViewController2010::noNetClickToRequestDate(ui::Control&) {
    if (!avoidClick_) return;
    avoidClick_ = false;
    const int status = QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus();
    if (status == 1 || status == 2) {
        if (header_) header_->beginRefreshing();
        avoidClick_ = true;
        return;
    }
    QZSessionServices::hideAllHUDsForView(view(), true);
    if (status == 0 && !QZDataManager::shareInstance().appListArray().empty()) {
        if (header_) header_->beginRefreshing();
    } else {
        createTheViewAtNoDateAndNoNetWithNetState(false);
    }
    avoidClick_ = true;
}
