#include "controllers/setting/settingMainVC/QZLanguageSave.h"

#include <chrono>

#include "controllers/base/QZScreenSetRoot.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZSandboxSDK.h"
#include "view/hud/ProgressHUD.h"

namespace qzlanguage {

const char* const kLanguageTitles[kChoiceCount - 1] = {"简体中文", "繁體中文", "English"};

long storedChoice() {
    const auto stored = QZLocalPersistenceUtil::sharedInstance().userLanguageSwitch();
    return stored ? static_cast<long>(foundation::Value(*stored).intValue()) : 0;
}

void postSkinWriteFinish() { foundation::NotificationCenter::defaultCenter().post("skin_write_finish"); }

namespace {

// Back from `screen` to the first screen of the screen set the user came
// from: the nearest screen-set root below it, else the navigation's root.
void returnToScreenSetRoot(ui::NavigationController& navigation, const ui::ViewController& screen) {
    const auto stack = navigation.viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->get() != &screen && dynamic_cast<const QZScreenSetRoot*>(it->get())) {
            (void)navigation.popToViewController(*it, false);
            return;
        }
    }
    (void)navigation.popToRootViewControllerAnimated(false);
}

}  // namespace

void saveChoice(const std::shared_ptr<ui::ViewController>& screen, long choice, const std::function<void()>& announce) {
    auto root = screen->view();
    auto overlay = std::make_shared<ui::ProgressOverlay>(root->bounds());
    overlay->setAccessibilityIdentifier("languageSavingOverlay");
    overlay->setLabelText(QZLocalizedString("QZSetLanguageSwitchViewController_setting_language"));
    root->addSubview(overlay);
    overlay->show(true);

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The launch keeps a stored choice only under the language-set flag: the
    // flag goes to disk in the same write as the choice, so a program that
    // ends within the half second still starts in the saved language.
    if (choice != 0) store.setIsSetLanguageSwitch(true);
    store.setUserLanguageSwitch(std::to_string(choice));
    QZLOGF("language choice saved: %ld", choice);
    announce();
    if (choice == 0) store.setIsSetLanguageSwitch(false);
    (void)veskit::QZSandboxSDK::setManagerAppName(QZLanguageUtil::displayName());

    std::weak_ptr<ui::ViewController> weak = screen;
    dispatch::mainloop::after(std::chrono::milliseconds(500), [overlay, weak] {
        overlay->removeFromSuperview();
        ProgressHUD::displayHudError(QZLocalizedString("QZSetLanguageSwitchViewController_change_success"));
        auto& settings = QZLocalPersistenceUtil::sharedInstance();
        settings.setIsChangeLanguage(true);
        settings.setIsSetLanguageSwitch(true);
        auto self = weak.lock();
        if (auto navigation = self ? self->navigationController() : nullptr) returnToScreenSetRoot(*navigation, *self);
    });
}

}  // namespace qzlanguage
