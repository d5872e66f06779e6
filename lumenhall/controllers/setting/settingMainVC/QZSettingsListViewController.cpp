/*
 * Drives the five-section settings table that both main settings lists share.
 * numberOfRowsInSection rebuilds the security row codes into secArray_ from the list's Look.
 * cellForRowAtIndexPath and didSelectRowAtIndexPath then read secArray_ by row, so a row's meaning
 * comes from the last row count. The other sections take their looks from lookOf through fill.
 * Taps push screens by class name, some with this screen as delegate, so that their answers redraw
 * one section. The version row starts a server check whose replies act only while requestStyle_ is
 * kRequestCheckUpdate. The log-out row hands a weakly held clearing step to the confirmation.
 */
#include "controllers/setting/settingMainVC/QZSettingsListViewController.h"

#include <algorithm>
#include <cstdio>

#include "controllers/base/QZScreenSteps.h"
#include "utility/device/QZGestureScreenMetrics.h"
#include "controllers/setting/settingMainVC/QZBiometricSwitchFlow.h"
#include "controllers/setting/wallpaper/QZWallpaperModel.h"
#include "model/app/QZAppListModels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/clientUpdate/QZClientUpdateCheck.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZLogOutConfirmation.h"
#include "utility/logOut/QZLogout.h"
#include "utility/network/QZRequest.h"
#include "utility/uuid/QZGlobalValue.h"
#include "view/QZImageTool.h"
#include "view/QZSettingTableViewCell.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

// Handed to every pushScreenNamed call in this file.
constexpr const char* kLogPrefix = "settings";
const ui::Color kBackground = ui::Color::rgb(245, 245, 245);
const ui::Color kTitleColour = ui::Color::rgb(51, 51, 51);
const ui::Color kDetailColour = ui::Color::rgb(153, 153, 153);

// Every stored setting is read through this when a row is drawn, so rows show what the store holds
// at that moment, not what it held when the screen loaded.
QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

// One row as the cell shows it.
struct RowLook {
    const char* id = "";
    std::string icon;  // empty: no image
    std::string title;
    std::string detail;
    ui::Color titleColour = kTitleColour;
    ui::Color detailColour = kDetailColour;
    bool centred = false;
    // Handed unchanged to setLineType. Within each section the values here give 1 to the first
    // defined row, 2 to rows between and 3 to the last.
    std::uint64_t lineType = 0;
    // Handed unchanged to setAccessoryType. It is 0 only on the version, biometric and log-out
    // rows, and 1 elsewhere.
    std::uint64_t accessoryType = 0;
};

// Entry `index` of a list; entry 0 when the index lies outside it.
template <std::size_t N>
std::string entryOr0(const char* const (&list)[N], long long index) {
    // Any index outside the list, negative or too large, falls back to entry 0. For example, a
    // stored 5 in a three-entry list reads entry 0.
    return list[index >= 0 && index < static_cast<long long>(N) ? index : 0];
}

// An unset remind index counts as 0. These keys are in the same order as the interval screen's
// rows, which is how the index it stores maps to a text here.
std::string updateRemindText() {
    static const char* const keys[] = {"QZApp_update_day", "QZApp_update_week", "QZApp_update_never"};
    return QZLocalizedString(entryOr0(keys, store().updateRemindIndex().value_or(0)));
}

std::string languageText() {
    // Entry 0 is a localization key. The other entries are shown as written, each in its own
    // language.
    static const char* const names[] = {"QZSetLanguageSwitchViewController_auto", "简体中文", "繁體中文", "English"};
    const auto stored = store().userLanguageSwitch();
    long long index = 0;
    // Only a stored value of exactly one character from '0' to '3' picks a name, e.g. "3" gives
    // entry 3. An unset value, a longer string or any other character shows the automatic entry.
    if (stored && stored->size() == 1 && (*stored)[0] >= '0' && (*stored)[0] <= '3') index = (*stored)[0] - '0';
    return index == 0 ? QZLocalizedString(names[0]) : std::string(names[index]);
}

std::string versionTitle(const std::string& suffix) {
    // The format is the application's own, suffix included.
    return QZLocalizedString("QZMainSettingsViewController_Current_version") + " V" + QZGlobalValue::appVersion() +
           suffix;
}

// Only sections 2 and 3 have their own looks. cellForRowAtIndexPath sends sections 0 and 1
// elsewhere, so any other section (in practice 4) gets the log-out look. Rows match by index: in
// section 2 any row but 0 is wallpaper, and in section 3 any row from 3 on is about.
RowLook lookOf(long section, long row, const std::string& versionSuffix) {
    switch (section) {
        case 2:
            if (row == 0)
                return {"languageRow", "ic_language", QZLocalizedString("QZMainSettingsViewController_setting_language"),
                        languageText(), kTitleColour, kDetailColour, false, 1, 1};
            return {"wallpaperRow", "ic_background", QZLocalizedString("QZMainSettingsViewController_setting_wallpaper"),
                    QZWallpaperModel::seletedImgTitleName(), kTitleColour, kDetailColour, false, 3, 1};
        case 3:
            switch (row) {
                case 0:
                    return {"qrCodeRow", "ic_qrcode", QZLocalizedString("QZMainSettingsViewController_qr_code"), "",
                            kTitleColour, kDetailColour, false, 1, 1};
                case 1:
                    return {"feedbackRow", "ic_feedback", QZLocalizedString("QZMainSettingsViewController_feedback"), "",
                            kTitleColour, kDetailColour, false, 2, 1};
                case 2:
                    // The title ends with the list's version suffix. The detail is the only one
                    // coloured apart from the rest, and accessory 0 is used because a tap runs the
                    // check in place instead of opening a screen.
                    return {"versionRow", "ic_version", versionTitle(versionSuffix),
                            QZLocalizedString("QZMainSettingsViewController_check_update"), kTitleColour,
                            ui::Color::rgb(1, 141, 238), false, 2, 0};
                default:
                    return {"aboutRow", "ic_about", QZLocalizedString("QZMainSettingsViewController_about_us"), "",
                            kTitleColour, kDetailColour, false, 3, 1};
            }
        default:
            // Log-out has no icon, no detail, a red title and a centred alignment, unlike every
            // other row.
            return {"logOutRow", "", QZLocalizedString("QZMainSettingsViewController_Logout_workspace"), "",
                    ui::Color::rgb(239, 4, 31), kDetailColour, true, 3, 0};
    }
}

// Fills a row cell in the list's order: image, texts, colours, alignment, lines, accessory.
void fill(QZSettingTableViewCell& cell, const RowLook& look, const std::string& iconSuffix,
          std::shared_ptr<ui::View> accessory = nullptr) {
    // Every property is set on each call, empty ones included, so nothing from an earlier fill of
    // the same cell object can remain.
    cell.setAccessibilityIdentifier(look.id);
    // An empty icon name gives no image instead of loading a name made of the suffix alone.
    cell.setImage(look.icon.empty() ? nullptr : QZImageTool::imageFormBundleImageName(look.icon + iconSuffix));
    cell.titleLabel()->setText(look.title);
    cell.detailLabel()->setText(look.detail);
    cell.titleLabel()->setTextColor(look.titleColour);
    cell.detailLabel()->setTextColor(look.detailColour);
    cell.titleLabel()->setTextAlignment(look.centred ? ui::TextAlignment::Center : ui::TextAlignment::Left);
    cell.setLineType(look.lineType);
    cell.setAccessoryType(look.accessoryType);
    // A null accessory clears any switch left by an earlier fill. Only the biometric row passes
    // one.
    cell.setAccessoryView(std::move(accessory));
}

}  // namespace

// ---- life cycle

std::shared_ptr<ui::TableView> QZSettingsListViewController::tableViewSetting() {
    // Built once, on first call. addContentViews creates it through this getter. reloadSection
    // checks the member directly, so a reload before the view loads does nothing.
    if (!tableViewSetting_) {
        tableViewSetting_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Grouped);
        tableViewSetting_->setAccessibilityIdentifier("tableViewSetting");
        auto self = sharedAs<QZSettingsListViewController>();
        tableViewSetting_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        tableViewSetting_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        tableViewSetting_->setEstimatedRowHeight(0);
        tableViewSetting_->setSectionFooterHeight(0);
        tableViewSetting_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableViewSetting_->setShowsVerticalScrollIndicator(false);
        tableViewSetting_->setBackgroundColor(look_.tableBackground);
        // Only a positive height adds a footer view. The Look default of 0 leaves the table
        // without one.
        if (look_.tableFooterHeight > 0)
            tableViewSetting_->setTableFooterView(std::make_shared<ui::View>(ui::Rect{0, 0, 0, look_.tableFooterHeight}));
    }
    return tableViewSetting_;
}

void QZSettingsListViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(kBackground);
    installTitle();
    navigationItem()->setBackBarButtonItem(std::make_shared<ui::BarButtonItem>("", ui::BarButtonItemStyle::Plain, nullptr));
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);
    setAutomaticallyAdjustsScrollViewInsets(false);
    // Records the gesture-lock state the security rows are first drawn with, so viewWillAppear can
    // tell whether a screen pushed from here changed it.
    previousGestureOpenStatus_ = store().gestureLockOpen();
    addContentViews();
}

void QZSettingsListViewController::addContentViews() {
    view()->addSubview(tableViewSetting());
    qzscreen::pinToSafeArea(tableViewSetting_, view());
}

void QZSettingsListViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    const bool gestureOpen = store().gestureLockOpen();
    // Section 1 is redrawn only when the gesture-lock state differs from the recorded one, e.g.
    // after it was turned on in the gesture screen. Otherwise the gesture row keeps the on/off
    // text it was drawn with.
    if (gestureOpen != previousGestureOpenStatus_) {
        reloadSection(1);
        previousGestureOpenStatus_ = gestureOpen;
    }
    logNavigationStack("aa");
}

void QZSettingsListViewController::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // The screen is leaving for good when it is no longer on its navigation stack, and then
        // the bar is hidden again after viewWillAppear showed it. A push over this screen keeps it
        // on the stack, so the bar stays.
        const bool popped = std::none_of(stack.begin(), stack.end(), [this](const auto& s) { return s.get() == this; });
        if (popped) navigation->setNavigationBarHidden(true, animated);
    }
    logNavigationStack("bb");
}

void QZSettingsListViewController::viewDidDisappear(bool animated) {
    QZViewController::viewDidDisappear(animated);
    logNavigationStack("cc");
}

// Logs the class names on the navigation stack, comma-separated, under the given label, e.g. "bb =
// (A, B)". With no navigation controller the parentheses are empty.
void QZSettingsListViewController::logNavigationStack(const char* label) {
    std::string names;
    if (auto navigation = navigationController())
        for (const auto& screen : navigation->viewControllers()) names += (names.empty() ? "" : ", ") + screen->className();
    QZLOGF("%s = (%s)", label, names.c_str());
}

void QZSettingsListViewController::reloadSection(long section) {
    if (tableViewSetting_) tableViewSetting_->reloadSections({section}, ui::TableViewRowAnimation::None);
}

// ---- the table

long QZSettingsListViewController::numberOfSectionsInTableView(ui::TableView&) { return 5; }

long QZSettingsListViewController::numberOfRowsInSection(ui::TableView&, long section) {
    switch (section) {
        case 0: return 1;
        case 1:
            // Rebuilt from the list's full code list on every call, so it follows the current
            // password permission and biometric availability. For example, codes {0,1,2,3,4} with
            // permission 1 and no biometric row give {1,3,4}, and row 0 is then the gesture lock.
            secArray_ = look_.securityRows;
            // passwordPermission_ starts at 1, so the login-password row stays out until a
            // subclass sets the permission to 0.
            if (passwordPermission_ != 0) std::erase(secArray_, LoginPassword);
            if (!QZBiometricSwitchFlow::listsBiometricRow()) std::erase(secArray_, Biometric);
            return static_cast<long>(secArray_.size());
        // These fixed counts match the rows lookOf defines for sections 2 and 3 and the single
        // log-out row.
        case 2: return 2;
        case 3: return 4;
        case 4: return 1;
        default: return 0;
    }
}

std::shared_ptr<ui::TableViewCell> QZSettingsListViewController::securityCell(ui::TableView& table, int code) {
    auto cell = QZSettingTableViewCell::cellWithTableView(table);
    switch (code) {
        case LoginPassword:
            fill(*cell, {"loginPasswordRow", "ic_loginpassword",
                         QZLocalizedString("QZMainSettingsViewController_Login_password"), "", kTitleColour,
                         kDetailColour, false, 1, 1},
                 look_.iconSuffix);
            break;
        case GestureCode:
            fill(*cell, {"gestureLockRow", "ic_gesture", QZLocalizedString("QZMainSettingsViewController_gesture_code"),
                         QZLocalizedString(store().gestureLockOpen() ? "QZMainSettingsViewController_Is_on"
                                                                     : "QZMainSettingsViewController_Is_off"),
                         kTitleColour, kDetailColour, false, 2, 1},
                 look_.iconSuffix);
            break;
        case Biometric: {
            const auto row = QZBiometricSwitchFlow::biometricRow();
            std::shared_ptr<ui::Switch> biometricSwitch;
            // A non-empty detail text takes the switch's place. With no detail or an empty one, a
            // new switch is made, set from the flow's state and wired to switchValueChanged.
            if (!row.detail || row.detail->empty()) {
                biometricSwitch = std::make_shared<ui::Switch>();
                biometricSwitch->setAccessibilityIdentifier("touchIDSwitch");
                biometricSwitch->setOn(row.switchOn);
                biometricSwitch->addTarget(sharedAs<QZSettingsListViewController>(),
                                           &QZSettingsListViewController::switchValueChanged,
                                           ui::ControlEventValueChanged);
            }
            fill(*cell, {"touchIDRow", row.iconName, row.title, row.detail.value_or(""), kTitleColour, kDetailColour,
                         false, 2, 0},
                 look_.iconSuffix, biometricSwitch);
            break;
        }
        case LockTime:
            fill(*cell, {"appLockTimeRow", "ic_locktime", QZLocalizedString("QZMainSettingsViewController_applock_time"),
                         lockTimeFormSetting(), kTitleColour, kDetailColour, false, 2, 1},
                 look_.iconSuffix);
            break;
        case UpdateRemind:
            fill(*cell, {"updateRemindRow", "ic_remind",
                         QZLocalizedString("QZMainSettingsViewController_update_remind_interval"), updateRemindText(),
                         kTitleColour, kDetailColour, false, 3, 1},
                 look_.iconSuffix);
            break;
        default:  // a row the list does not define: empty
            fill(*cell, {"", "", "", "", kTitleColour, kDetailColour, false, 0, 1}, look_.iconSuffix);
            break;
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> QZSettingsListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath) {
    // Section 0 comes from the subclass's headerCell, section 1 from the stored codes, and every
    // other section from lookOf.
    if (indexPath.section == 0) return headerCell(table);
    if (indexPath.section == 1) {
        const auto row = static_cast<std::size_t>(indexPath.row);
        // A row past secArray_ gets code -1, which securityCell draws as an empty row.
        return securityCell(table, row < secArray_.size() ? secArray_[row] : -1);
    }
    auto cell = QZSettingTableViewCell::cellWithTableView(table);
    fill(*cell, lookOf(indexPath.section, indexPath.row, look_.versionSuffix), look_.iconSuffix);
    return cell;
}

void QZSettingsListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto self = sharedAs<QZSettingsListViewController>();
    // withDelegate hands this screen to the pushed screen, so its answers (avatar, lock time,
    // wallpaper) come back here and redraw a section. The push result is ignored.
    auto push = [&](const char* name, bool withDelegate) {
        (void)qzscreen::pushScreenNamed(*this, name, kLogPrefix, withDelegate ? self : nullptr);
    };
    switch (indexPath.section) {
        case 0: push("QZPersonInfoViewController", true); return;
        case 1: {
            const auto row = static_cast<std::size_t>(indexPath.row);
            switch (row < secArray_.size() ? secArray_[row] : -1) {
                case LoginPassword: push("QZModifyPasswordViewController", false); return;
                case GestureCode: push("QZGestureCodeViewController", false); return;
                case Biometric:
                    // A tap on the biometric row only shows a message when the flow gives one.
                    // Changes go through the switch.
                    if (auto message = QZBiometricSwitchFlow::rowTapMessage()) qzoverlay::displayHudError(*message);
                    return;
                case LockTime: push("QZAppLockViewController", true); return;
                case UpdateRemind: updateRemaindInterval(); return;
                default: return;
            }
        }
        // Row 0 opens the language screen without a delegate. Any other row opens the wallpaper
        // screen with this screen as delegate.
        case 2: push(indexPath.row == 0 ? "QZSetLanguageSwitchViewController" : "QZWallpaperViewController",
                     indexPath.row != 0);
            return;
        case 3:
            switch (indexPath.row) {
                case 0: push("QZShareQrCodeViewController", false); return;
                case 1: push("QZFeedbackViewController", false); return;
                case 2: checkUpdatePostRequest(); return;
                default: tapGestureAboutAction(); return;
            }
        case 4: popAlertViewControllerLogOut(); return;
        default: return;
    }
}

// ---- actions and answers

void QZSettingsListViewController::switchValueChanged(ui::Control& sender) {
    // Hands the sender, as a Switch, to the biometric flow. securityCell wired this method to the
    // switch.
    QZBiometricSwitchFlow::switchValueChanged(sender.sharedAs<ui::Switch>());
}

void QZSettingsListViewController::tapGestureAboutAction() {
    (void)qzscreen::pushScreenNamed(*this, "QZAboutViewController", kLogPrefix);
}

std::string QZSettingsListViewController::lockTimeFormSetting() const {
    return QZBiometricSwitchFlow::lockTimeFormSetting();
}

// The row argument is not used here. Section 1 is redrawn first so the lock-time detail reads the
// new stored value, then handOnAppLockTime runs.
void QZSettingsListViewController::didChangeAppLockTime(long) {
    reloadSection(1);
    QZBiometricSwitchFlow::handOnAppLockTime();
}

void QZSettingsListViewController::didChangeWallpaper() {
    reloadSection(2);
    // Other screens learn of the new wallpaper through this notification.
    foundation::NotificationCenter::defaultCenter().post("QZWallPaperChangedNotification");
}

void QZSettingsListViewController::didChangeAvatar() { reloadSection(0); }

// ---- the version check

void QZSettingsListViewController::checkUpdatePostRequest() {
    // Set before the request starts, so the success and failure handlers can tell this reply from
    // the log-out request's.
    requestStyle_ = kRequestCheckUpdate;
    auto request = QZRequest::requestWithName("checkUpadateRequest");
    // When no request of that name can be made, the failure dialog shows at once and no overlay is
    // raised.
    if (!request) {
        QZLOG("settings: no request checkUpadateRequest");
        popAlertNetWorkErrorOrRequestFailed();
        return;
    }
    request->setHttpBody(foundation::Value::Dictionary{});
    request->setDelegate(sharedAs<QZSettingsListViewController>(), &QZSettingsListViewController::requestSuccessMS,
                         &QZSettingsListViewController::requestFailedMS);
    request->start();
    (void)qzoverlay::showOverlay(*this);
}

void QZSettingsListViewController::requestSuccessMS(QZRequest& request) {
    // Style 4 only hides the overlays. Any style other than 3 then stops, so a late check reply
    // after a log-out request changes nothing.
    if (requestStyle_ == kRequestLogOut) qzoverlay::hideOverlays(*this);
    if (requestStyle_ != kRequestCheckUpdate) return;
    qzoverlay::hideOverlays(*this);
    processDataResponseOfCheckUpdate(request);
}

void QZSettingsListViewController::requestFailedMS(QZRequest& request) {
    // Logs the body through redactedForLog and the error's description, or "(null)" when there is
    // none, before the style checks.
    QZLOGF("%s %s", QZLoginMethond::redactedForLog(foundation::Value(request.httpBody())).c_str(),
           request.error() ? request.error()->description().c_str() : "(null)");
    if (requestStyle_ == kRequestLogOut) qzoverlay::hideOverlays(*this);
    if (requestStyle_ != kRequestCheckUpdate) return;
    qzoverlay::hideOverlays(*this);
    popAlertNetWorkErrorOrRequestFailed();
}

void QZSettingsListViewController::processDataResponseOfCheckUpdate(QZRequest& request) {
    // The parsing and dialogs live in QZClientUpdateCheck. hooksOf lets it call back into this
    // screen, e.g. popAlertCheckUpdateWithNothingOrGetError for a reply that says up to date.
    QZClientUpdateCheck::processDataResponseOfCheckUpdate(request.result(),
                                                          QZClientUpdateCheck::hooksOf(sharedAs<QZSettingsListViewController>()));
}

void QZSettingsListViewController::processDataResponseFromCheckUpdate(const QZModelCheckUpdate& model) {
    QZClientUpdateCheck::processDataResponseFromCheckUpdate(
        model, QZClientUpdateCheck::hooksOf(sharedAs<QZSettingsListViewController>()));
}

void QZSettingsListViewController::popAlertViewController(const foundation::Value::Dictionary& notice) {
    QZClientUpdateCheck::popAlertViewController(sharedAs<QZSettingsListViewController>(), notice);
}

void QZSettingsListViewController::popAlertNetWorkErrorOrRequestFailed() {
    QZClientUpdateCheck::popAlertNetWorkErrorOrRequestFailed(*this);
}

// ---- log out

void QZSettingsListViewController::popAlertViewControllerLogOut() {
    std::weak_ptr<QZSettingsListViewController> weak = sharedAs<QZSettingsListViewController>();
    // The weak capture makes a confirmation that comes after the screen is freed do nothing.
    QZLogOutConfirmation::popAlertViewControllerLogOut(*this, [weak] {
        if (auto self = weak.lock()) self->logOutClearInfo();
    });
}

void QZSettingsListViewController::logOutClearInfo() { QZLogout::clearSignedInState(); }
