// The application delegate's life-cycle handlers: the time of leaving and the
// gesture error count shared with the framework, the lock checks on return,
// the screenshot audit run, and the two forced-logout paths.
#include <cstdint>

#include "AppDelegate.h"
#include "QZHomeController.h"
#include "ViewController.h"
#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/ui/Application.h"
#include "shell/QZLockCheck.h"
#include "shell/QZShellServices.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/log/QZMarsXogManager.h"
#include "utility/time/QZTimeCalculate.h"
#include "veskit/QZAppUtil.h"

namespace {
// The invalid background-task id converted to the type of downloadBackIdentify_, so stored ids and
// this sentinel compare in one representation.
constexpr std::uint64_t kNoBackgroundTask = static_cast<std::uint64_t>(ui::Application::kInvalidBackgroundTask);
}

// Acts only for a signed-in user, meaning a stored password. With gesture or fingerprint lock on,
// it records the time of leaving locally and as the framework's sandbox lock timestamp, then
// passes the local gesture error count to the framework.
void AppDelegate::applicationWillResignActive() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    QZLOGF("overtimeResignActive-------%d", store.isOverTime() ? 1 : 0);
    if (store.clientPassword()) {
        const bool locked = store.gestureLockOpen() || store.isSetFingerVerification();
        const bool touchIdAlone = !store.isSetTouchIDAndGestureInFirstLogin() && store.isSetFingerVerification();
        // The time is not recorded while the gesture lock view is already up, unless fingerprint
        // is the only unlock, because gesture and Touch ID were not both set at first login.
        if (locked && (!store.isInGestureLockView() || touchIdAlone)) {
            store.setGestureLockTimeRecord(QZTimeCalculate::sharedInstance().getCurrentTime());
            (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(QZDatabaseOperation::dateInAuthor());
        }
        const std::int64_t local = store.gesWrongTimes();
        const std::int32_t shared = veskit::QZAppUtil::gesturesPasswordErrorCount();
        // Local counts 0 to 4 that differ are copied to the shared count, and exactly 5 resets the
        // shared count to 0. Negative or larger counts change nothing. Example: local 3 and shared
        // 1 makes shared 3; local 5 makes shared 0; local 6 is left alone.
        if (local >= 0) {
            if (local != shared && local <= 4)
                (void)veskit::QZAppUtil::setGesturesPasswordErrorCount(static_cast<std::int32_t>(local));
            else if (local == 5)
                (void)veskit::QZAppUtil::setGesturesPasswordErrorCount(0);
        }
    }
    // Runs whether or not anyone is signed in, so the framework's gesture lock is cleared whenever
    // the local one is off.
    if (!store.gestureLockOpen()) QZShellServices::setSandBoxGestureLockWith(std::nullopt);
}

void AppDelegate::applicationDidEnterBackground() {
    auto& app = ui::Application::shared();
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    // The expiry handler holds a weak reference, so it does nothing once the delegate is gone.
    // Otherwise it ends the task and stores the sentinel, so applicationWillEnterForeground won't
    // end it a second time.
    downloadBackIdentify_ = static_cast<std::uint64_t>(app.beginBackgroundTask("lumenhall", [weak] {
        auto self = weak.lock();
        if (!self) return;
        ui::Application::shared().endBackgroundTask(static_cast<long>(self->downloadBackIdentify_));
        self->downloadBackIdentify_ = kNoBackgroundTask;
    }));
}

void AppDelegate::applicationWillEnterForeground() {
    QZLOG("applicationWillEnterForeground------");
    // A background task still open from applicationDidEnterBackground is ended before anything
    // else.
    if (downloadBackIdentify_ != kNoBackgroundTask) {
        ui::Application::shared().endBackgroundTask(static_cast<long>(downloadBackIdentify_));
        downloadBackIdentify_ = kNoBackgroundTask;
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Skipped when the app came from gesture login, or when no gesture or fingerprint lock is on.
    if ((store.gestureLockOpen() || store.isSetFingerVerification()) && !store.isFromGesLogIn() && store.clientPassword()) {
        QZLockCheck::reconcileRecord();
        // When the lock is due, the previous unlock mark is kept as the old status before the
        // Unlock mark replaces it. The unlock window is shown, and the delayed Touch ID flag is
        // set for applicationDidBecomeActive to act on.
        if (QZLockCheck::isLockDue()) {
            store.setOldUnlockStatus(store.unlockMarkStatus());
            store.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::Unlock));
            QZShellServices::showGestureUnlockWindow();
            store.setIsFromBackToForeground(true);
            QZDatabaseOperation::sharedInstance().setIsNeedDelayTouchID(true);
        }
    }
}

void AppDelegate::applicationDidBecomeActive() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto& operation = QZDatabaseOperation::sharedInstance();
    QZLOGF("overtimeBecomeActive-------%d", store.isOverTime() ? 1 : 0);
    // With isPush false, the screenshot run goes through requestOfSendScreenshotToServer.
    if (store.clientPassword()) handleScreenshotIsPush(false);
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    if (store.clientPassword()) {
        QZLockCheck::reconcileRecord();
        const bool due = QZLockCheck::isLockDue();
        if ((store.gestureLockOpen() || store.isSetFingerVerification()) && store.clientPassword()) {
            // If the lock isn't due, a lock view already shown is dismissed: the unlock window is
            // removed if it is key, otherwise the home controller shows the main view. The shared
            // lock timestamp is then refreshed.
            if (!due) {
                if (store.isInGestureLockView() && store.isSetTouchIDAndGestureInFirstLogin()) {
                    if (QZShellServices::isGestureUnlockWindowKey())
                        QZShellServices::removeGestureUnlockWindow();
                    else if (root_ && root_->homeController())
                        root_->homeController()->showMainView();
                }
                (void)veskit::QZAppUtil::setSanboxAppLockTimestamp(QZDatabaseOperation::dateInAuthor());
                operation.setIsNeedDelayTouchID(false);
            } else if (operation.isNeedDelayTouchID() && QZShellServices::isGestureUnlockWindowKey()) {
                operation.setIsNeedDelayTouchID(false);
                QZShellServices::showGestureUnlockWindow();
            }
        }
        const std::int64_t shared = veskit::QZAppUtil::gesturesPasswordErrorCount();
        if (shared >= 0) {
            // The reverse of the sync on resign: a shared count of 0 to 4 that differs is copied
            // to the local one, while 5 or more resets the shared count and forces logout.
            // Example: shared 5 resets to 0, then gestureLockWrong runs.
            if (shared <= 4 && shared != store.gesWrongTimes()) {
                store.setGesWrongTimes(shared);
            } else if (shared >= 5) {
                (void)veskit::QZAppUtil::setGesturesPasswordErrorCount(0);
                gestureLockWrong();
            }
        }
    }
    if (!store.gestureLockOpen()) QZShellServices::setSandBoxGestureLockWith(std::nullopt);
    // Only a non-empty stored interval string triggers this; the interval is computed now and
    // handed to the framework asynchronously on the global queue.
    if (auto interval = store.rynAndSandBoxAppLockTime(); interval && !interval->empty()) {
        const double seconds = QZLockCheck::lockInterval();
        dispatch::Queue::global().async([seconds] { QZShellServices::setSandBoxAPPAndRYNLockTime(seconds); });
    }
}

void AppDelegate::applicationWillTerminate() { QZMarsXogManager::appenderclose(); }

namespace {

// What both forced-logout paths share: the unlock state and the password
// forgotten, gesture and fingerprint unlock off, and the login screen shown.
void endLockedSession(const std::shared_ptr<ViewController>& root) {
    // Resets the error count and unlock tip, posts notigicationPushToLogin, then forgets the
    // password and turns off gesture, fingerprint and first-login unlock settings, both locally
    // and in the framework's Touch ID flag.
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setGesWrongTimes(0);
    store.setUnLockFailedTipString(std::nullopt);
    foundation::NotificationCenter::defaultCenter().post("notigicationPushToLogin");
    store.setClientPassword(std::nullopt);
    store.setGestureLockOpen(false);
    store.setIsTemporaryNotSetClicked(false);
    store.setIsSetFingerVerification(false);
    (void)veskit::QZAppUtil::setTouchIDEnable(false);
    store.setIsSetTouchIDInFirstLogin(false);
    store.setIsSetTouchIDAndGestureInFirstLogin(false);
    // The gesture unlock window is removed if it is key; otherwise the home controller shows the
    // login view.
    if (QZShellServices::isGestureUnlockWindowKey())
        QZShellServices::removeGestureUnlockWindow();
    else if (root && root->homeController())
        root->homeController()->showLoginView();
}

}  // namespace

// Unlike touchIDWrongMethond, this also clears the framework's sandbox gesture lock.
void AppDelegate::gestureLockWrong() {
    endLockedSession(root_);
    QZShellServices::setSandBoxGestureLockWith(std::nullopt);
}

void AppDelegate::touchIDWrongMethond() { endLockedSession(root_); }

// isScreenShotFinished allows one run at a time: it is cleared here, and the group's notify sets
// it back once the group is left. If the delegate is gone, the task leaves the group itself, so
// the notify still fires.
void AppDelegate::handleScreenshotIsPush(bool isPush) {
    QZLOG("xxxx == 开始");
    auto& manager = QZDataManager::shareInstance();
    if (!manager.screenGroup()) manager.groupQueueCommonInit();
    if (!manager.isScreenShotFinished()) return;
    manager.setIsScreenShotFinished(false);
    auto group = manager.screenGroup();
    auto queue = manager.screenQueue();
    group->enter();
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    group->async(*queue, [weak, isPush] {
        if (isPush) {
            QZShellServices::uploadScreenAndAppStaticInfo();
        } else if (auto self = weak.lock()) {
            self->requestOfSendScreenshotToServer();
        } else {
            QZDataManager::shareInstance().screenGroup()->leave();
        }
    });
    group->notify(*queue, [] { QZDataManager::shareInstance().setIsScreenShotFinished(true); });
}

// Collects the non-empty package names in the signed-in user's application table, reading them
// inside vt_inDatabase.
void AppDelegate::requestOfSendScreenshotToServer() {
    std::vector<std::string> packages;
    auto table = QZLocalPersistenceUtil::sharedInstance().clientUserFileName();
    if (auto db = Rowbase::shareDatabase(); db && table) {
        db->vt_inDatabase([&] {
            for (const auto& row : db->vt_lookupTable(*table, QZModelAppCommonInfo::reflection())) {
                auto record = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row);
                if (record && record->pkgName && !record->pkgName->empty()) packages.push_back(*record->pkgName);
            }
        });
    }
    // With nothing to send, the group is left here, so notify marks the screenshot run finished.
    if (packages.empty()) {
        QZDataManager::shareInstance().screenGroup()->leave();
        return;
    }
    QZShellServices::requestOfUploadScreenshotWith(packages);
}

void AppDelegate::setTheFingerVerificationWithSystemState() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Nothing changes while biometrics can be evaluated, or for failure reasons other than the two
    // below.
    if (!store.clientPassword()) return;
    sys::BiometryState reason = sys::BiometryState::Available;
    if (sys::LocalAuthentication::shared().canEvaluateBiometrics(&reason)) return;
    // No device passcode (-5) or no finger enrolled (-7).
    if (reason == sys::BiometryState::PasscodeNotSet || reason == sys::BiometryState::NotEnrolled) {
        store.setIsSetFingerVerification(false);
        (void)veskit::QZAppUtil::setTouchIDEnable(false);
    }
}
