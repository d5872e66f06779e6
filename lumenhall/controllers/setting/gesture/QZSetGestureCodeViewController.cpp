/*
 * Checks the login password typed into the reset form and, by the result, opens the gesture screen
 * in set-from-settings mode, shows an alert or ends the session. The form's block holds the screen
 * weakly and calls checkPassword. A process-wide count of wrong entries chooses between the alert
 * and endSession at kMaxWrongEntries. endSession clears the stored password, the lock and Touch ID
 * flags and the framework's gesture lock, then posts the notification that leads to the login
 * screen.
 */
#include "controllers/setting/gesture/QZSetGestureCodeViewController.h"

#include <algorithm>
#include <string_view>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "controllers/base/QZScreenSteps.h"
#include "controllers/setting/gesture/QZGesUnLockWindow.h"
#include "controllers/setting/gesture/QZGraphUnlockViewController.h"
#include "controllers/setting/gesture/QZSetGestureCodeView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"
#include "view/alert/QZAlertView.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

// Shared by every instance of this screen in the process; set back to 0 by a right password and by
// endSession.
int wrongInARow = 0;

// Equal texts, in a time that depends only on the longer length.
bool sameSecret(std::string_view a, std::string_view b) {
    // A length mismatch alone makes the result false, yet the loop still runs over the longer
    // length, reading 0 past the shorter text. "abc" against "abd" differs in the last byte; "ab"
    // against "abc" fails on length.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

}  // namespace

void QZSetGestureCodeViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZSetGestureCodeViewController>("QZSetGestureCodeViewController",
                                                                              "QZViewController");
}

int QZSetGestureCodeViewController::wrongEntries() { return wrongInARow; }

void QZSetGestureCodeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    gesCodeView_ = QZSetGestureCodeView::create(view()->frame(), passwordTyping());
    view()->addSubview(gesCodeView_);
    // The controller owns the form and the form owns block, so a strong capture would keep both
    // alive; once the screen is gone an entry does nothing.
    std::weak_ptr<QZSetGestureCodeViewController> weak = sharedAs<QZSetGestureCodeViewController>();
    gesCodeView_->block = [weak](const std::string& entered) {
        if (auto self = weak.lock()) self->checkPassword(entered);
    };
    view()->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    setTitleLookup(QZLocalizedLookup("QZSetGestureCodeViewController_view_title"));
    qzscreen::setBackTitle(*this, "QZSetGestureCodeViewController_back_button_title");
}

// The navigation bar shows while this screen is up and is hidden again when it leaves; the
// animated flag is ignored.
void QZSetGestureCodeViewController::viewWillAppear(bool) {
    QZViewController::viewWillAppear(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZSetGestureCodeViewController::viewWillDisappear(bool) {
    QZViewController::viewWillDisappear(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void QZSetGestureCodeViewController::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (gesCodeView_) gesCodeView_->textFieldPassword()->resignFirstResponder();
}

void QZSetGestureCodeViewController::checkPassword(const std::string& entered) {
    auto& s = store();
    const auto stored = s.clientPassword();
    // A missing stored password counts as a wrong entry.
    if (stored && sameSecret(entered, *stored)) {
        wrongInARow = 0;
        auto gesture = makeGestureScreen();
        // The mark in force is saved so that the gesture screen's return can restore it. Mark 4 is
        // set before the push because the gesture screen reads it when its view loads.
        s.setLastTimeUnlockStatus(s.unlockMarkStatus());
        s.setUnlockMarkStatus(storedUnlockMark(QZUnlockMark::SetFromSettings));
        if (auto navigation = navigationController()) navigation->pushViewController(gesture, false);
        return;
    }
    // Only the count is logged, never the entered text. The fourth wrong entry in a row shows the
    // alert; the fifth ends the session.
    ++wrongInARow;
    QZLOGF("gesture reset: wrong login password (%d in a row)", wrongInARow);
    if (wrongInARow >= kMaxWrongEntries) {
        endSession();
        return;
    }
    popErrorAlertTip();
}

std::shared_ptr<ui::ViewController> QZSetGestureCodeViewController::makeGestureScreen() const {
    return std::make_shared<QZGraphUnlockViewController>();
}

std::shared_ptr<QZGesUnLockWindow> QZSetGestureCodeViewController::unlockWindow() const {
    return QZGesUnLockWindow::sharedInstance();
}

void QZSetGestureCodeViewController::popErrorAlertTip() {
    auto alert = QZAlertView::alertViewWithTitle(QZLocalizedString("QZSetGestureCodeViewController_password_wrong"), "",
                                                 {});
    alert->setOtherButtonTitle(QZLocalizedString("alertView_sure_button_title"));
    alert->show();
}

// As after the fifth wrong pattern: nothing of the session stays usable here or in the managed applications.
void QZSetGestureCodeViewController::endSession() {
    // Reset first, so a new session starts with a fresh count. The unlock window is removed only
    // while it is the key window.
    wrongInARow = 0;
    QZLOG("gesture reset: too many wrong login passwords, the session ends");
    auto& s = store();
    if (auto window = unlockWindow(); window->isKeyWindow()) window->removeWindow();
    s.setClientPassword(std::nullopt);
    s.setGestureLockOpen(false);
    s.setIsTemporaryNotSetClicked(false);
    s.setIsSetFingerVerification(false);
    (void)veskit::QZAppUtil::setTouchIDEnable(false);
    s.setIsSetTouchIDInFirstLogin(false);
    s.setIsSetTouchIDAndGestureInFirstLogin(false);
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
    foundation::NotificationCenter::defaultCenter().post("notigicationPushToLogin");
}
