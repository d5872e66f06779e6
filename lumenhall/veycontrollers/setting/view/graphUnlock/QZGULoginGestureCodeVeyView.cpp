/*
 * Lays out the inherited gesture pattern view with frames on every layout pass, instead of
 * constraints, and supplies the alternative set's Touch ID and lock-out behaviour. create makes
 * the view through make_shared and then calls setUp. That shared owner is what lets
 * touchIDSuccessAction take a weak reference through sharedAs. The size formulas are static, so
 * they can be checked apart from any view, and viewGestureAreaFrame_ records the dot square from
 * the last pass.
 */
#include "veycontrollers/setting/view/graphUnlock/QZGULoginGestureCodeVeyView.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGesUnLockVeyWindow.h"

std::shared_ptr<QZGULoginGestureCodeVeyView> QZGULoginGestureCodeVeyView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QZGULoginGestureCodeVeyView>(frame);
    view->setUp();
    return view;
}

double QZGULoginGestureCodeVeyView::topRowSide(double height) {
    // The sum is worked in float and then widened: H = 600 gives 600 × 0.07 − 14 = 28.
    return static_cast<double>(static_cast<float>(height) * 0.07f - 14.0f);
}
// H = 600 gives 0.41 × 600 − 60 = 186.
double QZGULoginGestureCodeVeyView::squareTop(double height) { return 0.41 * height - 60; }
double QZGULoginGestureCodeVeyView::previewSide(double height) { return 0.12 * height; }

void QZGULoginGestureCodeVeyView::layoutSubviews() {
    // The base pass runs first, so the frames set below override whatever it placed.
    QZGULoginGestureCodeView::layoutSubviews();
    const double H = bounds().size.height, W = bounds().size.width;
    const double s = topRowSide(H), A = squareTop(H), r = previewSide(H);

    // The parts' holder fills the view, behind the return and reset buttons.
    containerView()->setFrame({0, 0, W, H});
    // It is only reordered when something else is at the back, which spares a reorder on every
    // pass.
    if (subviews().front() != containerView()) sendSubviewToBack(containerView());
    returnBtn()->setFrame({20, 7, s, s});
    titleLoginLabel()->setFrame({W / 2 - 100, 7, 200, s});
    // The button is s + 15 wide and placed so its right edge sits 20 points in from the view's
    // right edge.
    resetBtn()->setFrame({W - (s + 15) - 20, 7, s + 15, s});
    labelTip()->setFrame({W / 2 - 150, 0.12 * H, 300, 0.07 * H});
    labelInAgain()->setFrame({W / 2 - 150, 0.21 * H, 300, 0.05 * H});
    // The preview follows the drawings but stays off screen.
    const ui::Rect previewFrame{W / 2 - r / 2, 0.29 * H, r, r};
    // The preview is replaced only when the target frame changes, so passes at the same size keep
    // the same preview view.
    if (!viewResult() || viewResult()->frame() != previewFrame)
        setViewResult(std::make_shared<QZGUResultVeyView>(previewFrame));

    // The square is W wide and W tall, starting at A, and is kept for viewGestureAreaFrame().
    viewGestureAreaFrame_ = {0, A, W, W};
    viewGestureArea()->setFrame(viewGestureAreaFrame_);
    const double G = viewGestureAreaFrame_.size.width;
    for (const auto& dot : circleViews()) {
        const long k = dot->tag();
        // Tag k gives column k % 3 and row k / 3, which expects tags 0 to 8. With G = 320 and k =
        // 5, the centre is (240, 160), so the frame starts at (210, 130).
        const double cx = G * static_cast<double>(k % 3 + 1) / 4, cy = G * static_cast<double>(k / 3 + 1) / 4;
        dot->setFrame({cx - kDotSide / 2, cy - kDotSide / 2, kDotSide, kDotSide});
    }
    // Both buttons start 10 points above the square's bottom edge.
    forgetPasswordBtn()->setFrame({(W - 140) / 2, A + W - 10, 140, 0.05 * H});
    switchBtn()->setFrame({W - 100, A + W - 10, 80, 0.05 * H});
    // The Touch ID button takes the switch button's place.
    touchIDBtn()->setFrame(switchBtn()->frame());
    // The finger panel starts 20 points above the square and is 20 points shorter than it.
    fingerView()->setFrame({0, A - 20, W, W - 20});
    fingerPanelBtn()->setFrame(fingerView()->bounds());
}

std::string QZGULoginGestureCodeVeyView::loginByPasswordTitle() const {
    return QZLocalizedString("QZGestureCodeViewController_login_by_password");
}

// A Touch ID success unlocks as a right drawing does (which also takes the
// unlock window away on a return from the background); a view without that
// answer shows the main screen.
std::function<void()> QZGULoginGestureCodeVeyView::touchIDSuccessAction() {
    // The action holds the view only weakly, so a stored action does not keep a removed view
    // alive.
    std::weak_ptr<QZGULoginGestureCodeVeyView> weak = sharedAs<QZGULoginGestureCodeVeyView>();
    return [weak] {
        auto self = weak.lock();
        if (self && self->blockRightAns) {
            self->blockRightAns();
            return;
        }
        // This runs when the view is gone or has no right-answer block.
        foundation::NotificationCenter::defaultCenter().post("push_to_main_vc");
    };
}

std::function<void()> QZGULoginGestureCodeVeyView::touchIDFallbackAction() {
    return [] { QZLOG("AndEnterPassword"); };
}

// The wrong-drawing count is reset to 0 so the next session starts fresh. The password, the
// gesture lock flag and the temporary-skip flag are then cleared.
void QZGULoginGestureCodeVeyView::lockOut() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setGesWrongTimes(0);
    store.setUnLockFailedTipString(QZLocalizedString("QZGULoginGestureCodeView_faild_five_times"));
    foundation::NotificationCenter::defaultCenter().post("notigicationPushToLogin");
    store.setClientPassword(std::nullopt);
    store.setGestureLockOpen(false);
    store.setIsTemporaryNotSetClicked(false);
    auto unlockWindow = QZGesUnLockVeyWindow::sharedInstance();
    // The unlock window is taken away only while it is the key window.
    if (unlockWindow->isKeyWindow()) unlockWindow->removeWindow();
    QZDatabaseOperation::sharedInstance().setSandBoxGestureLockWith(std::nullopt);
}
