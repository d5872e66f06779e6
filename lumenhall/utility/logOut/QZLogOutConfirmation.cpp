#include "utility/logOut/QZLogOutConfirmation.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/logOut/QZLogout.h"

void QZLogOutConfirmation::popAlertViewControllerLogOut(ui::ViewController& host,
                                                        std::function<void()> logOutClearInfo) {
    const auto title = QZLocalizedString("QZSettingMainViewController_popAlert_logOut_content");
    auto alert = ui::AlertController::create(title, std::nullopt, ui::AlertControllerStyle::Alert);
    ui::TextAttributes font;
    font.font = ui::Font::systemFont(16);
    ui::AttributedString styled(title);
    styled.addAttributes(font, {0, styled.length()});
    alert->setAttributedTitle(styled);
    alert->addAction(ui::AlertAction::create(QZLocalizedString("QZSettingMainViewController_popAlert_logOut_cancel"),
                                             ui::AlertActionStyle::Default, nullptr));
    alert->addAction(ui::AlertAction::create(QZLocalizedString("QZSettingMainViewController_popAlert_logOut"),
                                             ui::AlertActionStyle::Default,
                                             [clear = std::move(logOutClearInfo)](ui::AlertAction&) {
                                                 QZLogout::sharedInstance()->requestOfLogout();
                                                 if (clear) clear();
                                                 foundation::NotificationCenter::defaultCenter().post("logOut");
                                             }));
    host.presentViewController(alert, true);
}
