/*
 * Runs the gesture pattern screen for every purpose: first login, unlock, reset, set, and
 * verification before switching the lock on or off. The purpose comes from the unlock mark in the
 * settings store. `viewDidLoad` reads it to set up texts and buttons, and
 * `pushOrPopToNextViewController` reads it again to decide where to go after a correct pattern.
 * The pattern view reports back through callbacks installed here, which hold this screen weakly.
 * State is shared through the settings store, the database operation singleton and the shared
 * unlock window; the screen keeps only the pattern view and a weak delegate.
 */
#include "controllers/setting/gesture/QZGraphUnlockViewController.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "QZLoginDelegate.h"
#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"
#include "view/hud/ProgressHUD.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }
QZDatabaseOperation& operation() { return QZDatabaseOperation::sharedInstance(); }


void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }

// The lock interval in seconds: 300 when nothing (or nothing but an empty text) is stored,
// or what is stored is not a number.
double lockInterval() {
    auto stored = store().rynAndSandBoxAppLockTime();
    // A missing or empty stored time gives the 300-second default before any parsing happens.
    if (!stored || stored->empty()) return 300;
    // `strtod` reads the leading number, so "600" gives 600 seconds. Only a value that parses to
    // NaN, such as "nan", falls back to 300 here.
    const double interval = std::strtod(stored->c_str(), nullptr);
    if (!std::isnan(interval)) return interval;
    QZLOG("gesture screen: the stored lock time is not a number; the default interval holds");
    return 300;
}

bool lockIsDue() {
    auto& time = QZTimeCalculate::sharedInstance();
    // With no recorded time, an empty text goes to the time check together with the current time
    // and the interval.
    return time.isShowGestureLock(store().gestureLockTimeRecord().value_or(""), time.getCurrentTime(), lockInterval());
}

// A Touch ID success outside the first-login case restarts the idle time and rebuilds the root screen.
void touchIDUnlocked() {
    store().setGestureLockTimeRecord(QZTimeCalculate::sharedInstance().getCurrentTime());
    (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(QZDatabaseOperation::dateInAuthor());
    post("RELOAD_THE_VIEW_OF_VIEWCONTROLLER");
}

}  // namespace

QZGraphUnlockViewController::QZGraphUnlockViewController() = default;
QZGraphUnlockViewController::~QZGraphUnlockViewController() = default;

void QZGraphUnlockViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZGraphUnlockViewController>("QZGraphUnlockViewController", "QZViewController");
    registry.property("QZGraphUnlockViewController", "gestureUnlockDelegate",
                      &QZGraphUnlockViewController::setGestureUnlockDelegate,
                      &QZGraphUnlockViewController::gestureUnlockDelegate);
}

void QZGraphUnlockViewController::setGestureUnlockDelegate(std::shared_ptr<ui::Object> delegate) {
    if (delegate && !std::dynamic_pointer_cast<QZGestureUnlockDelegate>(delegate))
        QZLOG("gesture screen: the delegate does not take the gesture delegate's calls");
    // Any object is accepted and kept; one of the wrong type is only logged. The delegate is held
    // weakly, so the screen never keeps its delegate alive.
    delegate_ = delegate;
}

std::shared_ptr<QZGestureUnlockDelegate> QZGraphUnlockViewController::unlockDelegate() const {
    // Yields null when the delegate has been freed and when it is not a gesture unlock delegate,
    // so callers fall back to their delegate-free path.
    return std::dynamic_pointer_cast<QZGestureUnlockDelegate>(delegate_.lock());
}

void QZGraphUnlockViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    // `strtod` reads the leading number of the system version: "11.2" gives 11.2, and "11.4.1"
    // gives 11.4, which falls outside the range below.
    const double version = std::strtod(ui::Device::current().systemVersion().c_str(), nullptr);
    auto& manager = QZDataManager::shareInstance();
    // The plug-in app list is loaded only on those versions and only when the data manager has
    // none yet.
    if (version >= 11.0 && version < 11.4 && !manager.lmappArray())
        manager.setLmappArray(std::make_shared<const QZTmApp::List>(operation().getPlugInAppList()));
    gc_ = makePatternView();
    // Configuration by mark also adds the pattern view to this screen's view. That has to happen
    // before the constraints at the end can pin it to the root view.
    gestureSetAndUnlockViewLoad(gc_);
    // The stored pattern goes in before the callbacks, so the view can compare what is drawn
    // against it. With nothing stored, it keeps no pattern.
    if (auto pattern = store().gesturePassword()) gc_->setArrPassword(*pattern);
    installCallbacks();
    qz_graphUnlockConstraints();
}

void QZGraphUnlockViewController::viewWillAppear(bool) {
    QZViewController::viewWillAppear(false);
    // The navigation bar is hidden while this screen shows and restored by `viewWillDisappear`, so
    // screens pushed or popped around it keep their bar.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void QZGraphUnlockViewController::viewWillDisappear(bool) {
    QZViewController::viewWillDisappear(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

std::shared_ptr<QZGULoginGestureCodeView> QZGraphUnlockViewController::makePatternView() {
    return QZGULoginGestureCodeView::create(ui::Screen::main().bounds());
}

std::shared_ptr<QZGesUnLockWindow> QZGraphUnlockViewController::unlockWindow() const {
    return QZGesUnLockWindow::sharedInstance();
}

void QZGraphUnlockViewController::qz_graphUnlockConstraints() {
    auto root = view();
    gc_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root).offset(0); });
}

// ---- configuration by status -----------------------------------------------------

void QZGraphUnlockViewController::gestureSetAndUnlockViewLoad(const std::shared_ptr<QZGULoginGestureCodeView>& view) {
    const auto mark = store().unlockMarkStatus();
    // A null title or switch title leaves that text unchanged; the tip is always set.
    auto texts = [&](const char* title, const char* tip, const char* switchTitle) {
        if (title) view->titleLoginLabel()->setText(QZLocalizedString(title));
        view->labelTip()->setText(QZLocalizedString(tip));
        if (switchTitle) view->switchBtn()->setTitle(QZLocalizedString(switchTitle), ui::ControlStateNormal);
    };
    switch (mark) {
        case 0:
            // On first login, Touch ID is offered only when the device can use it and it has not
            // been offered at a first login before.
            if (operation().judgeTheDeviceCanUseTouchIDAndSetTouchID() && !store().isSetTouchIDInFirstLogin())
                offerTouchIDAtFirstLogin();
            texts("QZGraphUnlockViewController_view_title", "QZGraphUnlockViewController_gesture_password_set",
                  "QZGraphUnlockViewController_temporary_not_set");
            view->setIsReturnBtnHidden(true);
            view->setIsForgetPasswordBtnHidden(true);
            break;
        case 1:
            // Case 1 is the unlock case, handled in `configureUnlock`.
            configureUnlock(view);
            break;
        case 2:
            // Case 2 verifies the old pattern before a reset. It shows only the tip, the pattern
            // and "forget", with no title and no switch button.
            view->setIsTitleLabelHidden(true);
            texts(nullptr, "QZGraphUnlockViewController_gesture_password_input", nullptr);
            view->setIsSwitchBtnHidden(true);
            view->setIsForgetPasswordBtnHidden(false);
            break;
        case 3:
        case 4:
            texts("QZGraphUnlockViewController_view_title", "QZGraphUnlockViewController_gesture_password_set",
                  "QZGraphUnlockViewController_temporary_not_set");
            view->setIsForgetPasswordBtnHidden(true);
            break;
        case 5:
            texts("QZGraphUnlockViewController_view_title", "QZGraphUnlockViewController_gesture_password_set",
                  "QZGraphUnlockViewController_temporary_not_set");
            view->setIsReturnBtnHidden(true);
            view->setIsForgetPasswordBtnHidden(true);
            break;
        case 7:
        case 8:
            texts("QZGraphUnlockViewController_judge_password", "QZGraphUnlockViewController_gesture_password_input",
                  nullptr);
            view->setIsReturnBtnHidden(false);
            view->setIsSwitchBtnHidden(true);
            view->setIsForgetPasswordBtnHidden(false);
            break;
        default:
            break;  // 6 and unknown values: the bare pattern view
    }
    // When the lock is forced, the switch button is hidden for every mark. This overrides the
    // branches above that show it.
    if (store().forceSettingGestureLock()) view->switchBtn()->setHidden(true);
    this->view()->addSubview(view);
}

void QZGraphUnlockViewController::offerTouchIDAtFirstLogin() {
    operation().fingerLockMethondWith(
        [] {
            // The first callback marks Touch ID as offered, then turns on finger verification in
            // the store and the framework 2 seconds later.
            store().setIsSetTouchIDInFirstLogin(true);
            dispatch::mainloop::after(std::chrono::seconds(2), [] {
                store().setIsSetFingerVerification(true);
                (void)veskit::QZAppUtil::setTouchIDEnable(true);
            });
        },
        [] { store().setIsSetTouchIDInFirstLogin(true); }, [] { QZLOG("AndFiveEnterError"); },
        [] { QZLOG("AndEnterPassword"); }, "", false);
}

void QZGraphUnlockViewController::offerTouchIDToUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view,
                                                       bool due) {
    auto& s = store();
    // Nothing happens, and no Touch ID button appears, unless finger verification was turned on in
    // the store.
    if (s.isSetFingerVerification()) {
        if (operation().judgeTheDeviceCanUseTouchIDAndSetTouchID() || s.gestureLockOpen()) {
            // The prompt appears only when the lock is due and either no Touch ID delay is pending
            // or the unlock window is not the key window.
            if (due && (!operation().isNeedDelayTouchID() || !unlockWindow()->isKeyWindow())) {
                // The view is held weakly, so a prompt answered after the pattern view has been
                // replaced does nothing to it.
                std::weak_ptr<QZGULoginGestureCodeView> weakView = view;
                operation().fingerLockMethondWith(
                    [weakView] {
                        // In the first-login case, success counts as a correct pattern: it runs
                        // the view's own `blockRightAns`.
                        if (store().isSetTouchIDAndGestureInFirstLogin()) {
                            auto pattern = weakView.lock();
                            if (pattern && pattern->blockRightAns) pattern->blockRightAns();
                            return;
                        }
                        touchIDUnlocked();
                    },
                    [] { QZLOG("fail"); }, [] { QZLOG("AndFiveEnterError"); },
                    [] { QZGULoginGestureCodeView::endWithLoginPassword(); },
                    "验证登录密码", true);
            }
        } else {
            // This branch runs when the device check fails and the lock is off. The alert's only
            // action clears the client password and posts `tokenInvalid`.
            auto alert = ui::AlertController::create(
                std::string("您的指纹信息发生变更,请在手机中重新添加指纹后返回解锁或直接使用密码登录"), std::nullopt,
                ui::AlertControllerStyle::Alert);
            auto action = ui::AlertAction::create("验证登录密码", ui::AlertActionStyle::Default, [](ui::AlertAction&) {
                store().setClientPassword(std::nullopt);
                post("tokenInvalid");
            });
            action->setAssociatedValue("titleTextColor", ui::Color::rgb(78, 161, 255, 1));
            alert->addAction(action);
            // The alert goes to the database operation and is presented 500 ms later on the root
            // screen of whichever window is key then. With no such window it is only logged.
            operation().setAlertController(alert);
            dispatch::mainloop::after(std::chrono::milliseconds(500), [alert] {
                auto window = ui::Window::keyWindow();
                auto root = window ? window->rootViewController() : nullptr;
                if (root) root->presentViewController(alert, true);
                else QZLOG("fingerprint change alert not shown: no key window with a screen");
            });
        }
        // The Touch ID button shows whenever finger verification is set, whether a prompt or the
        // alert was chosen.
        view->setIsTouchIDButton(true);
    }
}

void QZGraphUnlockViewController::configureUnlock(const std::shared_ptr<QZGULoginGestureCodeView>& view) {
    // `due` is worked out once and used both for the Touch ID prompt and for the tip below.
    const bool due = lockIsDue();
    auto& s = store();
    offerTouchIDToUnlock(view, due);
    view->titleLoginLabel()->setText(QZLocalizedString("QZGraphUnlockViewController_log_in"));
    view->labelTip()->setText(QZLocalizedString("QZGraphUnlockViewController_gesture_password_input"));
    view->switchBtn()->setTitle(QZLocalizedString("QZGraphUnlockViewController_switch_log_in"), ui::ControlStateNormal);
    view->setIsReturnBtnHidden(true);
    view->setIsSwitchBtnHidden(true);
    view->setIsForgetPasswordBtnHidden(false);
    // When the lock is off or the interval has not passed, the tip is emptied and the finger view
    // shown. For example, 100 seconds idle against a 300-second interval shows the finger view.
    if (!s.gestureLockOpen() || !due) {
        view->labelTip()->setText("");
        view->setIsShowFingerView(true);
    }
}

// ---- callbacks ----------------------------------------------------------------

void QZGraphUnlockViewController::installCallbacks() {
    std::weak_ptr<QZGraphUnlockViewController> weak = sharedAs<QZGraphUnlockViewController>();
    // The pattern view sets `ok` false for a pattern that was refused; such a pattern changes
    // nothing here.
    gc_->blockGes = [weak](bool ok, const foundation::Value::Array& pattern) {
        auto self = weak.lock();
        if (!self || !ok) return;
        store().setGesturePassword(pattern);
        // The lock is on before the next screen shows: a settings list reloads as it reappears.
        store().setGestureLockOpen(true);
        self->pushOrPopToNextViewController();
        // The sandbox copy is written after the navigation step, so it happens even if that step
        // removed this screen.
        operation().setSandBoxGestureLockWith(pattern);
    };
    gc_->blockNotSet = [weak](bool stay) {
        // Called from the pattern view installed at load, so `notSet` also sets the first-login
        // Touch ID and gesture flag.
        if (auto self = weak.lock()) self->notSet(stay, true);
    };
    gc_->blockRightAns = [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto& s = store();
        // An unlock over the key window after a return from the background restores the mark saved
        // before locking and takes the window down. Any other correct pattern takes the step that
        // the mark names.
        if (s.isFromBackToForeground() && self->unlockWindow()->isKeyWindow()) {
            s.setUnlockMarkStatus(s.oldUnlockStatus());
            s.setIsFromBackToForeground(false);
            operation().setIsNeedDelayTouchID(false);
            self->unlockWindow()->removeWindow();
        } else {
            self->pushOrPopToNextViewController();
        }
        // Every correct pattern clears the gesture-login flag and the wrong-answer count.
        s.setIsFromGesLogIn(false);
        s.setGesWrongTimes(0);
    };
    // The shared unlock window is captured when the callbacks are installed, not looked up again
    // later.
    gc_->blockForgetGesPassword = [window = unlockWindow()] {
        auto& s = store();
        // The notification is posted first, then the pattern, the client password, Touch ID in the
        // store and framework, and both first-login flags are cleared.
        post("notigicationPushToLogin");
        s.setGestureLockOpen(false);
        s.setGesturePassword(std::nullopt);
        s.setIsTemporaryNotSetClicked(false);
        s.setClientPassword(std::nullopt);
        s.setIsSetFingerVerification(false);
        (void)veskit::QZAppUtil::setTouchIDEnable(false);
        s.setIsSetTouchIDInFirstLogin(false);
        s.setIsSetTouchIDAndGestureInFirstLogin(false);
        // The window comes down only if it is key, so "forget" on a settings screen leaves the
        // window alone.
        if (window->isKeyWindow()) window->removeWindow();
        operation().setSandBoxGestureLockWith(std::nullopt);
    };
}

void QZGraphUnlockViewController::notSet(bool stay, bool markFirstLogin) {
    auto& s = store();
    s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::NoPattern));
    s.setGestureLockOpen(false);
    s.setIsTemporaryNotSetClicked(true);
    // Only the pattern view from `viewDidLoad` passes true; the reset's second stage passes false.
    if (markFirstLogin) s.setIsSetTouchIDAndGestureInFirstLogin(true);
    // `stay` true keeps this screen up while the marks, the lock flag and the sandbox still
    // change.
    if (!stay) pushOrPopToNextViewController();
    QZAppStatusStore::set(QZAppStatus::Home);
    operation().setSandBoxGestureLockWith(std::nullopt);
}

// ---- the next step ----------------------------------------------------------------

void QZGraphUnlockViewController::pushOrPopToNextViewController() {
    // Keeps the screen alive through the delegate call, which may remove it.
    auto keep = sharedAs<QZGraphUnlockViewController>();  // the delegate may remove this screen
    auto& s = store();
    auto navigation = navigationController();
    // Finds the first screen in the stack whose class name equals `settingsScreenClassName()`.
    // With no navigation controller it returns null.
    auto settingsScreen = [&]() -> std::shared_ptr<ui::ViewController> {
        if (!navigation) return nullptr;
        for (const auto& screen : navigation->viewControllers())
            if (screen->className() == settingsScreenClassName()) return screen;
        return nullptr;
    };
    switch (s.unlockMarkStatus()) {
        case 0: {
            auto delegate = unlockDelegate();
            if (delegate) delegate->pushToMainViewController();
            // The mark becomes 1 after a delegate push and before the delegate-free path, so that
            // path already sees mark 1.
            s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::Unlock));
            if (!delegate) mainScreenWithoutDelegate();
            break;
        }
        case 1:
            if (auto delegate = unlockDelegate()) delegate->pushToMainViewController();
            else mainScreenWithoutDelegate();
            break;
        case 2:
            startResetSecondStage();
            break;
        case 4:
            // The key unlock window is only taken down here, and the mark is left as it is. The
            // other two paths set mark 1 and then pop to settings or post the push-to-main
            // notification.
            if (unlockWindow()->isKeyWindow()) {
                unlockWindow()->removeWindow();
            } else if (auto target = settingsScreen()) {
                s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::Unlock));
                navigation->popToViewController(target, false);
            } else {
                s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::Unlock));
                post("push_to_main_vc");
            }
            break;
        case 6:
            // Taking down the window and a delegate push both stop early, so they leave the lock
            // flag and the sandbox untouched. Only the last two paths turn the lock off and clear
            // the sandbox.
            if (unlockWindow()->isKeyWindow()) {
                unlockWindow()->removeWindow();
                break;
            }
            if (auto delegate = unlockDelegate()) {
                delegate->pushToMainViewController();
                break;
            }
            if (auto target = settingsScreen()) {
                s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::NoPattern));
                navigation->popToViewController(target, false);
            } else {
                s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::NoPattern));
                post("push_to_main_vc");
            }
            s.setGestureLockOpen(false);
            operation().setSandBoxGestureLockWith(std::nullopt);
            break;
        case 7:
            // Case 7 turns the lock off and clears the sandbox. Case 8 below turns it on and
            // writes the stored pattern to the sandbox, if one exists. Both pop back to the
            // settings list animated.
            s.setGestureLockOpen(false);
            s.setIsTemporaryNotSetClicked(true);
            if (navigation) navigation->popViewControllerAnimated(true);
            operation().setSandBoxGestureLockWith(std::nullopt);
            break;
        case 8:
            s.setGestureLockOpen(true);
            s.setIsTemporaryNotSetClicked(false);
            if (navigation) navigation->popViewControllerAnimated(true);
            if (auto pattern = s.gesturePassword()) operation().setSandBoxGestureLockWith(*pattern);
            break;
        default:
            break;  // 3, 5 and unknown values stay on the screen
    }
}

void QZGraphUnlockViewController::startResetSecondStage() {
    // The old pattern view is reset and dropped before the new one is built, so only one pattern
    // view stays on screen.
    if (gc_) {
        gc_->resetView();
        gc_->removeFromSuperview();
        gc_.reset();
    }
    auto fresh = makePatternView();
    fresh->titleLoginLabel()->setText(QZLocalizedString("QZGraphUnlockViewController_view_title"));
    fresh->labelTip()->setText(QZLocalizedString("QZGraphUnlockViewController_gesture_password_set"));
    fresh->setIsForgetPasswordBtnHidden(true);
    // Whether the "not now" button shows depends on the virtual `hidesNotNowForNewPattern`.
    fresh->setIsSwitchBtnHidden(hidesNotNowForNewPattern());
    fresh->switchBtn()->setTitle(QZLocalizedString("QZGraphUnlockViewController_temporary_not_set"),
                                 ui::ControlStateNormal);
    // The mark is set before the user draws the new pattern, so a "not now" during this stage, and
    // any later step, sees the set-after-reset mark.
    store().setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetResetPattern));
    std::weak_ptr<QZGraphUnlockViewController> weak = sharedAs<QZGraphUnlockViewController>();
    fresh->blockGes = [weak](bool ok, const foundation::Value::Array& pattern) {
        auto self = weak.lock();
        if (!self || !ok) return;
        auto& s = store();
        s.setGesturePassword(pattern);
        // A new pattern pops without animation, turns the lock on if it was off, sets mark 1,
        // copies the pattern to the sandbox and then reports success.
        if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(false);
        if (!s.gestureLockOpen()) s.setGestureLockOpen(true);
        s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::Unlock));
        operation().setSandBoxGestureLockWith(pattern);
        self->newPatternStored();
    };
    fresh->blockNotSet = [weak](bool stay) {
        if (auto self = weak.lock()) self->notSet(stay, false);
    };
    // The new view is added at its creation frame, the main screen's bounds; unlike the first
    // pattern view, it gets no constraints.
    view()->addSubview(fresh);
    gc_ = fresh;
}

// Shows the fixed success text through ProgressHUD; a subclass can replace this.
void QZGraphUnlockViewController::newPatternStored() { ProgressHUD::displayHudError("手势密码设置成功"); }
