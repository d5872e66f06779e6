/*
 * Builds the update description from the client-upgrade reply and drives the dialogs that follow
 * it. descriptionFrom turns the reply's app info into the dictionary that popAlertViewController
 * reads. Accepting the update goes to updateAction, which picks by network state between an error
 * notice, the mobile-network question of popAlertViewControllerViaWAN, and installFrom.
 * installFrom hands the link to openAppaleShop and ends the process once the system has taken it.
 * Dialog actions hold the host weakly and keep their own copies of the description and hooks, so a
 * closed screen drops the action. presentUpdateAppsInformation stands apart and keeps its own
 * persisted flag.
 */
#include "utility/clientUpdate/QZClientUpdateNotice.h"

#include <algorithm>
#include <vector>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "model/app/QZAppListModels.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/uuid/QZGlobalValue.h"

using foundation::Value;

namespace {

// A text of the description; missing, empty or not a text reads as two spaces.
std::string noticeText(const Value::Dictionary& notice, const char* key) {
    const auto it = notice.find(key);
    // A value that is a number, or an empty text, is treated like a missing key.
    if (it == notice.end() || !it->second.isString() || it->second.asString()->empty()) return "  ";
    return *it->second.asString();
}

bool noticeSays(const Value::Dictionary& notice, const char* key, const char* value) {
    const auto it = notice.find(key);
    // The match is exact and case-sensitive. A missing key or a non-text value never matches, so
    // the callers' "NO" tests fail on those.
    return it != notice.end() && it->second.isString() && *it->second.asString() == value;
}

std::string noticeLink(const Value::Dictionary& notice) {
    const auto it = notice.find("clientPath");
    // A missing or non-text link gives an empty string, and openAppaleShop decides what to do with
    // it.
    return it != notice.end() && it->second.isString() ? *it->second.asString() : std::string();
}

}  // namespace

std::optional<Value::Dictionary> QZClientUpdateNotice::descriptionFrom(const QZModelCheckUpdateAppInfo& info,
                                                                       const std::string& notNewerTitle) {
    // A missing forceUpgrade counts as 0, which is neither forced nor asking. Only a present value
    // that the integer conversion rejects makes the whole reply unreadable.
    const auto force = foundation::integerFromReal(info.forceUpgrade.value_or(0));
    if (!force) return std::nullopt;
    const std::string version = info.clientVersionCode.value_or("");
    // checkSelfUpdate compares the server's version code with the running version. The link, the
    // release notes, "bigger" and the added question all depend on this result.
    const bool newer = QZDatabaseOperation::sharedInstance().checkSelfUpdate(info.clientVersionCode,
                                                                             QZGlobalValue::appVersion());
    const std::string newerTitle = QZLocalizedString("QZHomeViewController_find_new_version") + " " + version;
    Value::Dictionary notice;
    std::string title = newer || notNewerTitle.empty() ? newerTitle : notNewerTitle;
    if (newer && info.clientFid) notice["clientPath"] = Value(*info.clientFid);
    if (*force == 2 && newer) title += ", " + QZLocalizedString("QZHomeViewController_is_or_not_update");
    // Only 1 forces the update; 0, 2 and any other integer store "NO".
    notice["forceUpgrade"] = Value(*force == 1 ? "YES" : "NO");
    if (newer && info.desc) notice["updateMessage"] = Value(*info.desc);
    notice["content"] = Value(title);
    notice["bigger"] = Value(newer ? "YES" : "NO");
    return notice;
}

void QZClientUpdateNotice::popAlertViewController(const std::shared_ptr<ui::ViewController>& host,
                                                  const Value::Dictionary& notice, QZClientUpdateNoticeHooks hooks) {
    // Without a host nothing is shown and no hook runs.
    if (!host) return;
    const auto content = noticeText(notice, "content");
    // Only an exact "NO" gives the single got-it dialog. A missing or malformed "bigger" falls
    // through to the full update dialog.
    if (noticeSays(notice, "bigger", "NO")) {
        QZUserNotice::shared().ask({content, std::nullopt,
                                    {{QZLocalizedString("QZSettingMainViewController_popAlert_got_it")}},
                                    QZQuestion::Over::Screen, host.get()});
        return;
    }
    std::vector<QZAnswer> answers;
    // Next time is offered only for an exact "NO". A missing forceUpgrade hides it, which makes
    // the dialog forced.
    if (noticeSays(notice, "forceUpgrade", "NO")) {
        answers.push_back({QZLocalizedString("QZSettingMainViewController_popAlert_do_it_next_time"),
                           QZAnswer::Style::Default, [next = hooks.nextTime] {
                               if (next) next();
                           }});
    }
    // The update action holds the host weakly and its own copies of the description and hooks. It
    // therefore outlives this call, but does nothing once the screen is gone.
    std::weak_ptr<ui::ViewController> weak = host;
    answers.push_back({QZLocalizedString("QZHomeViewController_update"), QZAnswer::Style::Default,
                       [weak, notice, hooks] {
                           if (auto self = weak.lock()) updateAction(self, notice, hooks);
                       }});
    QZQuestion question(content, noticeText(notice, "updateMessage"), std::move(answers), QZQuestion::Over::Screen,
                        host.get());
    // The arrange step aligns the title and message labels after the alert view is built. The
    // helper's result is always null and is ignored.
    question.arrange = [](const std::shared_ptr<ui::View>& view) { (void)getParentViewOfTitleAndMessageFromView(view); };
    QZUserNotice::shared().ask(std::move(question));
}

void QZClientUpdateNotice::updateAction(const std::shared_ptr<ui::ViewController>& host, const Value::Dictionary& notice,
                                        const QZClientUpdateNoticeHooks& hooks) {
    // The stored status is an integer cast to the enum. A value outside the four listed cases
    // matches none of them and, like Unknown, does nothing.
    switch (static_cast<net::ReachabilityStatus>(QZDatabaseOperation::sharedInstance().getNetWorkReachabilityStatus())) {
        case net::ReachabilityStatus::NotReachable:
            QZUserNotice::shared().showMessage(QZLocalizedString("QZRequest_no_net"));
            break;
        case net::ReachabilityStatus::ReachableViaWWAN:
            // On mobile data the user is asked first, and the install follows only the sure
            // button.
            popAlertViewControllerViaWAN(host, notice, hooks);
            break;
        case net::ReachabilityStatus::ReachableViaWiFi:
            installFrom(notice, hooks);
            break;
        case net::ReachabilityStatus::Unknown:
            break;
    }
}

void QZClientUpdateNotice::popAlertViewControllerViaWAN(const std::shared_ptr<ui::ViewController>& host,
                                                        const Value::Dictionary& notice, QZClientUpdateNoticeHooks hooks) {
    if (!host) return;
    std::weak_ptr<ui::ViewController> weak = host;
    // Cancel carries no action. Sure runs installFrom only while the host still lives, although
    // installFrom itself does not use the host.
    QZUserNotice::shared().ask({QZLocalizedString("QZAPPCenterViewController_is_use_wlan"), std::nullopt,
                                {{QZLocalizedString("alertView_cancel_button_title")},
                                 {QZLocalizedString("alertView_sure_button_title"), QZAnswer::Style::Default,
                                  [weak, notice, hooks] {
                                      if (weak.lock()) installFrom(notice, hooks);
                                  },
                                  QZAnswer::Tint::Blue}},
                                QZQuestion::Over::Screen, host.get()});
}

std::shared_ptr<ui::View> QZClientUpdateNotice::getParentViewOfTitleAndMessageFromView(const std::shared_ptr<ui::View>& view) {
    // The alert's box is the first subview; its labels are the title, then the message.
    if (!view || view->subviews().empty() || !view->subviews().front()) return nullptr;
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& sub : view->subviews().front()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) labels.push_back(label);
    // With one label only the first is centred, and with none nothing changes. Labels beyond the
    // second keep their alignment.
    if (labels.size() > 0) labels[0]->setTextAlignment(ui::TextAlignment::Center);
    if (labels.size() > 1) labels[1]->setTextAlignment(ui::TextAlignment::Left);
    return nullptr;
}

bool QZClientUpdateNotice::openAppaleShop(const std::string& link) {
    std::string text = link;
    // Only the space character is removed before escaping, so "a b" becomes "ab"; other whitespace
    // stays.
    std::erase(text, ' ');
    const auto url = QZDatabaseOperation::sharedInstance().replaceURLCharacter(text);
    // replaceURLCharacter gives nothing when the text cannot become a link. The log then names the
    // text, or "(none)" when it is empty.
    if (!url) {
        QZLOGF("logInfo:install link not opened: %s", text.empty() ? "(none)" : text.c_str());
        return false;
    }
    // The system open call decides the result: true means the link was handed over.
    return ui::Application::shared().openURL(*url);
}

void QZClientUpdateNotice::installFrom(const Value::Dictionary& notice, const QZClientUpdateNoticeHooks& hooks) {
    // On failure the process keeps running, and the screen's linkNotOpened hook runs when it is
    // set.
    if (!openAppaleShop(noticeLink(notice))) {
        QZLOG("logInfo:client update: no install link was opened, the portal keeps running");
        if (hooks.linkNotOpened) hooks.linkNotOpened();
        return;
    }
    // The system replaces the portal once it is gone.
    if (QZDatabaseOperation::systemVersionFloat() >= 11.0f) ui::Application::shared().exit(0);
}

void QZClientUpdateNotice::presentUpdateAppsInformation(const std::shared_ptr<ui::ViewController>& host, bool show,
                                                        bool shownWhenFlag, std::function<void(ui::ViewController&)> sure) {
    // Below system 13 the method returns before the flag is read or written.
    if (QZDatabaseOperation::systemVersionFloat() < 13.0f) return;
    const bool flag = QZLocalPersistenceUtil::boolForKey("updateNotFirstLaunchnedTh");
    const bool lowEngine = QZDataManager::isExistLowiOS13SandBoxApp();
    // The flag is set before the tests below, so only the first call on system 13 or later reads
    // false, whether or not anything is shown. With shownWhenFlag false, the notice can therefore
    // appear on that one call only.
    QZLocalPersistenceUtil::setBool(true, "updateNotFirstLaunchnedTh");
    if (flag != shownWhenFlag || !lowEngine || !show || !host) return;
    std::weak_ptr<ui::ViewController> weak = host;
    // The notice has one button and no cancel. The button runs the caller's action with the host
    // only while the host lives.
    QZUserNotice::shared().ask({QZLocalizedString("Compatibility notes For iOS12"),
                                QZLocalizedString("May cause office applications not available. Please update in time."),
                                {{QZLocalizedString("alertView_sure_button_title"), QZAnswer::Style::Default,
                                  [weak, sure = std::move(sure)] {
                                      auto self = weak.lock();
                                      if (self && sure) sure(*self);
                                  }}},
                                QZQuestion::Over::Screen, host.get()});
}
