// The side panel and its views: sections, folding, the message and device
// lists, the profile, the notifications, the language change, and its picture.

#include <gtest/gtest.h>

#include <cmath>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Dump.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SnapshotView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/device/SSHardwareInfo.h"
#include "view/home/leftSlide/QZDeviceMessageView.h"
#include "view/home/leftSlide/QZMainSliderView.h"
#include "view/home/leftSlide/QZMessageView.h"
#include "view/home/leftSlide/QZPersionalMessView.h"
#include "view/home/leftSlide/QZPersionalSecMessageView.h"
#include "view/home/leftSlide/QZPersionalTableViewHeaderView.h"
#include "view/home/leftSlide/QZPersionalUsedDeviceView.h"

namespace uit = test::uitest;

namespace {

using Records = QZMainSliderView::Records;

// Fixture for the side-panel tests: each test gets a key window covering the main screen, and the
// device time zone is pinned to UTC so that every formatted time the tests expect comes out the
// same on any host.
class SidePanelTest : public home_test::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // ASSERT rather than EXPECT: if the zone cannot be set, every time-text expectation below
        // would be meaningless, so the test stops here.
        ASSERT_TRUE(foundation::setDeviceTimeZone("UTC"));
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window_->makeKeyAndVisible();
    }
    // Each call builds a fresh full-screen panel, adds it to the window and settles, so layout and
    // queued work finish before any check. Panels from earlier calls stay in the window.
    std::shared_ptr<QZMainSliderView> panel() {
        auto p = QZMainSliderView::create(ui::Screen::main().bounds());
        window_->addSubview(p);
        uit::settle();
        return p;
    }
    // Stores the login history the panel reads. A null device or time leaves that key out of its
    // record, which gives partial records for the fallback cases.
    static void setHistory(std::initializer_list<std::pair<const char*, const char*>> entries) {
        foundation::Value::Array history;
        for (const auto& [device, time] : entries) {
            foundation::Value::Dictionary d;
            if (device) d["operateDevice"] = foundation::Value(device);
            if (time) d["loginTime"] = foundation::Value(time);
            history.push_back(foundation::Value(d));
        }
        QZDatabaseOperation::sharedInstance().setDeviceHisArray(history);
    }
    // An app record built through the fixture's app() with its third argument "YES". Its
    // appPropertyTime drives the newest-first order and the time text; nullopt leaves the time
    // unset.
    static std::shared_ptr<QZModelAppCommonInfo> recommended(const std::string& pkg, std::optional<std::int64_t> time) {
        auto r = app(pkg, {}, "YES");
        r->appPropertyTime = time;
        return r;
    }
    std::shared_ptr<ui::Window> window_;
};

// The current device always leads the list and carries the "This device" marker. An empty history
// gives only this device. A history entry naming this device is not listed a second time. Entries
// that lack a device or a time are dropped: in the third case only "iPhone 8" remains.
TEST_F(SidePanelTest, DeviceListFromTheHistory) {
    const std::string thisDevice = SSHardwareInfo::systemDeviceTypeFormatted(true);
    const struct {
        std::vector<std::pair<const char*, const char*>> history;
        std::vector<std::string> devices;
    } cases[] = {
        {{}, {thisDevice}},
        {{{"iPad Air", "2024-01-02 10:00"}, {thisDevice.c_str(), "2024-01-01 09:00"}}, {thisDevice, "iPad Air"}},
        {{{"Pixel", nullptr}, {nullptr, "2024-01-01"}, {"iPhone 8", "2024-01-03"}}, {thisDevice, "iPhone 8"}},
    };
    // Builds the history the same way setHistory does, one case at a time.
    for (const auto& c : cases) {
        foundation::Value::Array history;
        for (const auto& [device, time] : c.history) {
            foundation::Value::Dictionary d;
            if (device) d["operateDevice"] = foundation::Value(device);
            if (time) d["loginTime"] = foundation::Value(time);
            history.push_back(foundation::Value(d));
        }
        QZDatabaseOperation::sharedInstance().setDeviceHisArray(history);
        // A new panel for each case, so it reads that case's history and not a list left by the
        // previous case.
        auto p = panel();
        p->refreshTheDataOfViewAfterRequestWith({});
        std::vector<std::string> shown;
        for (const auto& d : p->perDevicesMesArray()) shown.push_back(d["device"].stringValue());
        EXPECT_EQ(shown, c.devices);
        EXPECT_EQ(p->perDevicesMesArray()[0]["time"].stringValue(), "This device");
    }
}

// Folded height with n visible rows is n × 16 + (n + 1) × 25 + 40. Two rows give 147, and the list
// view itself is 147 − 40 = 107 high. Unfolding shows all three rows: 3 × 16 + 4 × 25 + 40 = 188.
TEST_F(SidePanelTest, DevicesFoldToTwoRowsAndUnfoldOnTap) {
    setHistory({{"iPad Air", "2024-01-02 10:00"}, {"iPhone 8", "2023-12-30 08:00"}});
    auto p = panel();
    p->refreshTheDataOfViewAfterRequestWith({});
    uit::settle();
    EXPECT_EQ(p->deviceViewH(), 147);  // 2 × 16 + 3 × 25 + 40
    EXPECT_EQ(p->persionalUsedDeviceView()->frame().height(), 107);
    EXPECT_TRUE(p->deviceHeaderView()->detectTap());
    EXPECT_EQ(p->deviceHeaderView()->subLabel()->text(), "Show all");

    // The current device's row is drawn at full strength with white text, while the other rows are
    // dimmed to alpha 0.5 with grey time text. Row 2 starts at y = 2 × 16 + 3 × 25 = 107, the
    // bottom of the folded list, so it is present but out of sight.
    const auto& rows = p->persionalUsedDeviceView()->msgViews();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->phoneLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(rows[0]->imageView()->alpha(), 1);
    EXPECT_EQ(rows[2]->frame().y(), 2 * 16 + 3 * 25);
    EXPECT_EQ(rows[2]->timeLabel()->textColor(), ui::Color::rgb(169, 185, 186));
    EXPECT_EQ(rows[2]->imageView()->alpha(), 0.5);

    // The tap unfolds the list and flips the header text. While the list grows, a snapshot of the
    // card stands in and the background view stays hidden. After 0.3 s the snapshot is gone and
    // the background is back.
    ASSERT_TRUE(uit::tap(p->deviceHeaderView()));
    EXPECT_EQ(p->deviceViewH(), 3 * 16 + 4 * 25 + 40);
    EXPECT_EQ(p->deviceHeaderView()->subLabel()->text(), "Show less");
    bool snapshotShown = false;
    for (const auto& v : p->persionalUsedDeviceView()->subviews())
        snapshotShown |= std::dynamic_pointer_cast<ui::SnapshotView>(v) != nullptr;
    EXPECT_TRUE(snapshotShown) << "the card's picture stands in while the list grows";
    EXPECT_TRUE(p->persionalUsedDeviceView()->backgroudView()->isHidden());
    uit::advance(0.3);
    EXPECT_FALSE(p->persionalUsedDeviceView()->backgroudView()->isHidden());
    for (const auto& v : p->persionalUsedDeviceView()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<ui::SnapshotView>(v));
    // The scroll content height is 111 plus both section heights plus 30, so a change to either
    // section's height must keep this sum.
    EXPECT_EQ(p->scrollView()->contentSize().height, 111 + p->messageViewH() + p->deviceViewH() + 30);
}

// With no messages, the panel shows a single no-data row. Its height is the floored height of "No
// messages" at 14 pt in a width of 375 − 86 = 289, plus 90. The header cannot be tapped and hides
// its sub label. The third list passed in, app("ignored"), produces no row.
TEST_F(SidePanelTest, EmptyMessagesShowTheNoDataRowThatCannotBeTapped) {
    auto p = panel();
    int posts = 0;
    // The observer stays registered for as long as this owner lives, which here is the whole test.
    auto owner = std::make_shared<int>();
    foundation::NotificationCenter::defaultCenter().addObserver(owner, QZMessageView::kDidClickNotification,
                                                                [&](const foundation::Notification&) { ++posts; });
    p->refreshTheDataOfViewAfterRequestWith({});
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({}, {}, {app("ignored")});
    uit::settle();
    const double text = std::floor(
        ui::PangoTextMeasure::measure("No messages", ui::Font::systemFont(14), 375 - 86).height);
    EXPECT_EQ(p->messageViewH(), text + 90);
    EXPECT_FALSE(p->messageHeaderView()->detectTap());
    EXPECT_TRUE(p->messageHeaderView()->subLabel()->isHidden());
    const auto& row = p->secMessageView()->msgViews().at(0);
    EXPECT_EQ(row->messageLabel()->text(), "No messages");
    EXPECT_EQ(row->messageLabel()->frame().x(), 25);
    EXPECT_TRUE(row->icon()->isHidden());
    EXPECT_TRUE(row->arrow()->isHidden());
    EXPECT_EQ(row->timeLabel()->text(), "");
    uit::tap(row);
    EXPECT_EQ(posts, 0);
    // value_or("?") tells an unset value apart from an empty one: the stored recommendation string
    // must exist and be empty.
    EXPECT_EQ(store().recomandAppInSlideString().value_or("?"), "");
}

// Updates come first. Recommendations follow, ordered by appPropertyTime from newest to oldest; a
// record with no time ("c") goes last, and null records are dropped. The store keeps the shown
// recommendations as package names, each one followed by ';'.
TEST_F(SidePanelTest, UpdatesComeFirstThenRecommendationsNewestFirst) {
    auto p = panel();
    auto update = app("com.update");
    update->publishDate = 1'600'000'000'000;
    Records recs = {recommended("a", 100), recommended("c", std::nullopt), recommended("b", 300), nullptr};
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({update, nullptr}, recs, {});
    std::vector<std::string> order;
    for (const auto& r : p->perSecMesArray()) order.push_back(*r->pkgName);
    EXPECT_EQ(order, (std::vector<std::string>{"com.update", "b", "a", "c"}));
    EXPECT_EQ(store().recomandAppInSlideString().value_or(""), "b;a;c;");
    EXPECT_TRUE(p->messageHeaderView()->detectTap());

    const auto& rows = p->secMessageView()->msgViews();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->messageLabel()->text(), "A new version of App com.update is available");
    // publishDate is in milliseconds and is formatted in the UTC zone that SetUp pinned.
    EXPECT_EQ(rows[0]->timeLabel()->text(), "2020.09.13 12:26:40");
    EXPECT_EQ(rows[1]->messageLabel()->text(), "Recommended for you: App b");
    EXPECT_FALSE(rows[1]->arrow()->isHidden());

    // Folded: three rows counted; the fourth is below the list's bottom.
    const auto& heights = p->secMessageView()->rowHeights();
    ASSERT_EQ(heights.size(), 4u);
    // As with the devices, n counted rows get n + 1 gaps of 25 plus 40.
    EXPECT_EQ(p->messageViewH(), heights[0] + heights[1] + heights[2] + 4 * 25 + 40);

    // A tap posts the record of its row.
    std::optional<foundation::Value> posted;
    auto owner = std::make_shared<int>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, QZMessageView::kDidClickNotification, [&](const foundation::Notification& n) { posted = n.object; });
    // Settles before the tap so the rows have frames that hit-testing can find.
    uit::settle();
    ASSERT_TRUE(uit::tap(rows[1]));
    ASSERT_TRUE(posted);
    // The notification's object is the row's record as a dictionary, keyed by "pkgName".
    EXPECT_EQ((*posted)["pkgName"].stringValue(), "b");

    // A shorter list keeps the pool and hides the rows it does not use.
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({update}, {recommended("a", 1)}, {});
    // rows is a reference into the view's own pool, so it still shows all four rows after the
    // shorter refresh.
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[2]->isHidden());
    EXPECT_TRUE(rows[3]->isHidden());
    EXPECT_EQ(store().recomandAppInSlideString().value_or(""), "a;");
}

// timeTextFor uses appPropertyTime when it is non-zero. When it is zero, it falls back to
// modifiedTime, and when that is also zero it uses the current time. When appPropertyTime is
// unset, the current time is shown even though modifiedTime holds a value, as the fourth case
// shows.
TEST_F(SidePanelTest, TimesOfRecordsFallBackToTheModifiedTimeThenNow) {
    const auto now = dispatch::Clock::current().wallNow().time_since_epoch();
    foundation::Date nowDate{std::chrono::duration<double>(now).count()};
    const std::string nowText = foundation::DateFormatter("yyyy.MM.dd HH:mm:ss").string(nowDate);
    auto list = QZPersionalSecMessageView::create();
    const struct {
        std::optional<std::int64_t> propertyTime, modified;
        std::string shown;
    } cases[] = {
        {0, 1'600'000'000'000, "2020.09.13 12:26:40"},
        {1'600'000'000'000, std::nullopt, "2020.09.13 12:26:40"},
        {0, 0, nowText},
        {std::nullopt, 1'600'000'000'000, nowText},
    };
    for (const auto& c : cases) {
        auto r = recommended("x", c.propertyTime);
        r->modifiedTime = c.modified;
        EXPECT_EQ(list->timeTextFor(*r), c.shown);
    }
}

// With nothing stored, the name is empty, the phone line shows a placeholder, and the company line
// is " - ". After the store is filled, a refresh reads the new values.
TEST_F(SidePanelTest, ProfileTapAndMissingValues) {
    auto p = panel();
    p->refreshTheDataOfViewAfterRequestWith({});
    EXPECT_EQ(p->personalMessView()->userNameLabel()->text(), "");
    EXPECT_EQ(p->personalMessView()->phonenumberLabel()->text(), "No phone number bound");
    EXPECT_EQ(p->personalMessView()->companyMessLabel()->text(), " - ");

    store().setUserRealName("Ann Lee");
    store().setUserPhoneNumber("13800000000");
    store().setLoginCompanyName("Acme");
    store().setLoginCompanyCode("acme01");
    p->refreshTheDataOfViewAfterRequestWith({});
    EXPECT_EQ(p->personalMessView()->phonenumberLabel()->text(), "13800000000");
    EXPECT_EQ(p->personalMessView()->companyMessLabel()->text(), "Acme - acme01");

    // The photo URL is the file server address plus userId, companyCode and fId. Blanks are
    // removed from the id ("ph 9" becomes "ph9"), and '=' and '&' are percent-encoded so they
    // cannot break the query.
    store().setFileServerAddr("https://files.example.com/file");
    store().setPortraitId("ph 9");
    p->personalMessView()->loadProfilePhoto();
    EXPECT_EQ(p->personalMessView()->headerView()->imageURL(),
              "https://files.example.com/file?userId=u1&companyCode=acme01&fId=ph9");
    store().setPortraitId("p=1&x");
    p->personalMessView()->loadProfilePhoto();
    EXPECT_EQ(p->personalMessView()->headerView()->imageURL(),
              "https://files.example.com/file?userId=u1&companyCode=acme01&fId=p%3D1%26x");

    // A tap anywhere on the profile view posts kPersionInfoNotification exactly once.
    int taps = 0;
    auto owner = std::make_shared<int>();
    foundation::NotificationCenter::defaultCenter().addObserver(owner, QZMainSliderView::kPersionInfoNotification,
                                                                [&](const foundation::Notification&) { ++taps; });
    uit::settle();
    ASSERT_TRUE(uit::tap(p->personalMessView()));
    EXPECT_EQ(taps, 1);
}

// After the language resource changes, posting "skin_write_finish" makes the panel reload its
// section titles, fold text, phone placeholder and this-device marker at once. Message rows keep
// their old text until the next refresh.
TEST_F(SidePanelTest, LanguageChangeReloadsTitlesPlaceholderAndFoldTexts) {
    auto p = panel();
    p->refreshTheDataOfViewAfterRequestWith({});
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({}, {}, {});
    EXPECT_EQ(p->messageHeaderView()->titleLabel()->text(), "Assistant");
    store().setUserLanguageResource("zh-Hans");
    foundation::NotificationCenter::defaultCenter().post("skin_write_finish");
    EXPECT_EQ(p->messageHeaderView()->titleLabel()->text(), "小秘书");
    EXPECT_EQ(p->deviceHeaderView()->titleLabel()->text(), "登录过的设备");
    EXPECT_EQ(p->deviceHeaderView()->subLabel()->text(), "展开");
    EXPECT_EQ(p->personalMessView()->phonenumberLabel()->text(), "未绑定手机号");
    EXPECT_EQ(p->perDevicesMesArray()[0]["time"].stringValue(), "当前设备");
    EXPECT_EQ(p->secMessageView()->msgViews()[0]->messageLabel()->text(), "No messages") << "rows wait for a refresh";

    // The observer registration must not keep the panel alive. Once the panel is released, the
    // second post has to pass without reaching it.
    std::weak_ptr<QZMainSliderView> weak = p;
    p->removeFromSuperview();
    p.reset();
    EXPECT_TRUE(weak.expired());
    foundation::NotificationCenter::defaultCenter().post("skin_write_finish");  // nobody left to answer
}

// Renders the whole panel over a coloured backdrop. It then checks the bitmap's pixel width,
// checks that more than 1000 pixels differ from the pixel at (5, 5), and checks that the visible
// text dump contains the user's name and the wrapped recommendation text.
TEST_F(SidePanelTest, PictureOfThePanel) {
    store().setUserRealName("Ann Lee");
    store().setUserPhoneNumber("13800000000");
    store().setLoginCompanyName("Acme");
    store().setLoginCompanyCode("acme01");
    setHistory({{"iPad Air", "2024-01-02 10:00:00"}, {"iPhone 8", "2023-12-30 08:00:00"}});
    auto backdrop = std::make_shared<ui::View>(ui::Screen::main().bounds());
    backdrop->setBackgroundColor(ui::Color::rgb(40, 90, 140));
    window_->addSubview(backdrop);
    auto p = panel();
    auto update = app("com.mail");
    update->appName = "Mail";
    update->publishDate = 1'600'000'000'000;
    auto rec = recommended("com.crm", 1'700'000'000'000);
    rec->appName = "CRM with a rather long name that wraps onto a second line";
    p->refreshTheDataOfViewAfterRequestWith({});
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({update}, {rec}, {});
    uit::settle();
    const auto path = picture(*window_, root(), "side-panel");
    auto bitmap = ui::readPng(path);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 750);
    EXPECT_GT(bitmap->countDifferent(0, 0, 750, 1334, bitmap->at(5, 5)), 1000);
    const auto text = ui::dumpVisible(*window_);
    EXPECT_NE(text.find("Ann Lee"), std::string::npos) << text;
    EXPECT_NE(text.find("Recommended for you: CRM"), std::string::npos) << text;
}

}  // namespace
