/*
 * Builds the log-out confirmation question and hands it to the shared user notice.
 */
#include "utility/logOut/QZLogOutConfirmation.h"

#include "common/QZUserNotice.h"
#include "platform/foundation/NotificationCenter.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/logOut/QZLogout.h"

void QZLogOutConfirmation::popAlertViewControllerLogOut(ui::ViewController& host,
                                                        std::function<void()> logOutClearInfo) {
    QZQuestion question(QZLocalizedString("QZSettingMainViewController_popAlert_logOut_content"), std::nullopt,
                        {{QZLocalizedString("QZSettingMainViewController_popAlert_logOut_cancel")},
                         {QZLocalizedString("QZSettingMainViewController_popAlert_logOut"), QZAnswer::Style::Default,
                          [clear = std::move(logOutClearInfo)] {
                              QZLogout::sharedInstance()->requestOfLogout();
                              // An empty clearing function is skipped, and "logOut" is still
                              // posted after it.
                              if (clear) clear();
                              foundation::NotificationCenter::defaultCenter().post("logOut");
                          }}},
                        QZQuestion::Over::Screen, &host);
    // Set before the question is moved into ask; the local object is not used after that.
    question.titleFontSize = 16;
    QZUserNotice::shared().ask(std::move(question));
}
