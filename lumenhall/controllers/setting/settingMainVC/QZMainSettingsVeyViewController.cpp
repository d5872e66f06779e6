/*
 * Builds the alternative screen set's main settings list on top of the shared list by overriding
 * its title, content views, header row, heights and drag snapping. viewDidLoad clears the
 * navigation bar's images, copies the shared password permission and subscribes to its changes,
 * and asks the server when the permission is still unknown; each later change copies it again and
 * reloads the table. addContentViews puts the backdrop under the table and pins both, and
 * viewDidAppear then pads a short list's bottom inset so the header row can be scrolled away. The
 * log-out, push log-off and dialog methods hand their work to the shared log-off helpers and the
 * dialog utility.
 */
#include "controllers/setting/settingMainVC/QZMainSettingsVeyViewController.h"

#include "controllers/base/QZScreenSteps.h"
#include "controllers/setting/settingMainVC/QZSettingHeaderViewCell.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "utility/clientUpdate/QZClientUpdateCheck.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogOffRequests.h"
#include "utility/passwordPermission/QZPasswordPermission.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/string/NSStringChinese.h"
#include "view/dialog/UIUtils.h"

namespace {

// Background of every section header except section 0, which takes the navigation-bar colour
// instead.
const ui::Color kGrey = ui::Color::rgb(245, 245, 245);

// Characters of a UTF-8 text.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so each encoded character
    // counts once: a name of two three-byte ideographs is 6 bytes but gives 2.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

// Unlike the live list, this row set has no update-reminder entry, and the clear colour and 0
// stand where the live list passes its grey and 40.
QZMainSettingsVeyViewController::QZMainSettingsVeyViewController()
    : QZSettingsListViewController(
          Look{{LoginPassword, GestureCode, Biometric, LockTime}, "208", "_vrn2.2", ui::Color::clear(), 0}) {}

void QZMainSettingsVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZMainSettingsVeyViewController>("QZMainSettingsVeyViewController",
                                                                              "QZViewController");
}

// ---- life cycle

void QZMainSettingsVeyViewController::viewDidLoad() {
    QZSettingsListViewController::viewDidLoad();
    if (auto navigation = navigationController()) {
        // Both images are set to empty ones, so the bar shows no background image or shadow line
        // of its own above the backdrop.
        navigation->navigationBar()->setBackgroundImage(std::make_shared<ui::Image>());
        navigation->navigationBar()->setShadowImage(std::make_shared<ui::Image>());
    }
    auto& permission = QZPasswordPermission::sharedInstance();
    // The permission is copied before observing, so the first drawing already uses the current
    // value even if no change ever arrives.
    setPasswordPermission(permission.permission());
    // Only a weak reference goes into the block, so the observer cannot keep the screen alive, and
    // a change arriving after the screen is gone is dropped.
    std::weak_ptr<QZMainSettingsVeyViewController> weak = sharedAs<QZMainSettingsVeyViewController>();
    // Held for the life of this screen only.
    permission.addObserver(sharedAs<QZMainSettingsVeyViewController>(), [weak](std::int32_t value) {
        if (auto self = weak.lock()) self->observeValueForKeyPath(value);
    });
    // Only an unknown permission asks the server; a known one is used as it stands.
    if (passwordPermission() == QZPasswordPermission::kUnknown) permission.requestGetAdLdapStatus();
}

// titleLabelView builds a new label on each call, so the name is read again every time the title
// is installed.
void QZMainSettingsVeyViewController::installTitle() { navigationItem()->setTitleView(titleLabelView()); }

void QZMainSettingsVeyViewController::addContentViews() {
    view()->addSubview(backForTable());
    view()->addSubview(tableViewSetting());
    // Constraints are added only after both views are subviews of the screen's view, which they
    // refer to.
    qz_addConstraints();
}

void QZMainSettingsVeyViewController::qz_addConstraints() {
    // The table alone keeps to the safe area; the backdrop is pinned to the top of the screen's
    // view, so it also fills the area behind the bar.
    qzscreen::pinToSafeArea(tableViewSetting(), view());
    backForTable()->makeConstraints([](ui::ConstraintMaker& make) {
        make.top().left().right().equalTo(0);
        make.height().equalTo(kBackdropHeight);
    });
}

void QZMainSettingsVeyViewController::viewDidAppear(bool animated) {
    QZSettingsListViewController::viewDidAppear(animated);
    auto table = tableViewSetting();
    auto inset = table->contentInset();
    const double content = table->contentSize().height;
    // The list must scroll at least one header row's height. Example: bounds 600, content 500,
    // bottom inset 0 give wanted 690, so the inset grows by 190 and the list scrolls 90 points. A
    // content height of 0 is left alone, and an inset that is already large enough is never
    // shrunk.
    const double wanted = table->bounds().size.height + kHeaderRowHeight;
    if (content > 0 && content + inset.bottom < wanted) {
        inset.bottom += wanted - (content + inset.bottom);
        table->setContentInset(inset);
    }
}

std::shared_ptr<ui::View> QZMainSettingsVeyViewController::backForTable() {
    // Created once and reused, so repeated calls from addContentViews and qz_addConstraints refer
    // to the same view.
    if (!backForTable_) {
        backForTable_ = std::make_shared<ui::View>();
        backForTable_->setAccessibilityIdentifier("backForTable");
        backForTable_->setBackgroundColor(qzcolor::navigationBarBackgroundColor());
    }
    return backForTable_;
}

std::shared_ptr<ui::Label> QZMainSettingsVeyViewController::titleLabelView() {
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 40});
    label->setAccessibilityIdentifier("titleLabelView");
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white());
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The real name is used when it is present and not empty, the login name otherwise; with
    // neither, the label is empty.
    std::string name = store.userRealName().value_or("");
    if (name.empty()) name = store.clientUserName().value_or("");
    const auto font = ui::Font::boldSystemFont(22);
    const auto length = characters(name);
    // The kerning covers the whole attributed length; a longer name or one that is not CJK gets
    // the plain bold font.
    if (NSStringChinese::isChinese(name) && length <= 3) {
        ui::TextAttributes attributes;
        attributes.font = font;
        attributes.kern = length == 3 ? 2.0 : 12.0;
        ui::AttributedString spread(name);
        spread.addAttributes(attributes, {0, spread.length()});
        label->setAttributedText(spread);
    } else {
        label->setFont(font);
        label->setText(name);
    }
    // Replaces the starting 320 by 40 frame with one fitted to the text.
    label->sizeToFit();
    return label;
}

void QZMainSettingsVeyViewController::observeValueForKeyPath(int permission) {
    QZLOGF("changechangechangechange = {new = %d}", permission);
    // The value passed in is only logged; the permission is read again from the shared instance,
    // so the reload shows its value at this moment.
    setPasswordPermission(QZPasswordPermission::sharedInstance().permission());
    if (auto table = tableViewSetting()) table->reloadData();
}

// ---- the table

std::shared_ptr<ui::TableViewCell> QZMainSettingsVeyViewController::headerCell(ui::TableView& table) {
    auto header = QZSettingHeaderViewCell::cellWithTableView(table);
    header->setAccessibilityIdentifier("headerRow");
    header->setLineType(0);
    // The header row takes the bar colour, matching the backdrop behind the list.
    header->setBackgroundColor(qzcolor::navigationBarBackgroundColor());
    return header;
}

std::optional<double> QZMainSettingsVeyViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
    // Section 0 is the profile header row; the drag snapping and the bottom inset both use this
    // same height.
    return indexPath.section == 0 ? kHeaderRowHeight : 44.0;
}

std::optional<double> QZMainSettingsVeyViewController::heightForHeaderInSection(ui::TableView&, long section) {
    switch (section) {
        case 0: return 0.1;
        case 3: return 14.0;
        case 4: return 20.0;
        default: return 15.0;
    }
}

std::shared_ptr<ui::View> QZMainSettingsVeyViewController::viewForHeaderInSection(ui::TableView&, long section) {
    auto header = std::make_shared<ui::View>();
    // Section 0's header matches the bar colour of the row below it; every other header is grey.
    header->setBackgroundColor(section == 0 ? qzcolor::navigationBarBackgroundColor() : kGrey);
    return header;
}

void QZMainSettingsVeyViewController::scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point,
                                                                ui::Point& targetContentOffset) {
    // Other scroll views reporting to this delegate are left alone.
    if (&scrollView != tableViewSetting().get()) return;
    // With 90: a drag ending at 30 snaps to 0, one ending at 60 snaps to 90, and one ending at 120
    // stays where it is.
    if (targetContentOffset.y < kHeaderRowHeight / 2)
        targetContentOffset.y = 0;
    else if (targetContentOffset.y < kHeaderRowHeight)
        targetContentOffset.y = kHeaderRowHeight;
}

// ---- alerts and the requests no row sends

void QZMainSettingsVeyViewController::popAlertCheckUpdateWithNothingOrGetError() {
    QZClientUpdateCheck::popAlertCheckUpdateWithNothingOrGetError(*this);
}

void QZMainSettingsVeyViewController::logOutRequest() {
    // The style is stored before sending, so the shared success and failure handlers can tell this
    // reply from one for another request.
    setRequestStyle(kRequestLogOut);
    (void)qzlogoff::logOutRequest(sharedAs<QZSettingsListViewController>(), &QZSettingsListViewController::requestSuccessMS,
                                  &QZSettingsListViewController::requestFailedMS);
}

void QZMainSettingsVeyViewController::requestPushLogOff() {
    (void)qzlogoff::requestPushLogOff(sharedAs<QZMainSettingsVeyViewController>(),
                                      &QZMainSettingsVeyViewController::requestSuccessMSPushLogOff,
                                      &QZMainSettingsVeyViewController::requestFailedMSPushLogOff);
}

void QZMainSettingsVeyViewController::requestSuccessMSPushLogOff(QZRequest& request) {
    // The reply is only logged; nothing on screen changes.
    qzlogoff::logPushLogOffReply(request);
}

void QZMainSettingsVeyViewController::requestFailedMSPushLogOff(QZRequest& request) {
    qzlogoff::logPushLogOffFailure(request);
}

void QZMainSettingsVeyViewController::popAlert(const std::string& title, const std::string&, const std::string& message,
                                               const std::string&) {
    // Both keys are passed through localisation before the dialog is built.
    UIUtils::dialogWithTitle(QZLocalizedString(title), QZLocalizedString(message));
}
