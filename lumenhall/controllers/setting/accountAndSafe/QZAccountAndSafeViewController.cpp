/*
 * Shows the account and safety list: rows for changing the password and the gesture code, and a
 * Touch ID switch row when the variant and the device allow it. On load the screen builds a
 * full-screen table that does not scroll, and asks the server for the directory status. A failed
 * request, or a reply read as NoCode or Directory, cuts the list to the gesture row alone. The
 * Variant given at construction sets the wording, the screens the rows open, whether biometrics
 * are checked again on each draw, and how the switch cell is made. Row titles are built once and
 * cached in arrCell_, which reduceToGestureRow replaces before reloading.
 */
#include "controllers/setting/accountAndSafe/QZAccountAndSafeViewController.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/base/QZScreenSteps.h"
#include "controllers/setting/accountAndSafe/QZFingerprintUnlockSwitch.h"
#include "controllers/setting/gesture/QZGestureCodeView.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/passwordPermission/QZPasswordPermission.h"
#include "veskit/QZAppUtil.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

// The same grey is used for the table background and for the header and footer bands, so the bands
// blend into the list.
const ui::Color kBackground = ui::Color::rgb(245, 245, 245);

std::shared_ptr<QZGestureCodeTableViewCell> makePlainSwitchCell(std::string reuseIdentifier) {
    return QZGestureCodeTableViewCell::create(std::move(reuseIdentifier));
}

// A band of the list's grey with a hairline at `lineY`.
std::shared_ptr<ui::View> band(double height, double lineY) {
    // The width comes from the main screen, not the table. The hairline is 0.5 points tall and
    // starts at lineY, so a lineY of height minus 0.5 (9.5 in a 10-point header) puts it on the
    // band's bottom edge.
    const double width = ui::Screen::main().bounds().size.width;
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, width, height});
    view->setBackgroundColor(kBackground);
    auto line = std::make_shared<ui::View>(ui::Rect{0, lineY, width, 0.5});
    line->setBackgroundColor(ui::Color::lightGray());
    view->addSubview(line);
    return view;
}

}  // namespace

// The default variant: the device decides whether the Touch ID row appears, tall screens get their
// own switch title, biometrics are checked on every draw of the switch row, and the switch handler
// announces success. Rows open the screens registered under these two names.
const QZAccountAndSafeViewController::Variant QZAccountAndSafeViewController::kPlain{
    .touchIDRowByDevice = true,
    .notchedWording = true,
    .checksBiometricsOnDraw = true,
    .announcesSwitchSuccess = true,
    .passwordScreen = "QZModifyPasswordViewController",
    .gestureScreen = "QZGestureCodeViewController",
    .makeSwitchCell = &makePlainSwitchCell,
};

QZAccountAndSafeViewController::QZAccountAndSafeViewController() : QZAccountAndSafeViewController(kPlain) {}

QZAccountAndSafeViewController::QZAccountAndSafeViewController(const Variant& variant) : variant_(variant) {}

void QZAccountAndSafeViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZAccountAndSafeViewController>("QZAccountAndSafeViewController",
                                                                              "QZViewController");
}

void QZAccountAndSafeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    const auto screen = ui::Screen::main().bounds().size;
    tableViewAS_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height}, ui::TableViewStyle::Plain);
    tableViewAS_->setAccessibilityIdentifier("tableViewAS");
    auto self = sharedAs<QZAccountAndSafeViewController>();
    tableViewAS_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableViewAS_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableViewAS_->setScrollEnabled(false);
    tableViewAS_->setBackgroundColor(kBackground);
    view()->addSubview(tableViewAS_);
    setTitleLookup(QZLocalizedLookup("QZAccountAndSafeViewController_view_title"));
    qzscreen::setBackTitle(*this, "QZAccountAndSafeViewController_back_button_title");
    // Every row takes this height, including the frame given to the switch cell.
    cellHeightAS_ = 44;
    requestGetAdLdapStatus();
}

void QZAccountAndSafeViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

// ---- the rows

std::string QZAccountAndSafeViewController::touchIDTitle() const {
    // The tall-screen wording applies only when the variant asks for it. Both the list title and
    // the switch cell use this text.
    return QZLocalizedString(variant_.notchedWording && qzgesture::isTallScreen()
                                 ? "QZGestureCodeViewController_unlock_by_touchID_iphoneX"
                                 : "QZGestureCodeViewController_unlock_by_touchID");
}

const std::vector<std::string>& QZAccountAndSafeViewController::arrCell() {
    // The titles are built on first use and then cached, so later changes in Touch ID support do
    // not show until setArrCell replaces them. The Touch ID title is added only when the variant
    // lets the device decide and the database reports that the device can use Touch ID.
    if (!arrCell_) {
        std::vector<std::string> titles{QZLocalizedString("QZAccountAndSafeViewController_change_password"),
                                        QZLocalizedString("QZAccountAndSafeViewController_gesture_code")};
        if (variant_.touchIDRowByDevice && QZDatabaseOperation::sharedInstance().judgeTheDeviceCanUseTouchID())
            titles.push_back(touchIDTitle());
        arrCell_ = std::move(titles);
    }
    return *arrCell_;
}

void QZAccountAndSafeViewController::setArrCell(std::vector<std::string> titles) { arrCell_ = std::move(titles); }

void QZAccountAndSafeViewController::reduceToGestureRow() {
    // Only the gesture row stays. didSelectRowAtIndexPath then sends row 0 to the gesture screen,
    // because the list has one title.
    setArrCell({QZLocalizedString("QZAccountAndSafeViewController_gesture_code")});
    if (tableViewAS_) tableViewAS_->reloadData();
}

// ---- the directory status

void QZAccountAndSafeViewController::requestGetAdLdapStatus() {
    // When the request cannot be built, the failure is only logged: no overlay is shown and the
    // full list stays.
    auto request = QZRequest::requestWithName("requestGetAdldapStatus");
    if (!request) {
        QZLOG("account and safety: no request requestGetAdldapStatus");
        return;
    }
    request->setHttpBody(foundation::Value::Dictionary{});
    request->setDelegate(sharedAs<QZAccountAndSafeViewController>(),
                         &QZAccountAndSafeViewController::requestSucceedMethond,
                         &QZAccountAndSafeViewController::requestFail);
    request->start();
    (void)qzoverlay::showOverlay(*this);
}

void QZAccountAndSafeViewController::requestSucceedMethond(QZRequest& request) {
    qzoverlay::hideOverlays(*this);
    // An unreadable reply or a non-directory account keeps the full list. A reply with no code is
    // handled like a directory account and leaves the gesture row alone.
    switch (QZPasswordPermission::readStatusReply(request)) {
        case QZAdLdapAnswer::Unreadable:
        case QZAdLdapAnswer::NotDirectory: return;
        case QZAdLdapAnswer::NoCode:
        case QZAdLdapAnswer::Directory: reduceToGestureRow(); return;
    }
}

void QZAccountAndSafeViewController::requestFail(QZRequest& request) {
    // A failure is handled like a directory account, so the list shrinks to the gesture row. The
    // error text is logged, or "(null)" when the request has none.
    QZLOGF("account and safety: getAdLdapStatus failed: %s",
           request.error() ? request.error()->description().c_str() : "(null)");
    qzoverlay::hideOverlays(*this);
    reduceToGestureRow();
}

// ---- the table

long QZAccountAndSafeViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(arrCell().size());
}

std::shared_ptr<ui::TableViewCell> QZAccountAndSafeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& indexPath) {
    // Row 2 is always the switch row. It exists only when the list holds its third, Touch ID,
    // title.
    if (indexPath.row == 2) return switchCell(table);
    auto cell = table.dequeueReusableCell(kRowReuseIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kRowReuseIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& titles = arrCell();
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->textLabel()->setText(row < titles.size() ? titles[row] : std::string());
    return cell;
}

std::shared_ptr<ui::TableViewCell> QZAccountAndSafeViewController::switchCell(ui::TableView& table) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // When the variant asks for it, each draw of the switch row checks biometrics again. If the
    // device cannot evaluate them now, the stored finger flag is cleared and the framework's Touch
    // ID flag is turned off, so the switch is drawn off.
    if (variant_.checksBiometricsOnDraw &&
        !sys::LAContext().canEvaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics)) {
        store.setIsSetFingerVerification(false);
        if (!veskit::QZAppUtil::setTouchIDEnable(false))
            QZLOG("account and safety: the framework's Touch ID flag was not written");
    }
    auto cell = std::dynamic_pointer_cast<QZGestureCodeTableViewCell>(table.dequeueReusableCell(kSwitchReuseIdentifier));
    if (!cell) cell = variant_.makeSwitchCell(kSwitchReuseIdentifier);
    const std::string title = touchIDTitle();
    cell->cellConfig({0, 0, ui::Screen::main().bounds().size.width, cellHeightAS_});
    auto row = cell->gesView();
    row->labelGes()->setText(title);
    auto fingerSwitch = row->switchBtn();
    fingerSwitch->setOn(store.isSetFingerVerification());
    fingerSwitch->removeTarget(this, ui::ControlEventValueChanged);
    fingerSwitch->addTarget(sharedAs<QZAccountAndSafeViewController>(),
                            &QZAccountAndSafeViewController::fingerprintUnlockBtnClicked, ui::ControlEventValueChanged);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

std::optional<double> QZAccountAndSafeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return cellHeightAS_;
}

std::optional<double> QZAccountAndSafeViewController::heightForHeaderInSection(ui::TableView&, long) {
    // The header and footer heights are stored again on each call: a 10-point header band and a
    // 0.2-point footer band, both from band.
    headerHeight_ = 10;
    return headerHeight_;
}

std::optional<double> QZAccountAndSafeViewController::heightForFooterInSection(ui::TableView&, long) {
    footerHeight_ = 0.2;
    return footerHeight_;
}

std::shared_ptr<ui::View> QZAccountAndSafeViewController::viewForHeaderInSection(ui::TableView&, long) {
    return band(10, 9.5);
}

std::shared_ptr<ui::View> QZAccountAndSafeViewController::viewForFooterInSection(ui::TableView&, long) {
    return band(0.2, 0);
}

void QZAccountAndSafeViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const char* next = nullptr;
    // In a one-row list, row 0 is the gesture row, so it opens the gesture screen. In the full
    // list, row 0 opens the password screen and row 1 the gesture screen, while the switch row
    // opens nothing.
    if (indexPath.row == 0) next = arrCell().size() == 1 ? variant_.gestureScreen : variant_.passwordScreen;
    else if (indexPath.row == 1) next = variant_.gestureScreen;
    if (next) (void)qzscreen::pushScreenNamed(*this, next, "account and safety", nullptr, false);
}

// ---- the Touch ID switch

void QZAccountAndSafeViewController::fingerprintUnlockBtnClicked(ui::Control& sender) {
    // The variant decides whether the shared switch handler announces a successful change.
    QZFingerprintUnlockSwitch::valueChanged(sender, variant_.announcesSwitchSuccess);
}
