/*
 * Builds the Touch ID page as a single 45-point switch row, 20 points below the top on a light
 * grey background, with hairlines on its edges. The switch starts from the settings store's flag,
 * not the framework's. Every change goes through QZFingerprintUnlockSwitch with the success
 * message on.
 */
#include "controllers/setting/accountAndSafe/QZTouchIDViewController.h"

#include "controllers/setting/accountAndSafe/QZFingerprintUnlockSwitch.h"
#include "controllers/setting/gesture/QZGestureCodeView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace {

QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

}  // namespace

void QZTouchIDViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZTouchIDViewController>("QZTouchIDViewController", "QZViewController");
}

void QZTouchIDViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    setTitleLookup(QZLocalizedLookup("QZMainSettingsViewController_touchID_code"));
    const double width = root->bounds().size.width;
    mainView_ = QZGestureCodeView::create({0, 20, width, 45});
    // The row's label shows the screen title as title() returns it after the lookup has been set.
    mainView_->labelGes()->setText(title());
    mainView_->switchBtn()->setOn(store().isSetFingerVerification());
    mainView_->switchBtn()->addTarget(sharedAs<QZTouchIDViewController>(),
                                      &QZTouchIDViewController::fingerprintUnlockBtnClicked,
                                      ui::ControlEventValueChanged);
    root->addSubview(mainView_);
    // Lines at y 0 and 45, the top and bottom edges of the 45-point row.
    for (double y : {0.0, 45.0}) {
        auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, 0.5});
        line->setBackgroundColor(ui::Color::lightGray());
        mainView_->addSubview(line);
    }
}

void QZTouchIDViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    // The bar is shown with animation; with no navigation controller this step is skipped.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
    // A back item with a blank title, so screens pushed above this one show a back button without
    // text.
    navigationItem()->setBackBarButtonItem(
        std::make_shared<ui::BarButtonItem>(" ", ui::BarButtonItemStyle::Plain, nullptr));
}

void QZTouchIDViewController::fingerprintUnlockBtnClicked(ui::Control& sender) {
    QZFingerprintUnlockSwitch::valueChanged(sender, true);
}
