// Update reminders: the badge and the side panel's messages after each
// new-version check, the daily or weekly reminder that leads to the app
// center, the portal's own update notice (shared with the settings),
// and the detail screen of a tapped message.
#include <algorithm>
#include <any>
#include <chrono>
#include <initializer_list>

#include "common/DataManager/QZDataManager.h"
#include "controllers/home/QZHomeViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "utility/date/NSCalendarQZExtension.h"
#include "utility/date/NSStringDateFormat.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

using namespace std::chrono_literals;
using foundation::Value;

namespace {

// The format with each "%@", "%ld", "%lu" or "%d" replaced by the next argument, in order.
std::string formatted(std::string format, std::initializer_list<std::string> args) {
    // Each argument fills the earliest specifier at or after from. from then moves past the
    // inserted text, so an argument containing "%d" is not filled again. Example: "%@ and %ld
    // more" with {"Mail", "3"} gives "Mail and 3 more". Surplus arguments are dropped, and surplus
    // specifiers stay.
    std::size_t from = 0;
    for (const auto& arg : args) {
        std::size_t at = std::string::npos, length = 0;
        for (const char* spec : {"%@", "%ld", "%lu", "%d"}) {
            const auto found = format.find(spec, from);
            if (found < at) {
                at = found;
                length = std::char_traits<char>::length(spec);
            }
        }
        if (at == std::string::npos) break;
        format.replace(at, length, arg);
        from = at + arg.size();
    }
    return format;
}

foundation::Date now() {
    // Wall-clock time as fractional seconds since the epoch.
    const auto since = dispatch::Clock::current().wallNow().time_since_epoch();
    return foundation::Date{std::chrono::duration<double>(since).count()};
}

bool sameDay(foundation::Date a, foundation::Date b) {
    // Two dates are the same day when their "yyyy-MM-dd" strings match.
    return NSStringDateFormat::dateToString(a, "yyyy-MM-dd") == NSStringDateFormat::dateToString(b, "yyyy-MM-dd");
}

// Daily (0, also when nothing is stored), weekly (1) or never (anything else).
bool reminderDue(foundation::Date current) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A missing interval counts as daily.
    const auto interval = static_cast<std::uint64_t>(store.updateRemindIndex().value_or(0));
    const auto last = store.lastRemindDate();
    if (interval > 1) return false;
    // With no reminder ever recorded, one is due.
    if (!last) return true;
    // The weekly case depends on NSCalendarQZExtension::isDate for the two dates.
    return interval == 0 ? !sameDay(*last, current) : !NSCalendarQZExtension::isDate(*last, current);
}

// The part up to and including the first "!\n" large and dark, the rest small
// and light; a text without the marker is styled whole as its first part.
ui::AttributedString styledReminder(const std::string& message) {
    ui::AttributedString styled(message);
    const auto marker = message.find("!\n");
    // The offset from find counts bytes. The head is therefore measured again as an
    // AttributedString, so the ranges are in the styled string's own units.
    const std::size_t headEnd = marker == std::string::npos ? message.size() : marker + 2;
    const std::size_t head = ui::AttributedString(message.substr(0, headEnd)).length();
    ui::TextAttributes first, rest;
    first.font = ui::Font::systemFont(14);
    first.foregroundColor = ui::Color::white(0.2);
    rest.font = ui::Font::systemFont(12);
    rest.foregroundColor = ui::Color::white(0.6);
    styled.addAttributes(first, {0, head});
    // Only text after the head gets the small style, so a message without the marker stays large
    // throughout.
    if (styled.length() > head) styled.addAttributes(rest, {head, styled.length() - head});
    return styled;
}

}  // namespace

void QZHomeViewController::handleAppNewVersion(const Value& notification) {
    // The pending call holds only a weak reference, so a controller that has gone away is never
    // called.
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    foundation::Notification handed{"QZAppNewVersionRequestNotification", notification, Value()};
    // After a one-second delay on the main loop, the payload is passed on wrapped as a
    // notification.
    dispatch::mainloop::after(1s, [weak, handed] {
        auto self = weak.lock();
        if (self && self->appNewVersionRequest_) self->appNewVersionRequest_->requestAppNewVersion(handed);
    });
}

// The argument is ignored. The lists are recomputed from allDataArray_. With no updates, the
// function returns without touching the badge or the stored list.
void QZHomeViewController::didFinishedCountAppNewVersion(const std::shared_ptr<Records>&) {
    if (!appNewVersionRequest_) return;
    auto& request = *appNewVersionRequest_;
    request.upDataForRecommandArray(allDataArray_);
    const Records updates = request.appUpdateArray();
    if (updates.empty()) return;
    if (springBoardView_) {
        springBoardView_->refreshSlideViewMessageWith(updates, request.appRecomandArray(), installedArray_);
        springBoardView_->updateBadgeWithNumber(static_cast<long>(updates.size()));
    }
    // While the client's own update notice is showing, no reminder is raised. The stored list is
    // still updated.
    if (!verUpdatePresented_) updateRemindWithApps(updates);
    // updateRemindNeedUpdataDataIsInstalled reads this list back.
    dataManager().setAppUpdateArray(updates);
}

void QZHomeViewController::updateRemindWithApps(const Records& apps) {
    if (apps.empty()) return;
    const auto current = now();
    const bool due = reminderDue(current);
    const Record first = apps.front();
    const std::string name = first && first->appName ? *first->appName : "";
    std::string message;
    // One update uses the one-name message. Two or more also pass the count. The first
    // application's name is empty when it has none.
    if (apps.size() < 2) {
        message = formatted(QZLocalizedString("QZApp_update_message_one"), {name});
    } else {
        QZLOGF("logInfo:xxxxx == 更新数量 = %zu", apps.size());
        message = formatted(QZLocalizedString("QZApp_update_message"), {name, std::to_string(apps.size())});
    }
    const auto styled = styledReminder(message);
    // An alert already on screen takes the new text even when no new reminder is due.
    if (auto shown = updateAlertController_.lock()) shown->setAttributedMessage(styled);
    if (!due) return;

    // The date is stored before the alert is shown, so the next check sees this reminder as done.
    QZLocalPersistenceUtil::sharedInstance().setLastRemindDate(current);
    auto alert = ui::AlertController::create("", "", ui::AlertControllerStyle::Alert);
    alert->setAttributedMessage(styled);
    auto notNow = ui::AlertAction::create(QZLocalizedString("QZApp_update_not_now"), ui::AlertActionStyle::Cancel);
    notNow->setTitleTextColor(ui::Color::white(0.6));
    alert->addAction(notNow);
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    const long count = static_cast<long>(apps.size());
    auto immediately = ui::AlertAction::create(
        QZLocalizedString("QZApp_update_immediately"), ui::AlertActionStyle::Default, [weak, first, count](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            auto center = std::dynamic_pointer_cast<ui::ViewController>(
                ui::ClassRegistry::shared().create("QZAppCenterViewController2010"));
            if (!center) return;
            auto& registry = ui::ClassRegistry::shared();
            (void)registry.setValue(*center, "updateModel", std::any(first));
            (void)registry.setValue(*center, "updateNum", std::any(count));
            if (auto navigation = self->navigationController()) navigation->pushViewController(center, true);
        });
    immediately->setTitleTextColor(ui::Color::rgb(35, 155, 254));
    alert->addAction(immediately);
    presentViewController(alert, true);
    updateAlertController_ = alert;
}

void QZHomeViewController::updateRemindNeedUpdataDataIsInstalled() {
    if (!appNewVersionRequest_) return;
    auto& request = *appNewVersionRequest_;
    // The data manager's list replaces the request's own only when it is non-empty.
    if (!dataManager().appUpdateArray().empty()) request.setAppUpdateArray(dataManager().appUpdateArray());
    Records updates = request.appUpdateArray();
    if (updates.empty()) {
        if (springBoardView_) springBoardView_->updateBadgeWithNumber(0);
        return;
    }
    // A new version whose scheme opens is installed already.
    auto& application = ui::Application::shared();
    // For example, three updates of which one scheme opens leave a badge of 2.
    std::erase_if(updates, [&](const Record& r) {
        return r && r->urlScheme && application.canOpenURL(*r->urlScheme + "://");
    });
    request.setAppUpdateArray(updates);
    if (springBoardView_) springBoardView_->updateBadgeWithNumber(static_cast<long>(updates.size()));
}

void QZHomeViewController::popAlertViewController(const Value::Dictionary& notice) {
    // This keeps didFinishedCountAppNewVersion from raising the update reminder over this notice.
    verUpdatePresented_ = true;
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    QZClientUpdateNoticeHooks hooks;
    // When the notice calls this hook, the held updates are shown as a reminder, if there are any.
    hooks.nextTime = [weak] {
        auto self = weak.lock();
        if (!self || !self->appNewVersionRequest_) return;
        const Records held = self->appNewVersionRequest_->appUpdateArray();
        if (!held.empty()) self->updateRemindWithApps(held);
    };
    QZClientUpdateNotice::popAlertViewController(sharedAs<QZHomeViewController>(), notice, std::move(hooks));
}

void QZHomeViewController::messageViewDidClick(const Value& notification) {
    std::string error;
    // The tapped message's payload is read as a record. If it cannot be read, the error is logged
    // and no screen opens.
    auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(notification, &error);
    if (!record) {
        QZLOGF("logInfo:message row without a readable record: %s", error.c_str());
        return;
    }
    auto detail = std::dynamic_pointer_cast<ui::ViewController>(
        ui::ClassRegistry::shared().create("QZAppDetailController2010"));
    if (!detail) return;
    (void)ui::ClassRegistry::shared().setValue(*detail, "appInfoModel", std::any(record));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
