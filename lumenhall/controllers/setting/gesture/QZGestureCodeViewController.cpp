/*
 * Drives the gesture lock settings list. The table reads the lock flags from the settings store on
 * every reload, and each action writes an unlock mark into the store before it pushes the gesture
 * screen, which reads that mark as its view loads. Turning the lock off goes through a
 * confirmation alert whose answers check that this screen is still in a navigation stack. The
 * store's force flag shrinks the list to the reset row alone.
 */
#include "controllers/setting/gesture/QZGestureCodeViewController.h"

#include <chrono>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "controllers/base/QZScreenSteps.h"
#include "controllers/setting/gesture/QZGraphUnlockViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"
#include "view/QZSettingTableViewCell.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

const ui::Color kBackground = ui::Color::rgb(245, 245, 245);

// Returns false when no pattern is stored and when the stored array is empty, so an empty pattern
// counts as no pattern.
bool hasStoredPattern() {
    auto pattern = store().gesturePassword();
    return pattern && !pattern->empty();
}

}  // namespace

void QZGestureCodeViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZGestureCodeViewController>("QZGestureCodeViewController",
                                                                           "QZViewController");
}

void QZGestureCodeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(kBackground);
    setTitleLookup(QZLocalizedLookup("QZGestureCodeViewController_view_title"));
    qzscreen::setBackTitle(*this, "QZGestureCodeViewController_back_button_title");
    view()->addSubview(tableView());
    qz_addConstraints();
}

// The base class gets `false` whatever `animated` is passed in.
void QZGestureCodeViewController::viewWillAppear(bool) {
    QZViewController::viewWillAppear(false);
    // The switch shows the lock state again after the gesture screen or the closing alert.
    if (tableView_) tableView_->reloadData();
}

// Built lazily, with this controller as both delegate and data source. `sharedAs` requires the
// controller to already be held by a shared pointer.
std::shared_ptr<ui::TableView> QZGestureCodeViewController::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<ui::TableView>(ui::Rect{}, ui::TableViewStyle::Plain);
        tableView_->setAccessibilityIdentifier("tableView");
        auto self = sharedAs<QZGestureCodeViewController>();
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        tableView_->setRowHeight(44);
        tableView_->setSectionHeaderHeight(10);
        tableView_->setEstimatedRowHeight(0);
        tableView_->setBackgroundColor(kBackground);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setTableFooterView(std::make_shared<ui::View>());
    }
    return tableView_;
}

void QZGestureCodeViewController::qz_addConstraints() {
    qzscreen::pinToSafeArea(tableView_, view());
}

// ---- the table ----------------------------------------------------------------

bool QZGestureCodeViewController::isResetRow(long row) const {
    // While the lock is forced, the list has a single row, so row 0 must be the reset row.
    // Otherwise the reset row is row 1, after the switch.
    return store().forceSettingGestureLock() || row == 1;
}

long QZGestureCodeViewController::numberOfRowsInSection(ui::TableView&, long) {
    // Three cases: forced gives 1 row (reset only), lock on gives 2 (switch and reset), and lock
    // off gives 1 (switch only).
    if (store().forceSettingGestureLock()) return 1;
    return store().gestureLockOpen() ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> QZGestureCodeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    // Cells come from the shared settings cell factory and may be reused, so every branch sets the
    // text, accessory view, line type and accessory type afresh.
    auto cell = QZSettingTableViewCell::cellWithTableView(table);
    cell->titleLabel()->setFont(ui::Font::systemFont(16));
    if (isResetRow(indexPath.row)) {
        cell->titleLabel()->setText(QZLocalizedString("QZGestureCodeViewController_reset_gesture_password"));
        cell->setAccessoryView(nullptr);
        cell->setLineType(3);
        cell->setAccessoryType(1);
        return cell;
    }
    cell->titleLabel()->setText(QZLocalizedString("QZGestureCodeViewController_gesture_unlock"));
    // A new switch is built for each call, and its state comes from the store. A reload therefore
    // shows the stored lock state, not the position the user last dragged to.
    auto lockSwitch = std::make_shared<ui::Switch>();
    lockSwitch->setAccessibilityIdentifier("switchBtn");
    lockSwitch->setOn(store().gestureLockOpen());
    lockSwitch->addTarget(sharedAs<QZGestureCodeViewController>(), &QZGestureCodeViewController::gestureUnlockBtnClicked,
                          ui::ControlEventValueChanged);
    cell->setAccessoryView(lockSwitch);
    cell->setLineType(1);
    cell->setAccessoryType(0);
    return cell;
}

std::shared_ptr<ui::View> QZGestureCodeViewController::viewForHeaderInSection(ui::TableView&, long) {
    // An empty view fills the 10-point section header that the table sets.
    return std::make_shared<ui::View>();
}

void QZGestureCodeViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (!isResetRow(indexPath.row)) return;
    // The app status is set before the push, so the gesture screen starts under the gesture-unlock
    // status.
    QZAppStatusStore::set(QZAppStatus::GestureUnlock);
    // The gesture screen reads the mark as its view loads, which the push does here at once.
    store().setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::VerifyBeforeReset));
    pushGestureScreen(false);
}

// ---- the switch ----------------------------------------------------------------

std::shared_ptr<ui::ViewController> QZGestureCodeViewController::makeGestureScreen() const {
    return std::make_shared<QZGraphUnlockViewController>();
}

void QZGestureCodeViewController::pushGestureScreen(bool animated) {
    // Without a navigation controller nothing is pushed and the set mark stays in the store; only
    // a log line records it.
    if (auto navigation = navigationController())
        navigation->pushViewController(makeGestureScreen(), animated);
    else
        QZLOG("gesture lock settings: no navigation to push the gesture screen on");
}

void QZGestureCodeViewController::gestureUnlockBtnClicked(ui::Control& sender) {
    auto* lockSwitch = dynamic_cast<ui::Switch*>(&sender);
    if (!lockSwitch) return;
    // Switching off never changes the lock directly; the alert below decides. `false` is passed as
    // the switch's state.
    if (!lockSwitch->isOn()) {
        popAlertViewControllerGesCode(false);
        return;
    }
    if (hasStoredPattern()) {
        // The reload puts the switch back to the stored state, so it reads "on" only after the
        // gesture screen has verified the pattern and turned the lock on.
        tableView()->reloadData();
        store().setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::VerifyToTurnOn));
        pushGestureScreen(false);
        return;
    }
    // With no pattern, the screen opens in set mode. The mark is written at once, while the push
    // may wait.
    store().setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetFromSettings));
    if (!delaysSetScreen()) {
        pushGestureScreen(false);
        return;
    }
    // The push runs 300 ms later on the main loop. If the screen has been freed by then, the weak
    // pointer fails and nothing is pushed.
    std::weak_ptr<QZGestureCodeViewController> weak = sharedAs<QZGestureCodeViewController>();
    dispatch::mainloop::after(std::chrono::milliseconds(300), [weak] {
        if (auto self = weak.lock()) self->pushGestureScreen(false);
    });
}

void QZGestureCodeViewController::popAlertViewControllerGesCode(bool isOn) {
    auto alert = ui::AlertController::create(QZLocalizedString("QZGestureCodeViewController_insure_close_gesture"),
                                             std::nullopt, ui::AlertControllerStyle::Alert);
    std::weak_ptr<QZGestureCodeViewController> weak = sharedAs<QZGestureCodeViewController>();
    // An answer that comes after this screen left its navigation changes nothing.
    auto stillShown = [weak]() -> std::shared_ptr<QZGestureCodeViewController> {
        auto self = weak.lock();
        if (!self || !self->navigationController()) {
            QZLOG("gesture lock settings: the closing alert was answered after its screen left");
            return nullptr;
        }
        return self;
    };
    alert->addAction(ui::AlertAction::create(
        QZLocalizedString("alertView_cancel_button_title"), ui::AlertActionStyle::Default,
        [stillShown, isOn](ui::AlertAction&) {
            auto self = stillShown();
            if (!self) return;
            // Cancelling keeps the lock: with `isOn` false, the lock flag becomes true and the
            // stored pattern is copied back to the sandbox. With `isOn` true, the flag becomes
            // false and the sandbox lock is cleared. The sandbox changes only when a non-empty
            // pattern is stored.
            store().setGestureLockOpen(!isOn);
            if (auto pattern = store().gesturePassword(); pattern && !pattern->empty()) {
                if (!isOn) QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(*pattern);
                else QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
            }
            // The reload brings the switch back to the restored lock state.
            self->tableView()->reloadData();
        }));
    auto sure = ui::AlertAction::create(QZLocalizedString("alertView_sure_button_title"), ui::AlertActionStyle::Default,
                                        [stillShown](ui::AlertAction&) {
                                            auto self = stillShown();
                                            if (!self) return;
                                            auto& s = store();
                                            // The current mark is saved as the last unlock status
                                            // before it is replaced by the verify-then-off mark,
                                            // which the pushed gesture screen reads.
                                            s.setLastTimeUnlockStatus(s.unlockMarkStatus());
                                            s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::VerifyToTurnOff));
                                            self->pushGestureScreen(true);
                                        });
    // The colour goes in through an associated value under the key `titleTextColor`, not through a
    // typed setter.
    sure->setAssociatedValue("titleTextColor", ui::Color::rgb(78, 161, 255, 1));
    alert->addAction(sure);
    presentViewController(alert, true);
}

void QZGestureCodeViewController::fingerUnlockBtnClicked(ui::Control& sender) {
    auto* fingerSwitch = dynamic_cast<ui::Switch*>(&sender);
    if (!fingerSwitch) return;
    // The store is written first; whatever the framework returns is ignored, so the two can
    // disagree when the framework refuses.
    store().setIsSetFingerVerification(fingerSwitch->isOn());
    (void)veskit::QZAppUtil::setTouchIDEnable(fingerSwitch->isOn());
}
