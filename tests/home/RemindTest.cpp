// Update reminders of the home screen: when the daily or weekly reminder is
// due (the real settings store, the manual clock), its text and actions, the
// badge and side-panel messages after a check, the portal's update notice by
// network with the exit hook, and the detail screen of a tapped message.
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <chrono>

#include "common/DataManager/QZDataManager.h"
#include "controllers/home/QZHomeViewController.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/date/NSStringDateFormat.h"
#include "view/home/QZScreenIconView.h"
#include "view/home/QZSpringBoardView.h"
#include "view/home/leftSlide/QZMainSliderView.h"
#include "view/hud/ProgressHUD.h"

namespace {

namespace uit = test::uitest;
using foundation::Value;
using Records = QZHomeViewController::Records;

// Fixture putting the home controller in a navigation controller in a window, with the settings
// store and the manual clock from RequestFixture. The time zone is switched to UTC for the test
// and restored afterwards.
class RemindTest : public requests_test::RequestFixture {
protected:
    void SetUp() override {
        RequestFixture::SetUp();
        // Saved before the change so TearDown can restore it. The ASSERT stops SetUp if the switch
        // fails.
        savedZone_ = foundation::deviceTimeZone();
        ASSERT_TRUE(foundation::setDeviceTimeZone("UTC"));
        ui::Screen::main().usePhone();
        store().setClientUserId("u7");
        store().setUserLanguageResource("en");
        QZModelAppCommonInfo::tableCreate();
        shell::registerPlaceholderScreens();
        home_ = std::make_shared<QZHomeViewController>();
        nav_ = std::make_shared<ui::NavigationController>(home_);
        window_ = uit::showInWindow(nav_);
        // Advances one second so the home screen finishes appearing before any test acts.
        uit::advance(1.0);
    }
    void TearDown() override {
        (void)dispatch::waitForBackgroundWork();
        dispatch::mainloop::drain();
        window_.reset();
        EXPECT_TRUE(foundation::setDeviceTimeZone(savedZone_));
        RequestFixture::TearDown();
    }

    // An app record whose optional URL scheme decides whether it counts as installed in the
    // appearance test.
    static std::shared_ptr<QZModelAppCommonInfo> app(const std::string& pkg, std::optional<std::string> scheme = {}) {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = pkg;
        r->appName = "App " + pkg;
        r->urlScheme = std::move(scheme);
        return r;
    }
    // Parses local text in UTC, the fixture's time zone. A failed parse is reported and gives a
    // default date, so the test goes on.
    static foundation::Date at(const char* text) {
        auto date = NSStringDateFormat::dateFromString(text, "yyyy-MM-dd HH:mm:ss");
        EXPECT_TRUE(date) << text;
        return date.value_or(foundation::Date{});
    }
    void setNow(foundation::Date d) {
        // duration_cast to the clock's resolution drops any fraction below it.
        clock().setWallNow(std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(d.secondsSince1970))));
    }
    // Null when nothing is presented or the presented controller is not an alert.
    std::shared_ptr<ui::AlertController> alert() {
        return std::dynamic_pointer_cast<ui::AlertController>(home_->presentedViewController());
    }
    std::vector<std::string> titles() { return uit::alertActionTitles(*home_); }
    void answer(const std::string& title) {
        ASSERT_TRUE(alert());
        uit::answerAlert(*home_, title, 0.5);  // the dismissal, then the handler
    }
    // Dismisses without animation only if something is presented, then advances so the next step
    // starts with nothing on screen.
    void dismiss() {
        if (home_->presentedViewController()) home_->dismissViewControllerAnimated(false);
        uit::advance(0.5);
    }
    long badge() { return static_cast<long>(home_->springBoardView()->appCenterIconView()->badgeNum()); }
    // Reads a key of the screen pushed above home through the class registry. When home is on top
    // the result is empty, and an any_cast of it would throw.
    std::any topValue(const std::string& key) {
        auto top = nav_->topViewController();
        return top && top != home_ ? ui::ClassRegistry::shared().valueForKey(*top, key) : std::any();
    }
    // Collects the label texts inside each progress HUD among the window's subviews.
    std::vector<std::string> hudTexts() {
        std::vector<std::string> out;
        for (const auto& sub : window_->subviews())
            if (std::dynamic_pointer_cast<ProgressHUD>(sub))
                for (const auto& inner : sub->subviews())
                    if (auto label = std::dynamic_pointer_cast<ui::Label>(inner)) out.push_back(label->text());
        return out;
    }

    std::string savedZone_;
    std::shared_ptr<QZHomeViewController> home_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(RemindTest, DueByIntervalAndTheLastReminder) {
    // A date one year before 2027-06-09 that has its week number.
    const auto june = at("2027-06-09 12:00:00");
    foundation::Date yearBefore{};
    // 357, 364 and 371 days are 51, 52 and 53 weeks, each landing on the same weekday. The last
    // offset whose week number matches June's is kept.
    for (int days : {357, 364, 371}) {
        const foundation::Date d{june.secondsSince1970 - days * 86400.0};
        if (foundation::calendar::weekOfYear(d).weekOfYear == foundation::calendar::weekOfYear(june).weekOfYear)
            yearBefore = d;
    }
    // Fails when none of the three offsets shares the week number.
    ASSERT_NE(yearBefore.secondsSince1970, 0);

    const struct {
        std::optional<std::int64_t> interval;
        std::optional<foundation::Date> last;
        const char* now;
        bool due;
    } cases[] = {
        {std::nullopt, std::nullopt, "2026-03-10 08:00:00", true},
        {0, std::nullopt, "2026-03-10 08:00:00", true},
        {1, std::nullopt, "2026-03-10 08:00:00", true},
        {2, std::nullopt, "2026-03-10 08:00:00", false},
        {-1, std::nullopt, "2026-03-10 08:00:00", false},  // read unsigned: never
        {std::nullopt, at("2026-03-10 00:30:00"), "2026-03-10 23:30:00", false},
        {0, at("2026-03-10 00:30:00"), "2026-03-10 23:30:00", false},
        {0, at("2026-03-10 23:59:00"), "2026-03-11 00:01:00", true},
        {1, at("2026-03-10 08:00:00"), "2026-03-12 08:00:00", false},  // Tuesday, then Thursday
        {1, at("2026-03-10 08:00:00"), "2026-03-17 08:00:00", true},
        // The last days of a year share a week with the first days of the next.
        {1, at("2026-12-31 12:00:00"), "2027-01-01 12:00:00", false},
        {1, at("2026-12-31 12:00:00"), "2027-01-04 12:00:00", true},
        // The same week number a year earlier is another week.
        {1, yearBefore, "2027-06-09 12:00:00", true},
        {2, at("2026-03-01 08:00:00"), "2026-03-17 08:00:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " interval " + (c.interval ? std::to_string(*c.interval) : "missing"));
        store().setUpdateRemindIndex(c.interval);
        store().setLastRemindDate(c.last);
        setNow(at(c.now));
        // A single update is enough for the reminder to be due-checked.
        home_->updateRemindWithApps({app("com.a")});
        EXPECT_EQ(alert() != nullptr, c.due);
        // When shown, the date stored is exactly now; when not shown, the previous value stays,
        // including none.
        EXPECT_EQ(store().lastRemindDate(), c.due ? std::optional(at(c.now)) : c.last) << "stored only when shown";
        // Each case starts with no alert presented.
        dismiss();
    }
}

TEST_F(RemindTest, OneOrSeveralUpdatesTheStyledTextAndTheWayToTheAppCenter) {
    home_->updateRemindWithApps({app("com.a")});
    auto one = alert();
    ASSERT_TRUE(one);
    ASSERT_TRUE(one->attributedMessage());
    const auto& text = *one->attributedMessage();
    EXPECT_EQ(text.string(), "Update reminder!\nApp com.a has a new version. Update it now for the latest features.");
    // The header's length, so the checks below can read attributes at its last character and at
    // the first character after it.
    const std::size_t head = std::string("Update reminder!\n").size();
    // The header is 14-point in white 0.2; the body is 12-point in white 0.6.
    EXPECT_EQ(text.attributesAt(0).font, ui::Font::systemFont(14));
    EXPECT_EQ(text.attributesAt(head - 1).foregroundColor, ui::Color::white(0.2));
    EXPECT_EQ(text.attributesAt(head).font, ui::Font::systemFont(12));
    EXPECT_EQ(text.attributesAt(head).foregroundColor, ui::Color::white(0.6));
    EXPECT_EQ(one->alertTitle(), "");
    ASSERT_EQ(titles(), (std::vector<std::string>{"Not now", "Update now"}));
    EXPECT_EQ(one->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(one->actions()[0]->titleTextColor(), ui::Color::white(0.6));
    EXPECT_EQ(one->actions()[1]->titleTextColor(), ui::Color::rgb(35, 155, 254));

    // Another check while the reminder is on screen: new text, though none is due today.
    home_->updateRemindWithApps({app("com.b"), app("com.c")});
    EXPECT_EQ(alert(), one);
    EXPECT_EQ(one->attributedMessage()->string(),
              "Update reminder!\nApp com.b and other applications (2 in all) have new versions. Update them now for the "
              "latest features.");
    EXPECT_EQ(home_->updateAlertController(), one);

    // Drops the test's own pointer, so that after dismissal nothing but the controller's weak
    // reference could keep the alert alive.
    one.reset();
    answer("Update now");
    // The count passed on is 1, from the reminder as first shown, even though its text was
    // rewritten for two apps.
    EXPECT_EQ(std::any_cast<long>(topValue("updateNum")), 1) << "the count of the reminder that was shown";
    auto model = std::any_cast<std::shared_ptr<QZModelAppCommonInfo>>(topValue("updateModel"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->pkgName, "com.a");
    EXPECT_FALSE(home_->updateAlertController()) << "held weakly: gone once dismissed";
}

TEST_F(RemindTest, ACheckSetsBadgeAndMessagesAndTheNoticeHoldsTheReminderBack) {
    auto& request = *home_->appNewVersionRequest();
    // An empty update list gives a zero badge and no reminder.
    request.setAppUpdateArray({});
    home_->didFinishedCountAppNewVersion(nullptr);
    EXPECT_EQ(badge(), 0);
    EXPECT_FALSE(alert()) << "no updates: nothing more";

    // The portal notice first: a finished check refreshes badge and panel but shows no reminder.
    home_->popAlertViewController({{"content", Value("New version found: 9.9")}, {"forceUpgrade", Value("NO")}});
    auto notice = alert();
    ASSERT_TRUE(notice);
    request.setAppUpdateArray({app("com.a"), app("com.b")});
    // The finished check sets the badge and the two panel messages. The manager's list is also
    // filled, but the reminder waits behind the notice.
    home_->didFinishedCountAppNewVersion(nullptr);
    EXPECT_EQ(badge(), 2);
    EXPECT_EQ(home_->springBoardView()->slideMainView()->perSecMesArray().size(), 2u);
    EXPECT_EQ(QZDataManager::shareInstance().appUpdateArray().size(), 2u);
    EXPECT_EQ(alert(), notice);
    // No reminder date is stored while the reminder is held back.
    EXPECT_FALSE(store().lastRemindDate());

    // Answering the notice lets the held-back reminder appear, and only then is its date stored.
    answer("Next time");  // the held-back reminder comes now, being due
    ASSERT_TRUE(alert());
    EXPECT_NE(alert(), notice);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Not now", "Update now"}));
    EXPECT_TRUE(store().lastRemindDate());
}

TEST_F(RemindTest, OnAppearanceUpdatesAlreadyInstalledLeaveListAndBadge) {
    // Only the "sa" scheme can be opened, so com.a counts as installed. com.b's scheme cannot be
    // opened and com.c has none, so both stay.
    ui::Application::shared().setCanOpenScheme("sa");
    QZDataManager::shareInstance().setAppUpdateArray({app("com.a", "sa"), app("com.b", "sb"), app("com.c")});
    home_->updateRemindNeedUpdataDataIsInstalled();
    std::vector<std::string> left;
    for (const auto& r : home_->appNewVersionRequest()->appUpdateArray()) left.push_back(*r->pkgName);
    EXPECT_EQ(left, (std::vector<std::string>{"com.b", "com.c"}));
    EXPECT_EQ(badge(), 2);

    QZDataManager::shareInstance().setAppUpdateArray({});
    home_->appNewVersionRequest()->setAppUpdateArray({app("com.a", "sa")});
    // With the manager's list empty and only an installed app in the request's list, the list and
    // the badge both end at zero.
    home_->updateRemindNeedUpdataDataIsInstalled();
    EXPECT_TRUE(home_->appNewVersionRequest()->appUpdateArray().empty());
    EXPECT_EQ(badge(), 0);
}

TEST_F(RemindTest, PortalNoticeByNetworkWithTheExitHook) {
    // The opened link below is this one with the space removed.
    const std::string link = "itms-services://?action=download-manifest&url=https://files.example/ portal.plist";
    const std::string opened = "itms-services://?action=download-manifest&url=https://files.example/portal.plist";
    ui::Application::shared().setCanOpenScheme("itms-services");
    std::vector<int> exits;
    // Records exit codes instead of ending the test process.
    ui::Application::shared().setExitHandler([&](int code) { exits.push_back(code); });
    auto& net = net::Reachability::shared();
    net.startMonitoring();

    const Value::Dictionary forced{{"content", Value("New version found: 9.9")}, {"updateMessage", Value("Faster.")},
                                   {"forceUpgrade", Value("YES")}, {"clientPath", Value(link)}};
    const struct {
        net::ReachabilityStatus status;
        const char* system;
        Value::Dictionary notice;
        bool opens;
        bool exits;
        bool hud;
    } cases[] = {
        {net::ReachabilityStatus::ReachableViaWiFi, "12.0", forced, true, true, false},
        {net::ReachabilityStatus::ReachableViaWiFi, "10.3", forced, true, false, false},
        // No link that can be opened: the portal keeps running.
        {net::ReachabilityStatus::ReachableViaWiFi, "12.0", {{"forceUpgrade", Value("YES")}}, false, false, false},
        {net::ReachabilityStatus::ReachableViaWiFi, "12.0",
         {{"forceUpgrade", Value("YES")}, {"clientPath", Value("https://files.example/portal.ipa")}}, false, false, false},
        {net::ReachabilityStatus::NotReachable, "12.0", forced, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " status " + std::to_string(static_cast<int>(c.status)));
        net.setNetworkStatus(c.status);
        uit::settle();
        ui::Device::current().setSystemVersion(c.system);
        const auto urlsBefore = ui::Application::shared().openedURLs().size();
        exits.clear();
        home_->popAlertViewController(c.notice);
        EXPECT_EQ(titles(), (std::vector<std::string>{"Update"})) << "a forced update cannot be postponed";
        answer("Update");
        const auto& urls = ui::Application::shared().openedURLs();
        EXPECT_EQ(urls.size() - urlsBefore, c.opens ? 1u : 0u);
        if (c.opens && !urls.empty()) {
            EXPECT_EQ(urls.back(), opened);
        }
        EXPECT_EQ(exits, c.exits ? std::vector<int>{0} : std::vector<int>{});
        const auto huds = hudTexts();
        EXPECT_EQ(std::find(huds.begin(), huds.end(), "The network is not available") != huds.end(), c.hud);
        // Three seconds let the HUD hide, so no alert or notice is left for the next case.
        uit::advance(3.0);  // the error notice hides itself
        EXPECT_FALSE(alert());
    }

    // Mobile network: the question first; cancel does nothing, OK opens and ends the process.
    net.setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    uit::settle();
    ui::Device::current().setSystemVersion("11.0");
    exits.clear();
    // Empty content and a null message still produce a notice, with two spaces as its title and
    // message.
    home_->popAlertViewController({{"content", Value("")}, {"updateMessage", Value()}, {"forceUpgrade", Value("NO")},
                                   {"clientPath", Value(link)}});
    auto notice = alert();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->alertTitle(), "  ");
    EXPECT_EQ(notice->message(), "  ");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Next time", "Update"}));
    // On the mobile network, Update first asks a question with Cancel and OK.
    answer("Update");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "You are not on Wi-Fi. Download over the mobile network?");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(alert()->actions()[1]->titleTextColor(), ui::Color::rgb(78, 161, 255));
    const auto before = ui::Application::shared().openedURLs().size();
    // Cancel opens nothing and does not exit.
    answer("Cancel");
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), before);
    EXPECT_TRUE(exits.empty());

    home_->popAlertViewController(forced);
    answer("Update");
    // A forced notice on 11.0 over the mobile network opens the link after OK and exits with code
    // 0.
    answer("OK");
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), opened);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(home_->verUpdatePresented());
}

TEST_F(RemindTest, NoticeLabelsAreAlignedAndATappedMessageOpensTheDetail) {
    home_->popAlertViewController({{"content", Value("New version found: 9.9")}, {"updateMessage", Value("Faster.")}});
    auto notice = alert();
    ASSERT_TRUE(notice);
    auto title = std::dynamic_pointer_cast<ui::Label>(uit::findByText(notice->view(), "New version found: 9.9"));
    auto message = std::dynamic_pointer_cast<ui::Label>(uit::findByText(notice->view(), "Faster."));
    ASSERT_TRUE(title && message);
    // The notice's title label is centred and its message label is left-aligned.
    EXPECT_EQ(title->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(message->textAlignment(), ui::TextAlignment::Left);
    // A null view gives no parent view.
    EXPECT_FALSE(QZClientUpdateNotice::getParentViewOfTitleAndMessageFromView(nullptr));
    dismiss();

    auto record = app("com.msg");
    // A message tap is a notification carrying the record as a JSON dictionary. The detail screen
    // shown receives the record rebuilt from it.
    foundation::NotificationCenter::defaultCenter().post("QZMessageViewDidClickNotification", record->toJSONDictionary());
    uit::advance(0.5);
    auto shown = std::any_cast<std::shared_ptr<QZModelAppCommonInfo>>(topValue("appInfoModel"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pkgName, "com.msg");

    // A row without a readable record opens nothing.
    nav_->popViewControllerAnimated(false);
    uit::settle();
    // A payload that is not a dictionary leaves home on top.
    foundation::NotificationCenter::defaultCenter().post("QZMessageViewDidClickNotification", Value("not a record"));
    uit::advance(0.5);
    EXPECT_EQ(nav_->topViewController(), home_);
}

TEST_F(RemindTest, PicturesOfTheReminderAndTheNotice) {
    // Renders the whole window at scale 2 into a PNG under the test root. When an environment
    // variable names a folder, the file is also copied there, overwriting any earlier copy.
    const auto write = [&](const std::string& name) {
        const auto path = root() / (name + ".png");
        EXPECT_TRUE(ui::renderToPng(*window_, path, 2)) << name;
        if (const char* dir = std::getenv("LUMENHALL_TEST_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
    };
    // Three updates give the several-apps text of the reminder.
    home_->updateRemindWithApps({app("com.a"), app("com.b"), app("com.c")});
    uit::advance(0.5);
    write("update-reminder");
    dismiss();
    home_->popAlertViewController({{"content", Value("New version found: 9.9, update now?")},
                                   {"updateMessage", Value("Faster home screen.\nFewer crashes.")},
                                   {"forceUpgrade", Value("NO")}});
    // Half a second lets the notice appear before it is drawn.
    uit::advance(0.5);
    write("portal-update-notice");
}

}  // namespace
