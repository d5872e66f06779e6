#include "controllers/setting/accountAndSafe/QZTouchIDViewController.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZGestureCodeView.h"
#include "view/QZGestureScreenMetrics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

std::string turnedText(bool on) {
    const bool tall = qzgesture::isTallScreen();
    if (on)
        return QZLocalizedString(tall ? "QZDatabaseOperation_system_gesture_turn_on_iphoneX"
                                      : "QZDatabaseOperation_system_gesture_turn_on");
    return QZLocalizedString(tall ? "QZDatabaseOperation_system_gesture_turn_off_iphoneX"
                                  : "QZDatabaseOperation_system_gesture_turn_off");
}

}  // namespace

void QZTouchIDViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZTouchIDViewController>("QZTouchIDViewController", "QZViewController");
}

void QZTouchIDViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    const std::string title = QZLocalizedString("QZMainSettingsViewController_touchID_code");
    setTitle(title);
    const double width = root->bounds().size.width;
    mainView_ = QZGestureCodeView::create({0, 20, width, 45});
    mainView_->labelGes()->setText(title);
    mainView_->switchBtn()->setOn(store().isSetFingerVerification());
    mainView_->switchBtn()->addTarget(sharedAs<QZTouchIDViewController>(),
                                      &QZTouchIDViewController::fingerprintUnlockBtnClicked,
                                      ui::ControlEventValueChanged);
    root->addSubview(mainView_);
    for (double y : {0.0, 45.0}) {
        auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, 0.5});
        line->setBackgroundColor(ui::Color::lightGray());
        mainView_->addSubview(line);
    }
}

void QZTouchIDViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    navigationItem()->setBackBarButtonItem(
        std::make_shared<ui::BarButtonItem>(" ", ui::BarButtonItemStyle::Plain, nullptr));
}

void QZTouchIDViewController::fingerprintUnlockBtnClicked(ui::Control& sender) {
    auto* touched = dynamic_cast<ui::Switch*>(&sender);
    if (!touched) return;
    // The callbacks keep the switch until they run; each springs it back unless the check succeeded.
    auto fingerSwitch = touched->sharedAs<ui::Switch>();
    if (!fingerSwitch) return;
    const bool on = fingerSwitch->isOn();
    QZLOG(on ? "开启指纹解锁" : "关闭指纹解锁");
    auto springBack = [fingerSwitch, on](const char* line) {
        return [fingerSwitch, on, line] {
            if (line) QZLOG(line);
            store().setIsSetFingerVerification(!on);
            fingerSwitch->setOn(!on);
        };
    };
    QZDatabaseOperation::sharedInstance().fingerLockMethondWith(
        [on] {
            qzoverlay::displayHudError(turnedText(on));
            store().setIsSetFingerVerification(on);
            QZLOG("success");
            if (!veskit::QZAppUtil::setTouchIDEnable(on)) QZLOG("Touch ID settings: the framework flag was not written");
        },
        springBack("fail"), springBack(on ? "AndFiveEnterError" : nullptr), springBack(nullptr), "", true);
}
