// The alternative application detail against the loopback company server:
// its page by screen size, substitutes and folding, the button by state and
// the bar after a status-bar change, what a detail reply stores and hands to
// the framework (read back with sqlite3), the notice of a removed
// application, the request bodies, the install-state tick by system band,
// the install flow in its alternative detail form, and replies it cannot
// read.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "tests/applist/AppDetailFixture.h"
#include "tests/support/RunCommand.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"

namespace {

using namespace std::chrono_literals;
using namespace applist_test;
using Vey = QZAppDetailVeyViewController;

constexpr const char* kCallbackPath = "/tavrix/ryn/base/rest/download/callback";
// 2023-11-15 12:00 UTC, the same day in every time zone of the world's working hours.
constexpr std::int64_t kModified = 1700049600000;

// Fixture for the alternative detail controller. SetUp answers every install report with code 10
// and every detail request with the docs record, so a test only overrides what it changes. vey_
// holds the controller opened last, and each openVey replaces it.
class AppDetailVeyTest : public AppDetailTest {
protected:
    void SetUp() override {
        AppDetailTest::SetUp();
        // The install report always succeeds here; tests that watch it count the requests on this
        // path instead of varying the answer.
        server_->on("POST", kCallbackPath, json(Value::dict({{"code", 10}})));
        // This is the default detail reply. Tests that need another one call answerDetail again
        // before openVey, as the cases below do, because the reply is asked for when the page
        // opens.
        answerDetail(reply(docsRecord()));
    }
    void TearDown() override {
        vey_.reset();
        AppDetailTest::TearDown();
    }

    // The mail record with what the alternative page shows besides.
    static Value docsRecord() {
        // Starting from the mail record keeps package name, display name and size those of mail.
        // The five fields set below are the ones the page's information section and header show:
        // version, category, publisher, compatibility and release date.
        Value r = mailRecord();
        r.set("versionName", "1.0.0");
        r.set("appCategoryName", "Office");
        r.set("publisher", "IT department");
        r.set("minVersion", "9.0");
        r.set("modifiedTime", kModified);
        return r;
    }
    void openVey(const Value& record, std::optional<std::uint64_t> state = std::nullopt) {
        // The optional state is handed to push with the record. Most cases pass 1, which the
        // button table below shows as "Install".
        vey_ = push<Vey>(record, state);
    }
    std::string buttonText() const { return uit::textOf(*vey_->operationButton()); }
    bool shows(const std::string& text) const { return uit::findByText(vey_->view(), text) != nullptr; }
    std::shared_ptr<ui::View> bar() const { return vey_->view()->viewWithTag(Vey::kBottomBarTag); }
    // Runs the sqlite3 command-line tool on documents/zid.sqlite and returns its standard output.
    // Each row ends in a newline and columns are joined by '|', which is why expectations read
    // "Mail\n". The query sits inside double quotes on the shell line, so queries quote their
    // strings with single quotes.
    static std::string sql(const std::string& query) {
        return test::runCommand("sqlite3 '" + (foundation::sandbox::documents() / "zid.sqlite").string() + "' \"" +
                                query + "\"")
            .second;
    }
    // One tick, as the timer gives it.
    std::uint64_t tick() {
        // Calls the timer's method directly, so a tick happens at once without advancing the
        // clock, then returns the state that tick left.
        vey_->refreshTimerMethond();
        return vey_->appState();
    }

    std::shared_ptr<Vey> vey_;
};

// ---- the page

TEST_F(AppDetailVeyTest, PageByScreenSize) {
    // Two tall screens put the icon 103 points down and two short ones 79, and every other frame
    // below is derived from the width, the height and this top.
    const struct {
        ui::Size screen;
        double iconTop;
    } cases[] = {{{375, 812}, 103}, {{414, 896}, 103}, {{375, 667}, 79}, {{320, 568}, 79}};
    for (const auto& c : cases) {
        // The trace shows the size as one number: 375 × 812 prints 375812.
        SCOPED_TRACE(c.screen.width * 1000 + c.screen.height);
        ui::Screen::main().setSize(c.screen);
        openVey(docsRecord(), 1);
        const double W = c.screen.width, H = c.screen.height;
        auto icon = uit::findById(vey_->view(), "appIcon");
        ASSERT_TRUE(icon);
        // The icon is a 60-point square centred across the width: at 375 wide, x = (375 − 60) / 2
        // = 157.5.
        EXPECT_EQ(icon->frame(), (ui::Rect{(W - 60) / 2, c.iconTop, 60, 60}));
        EXPECT_TRUE(shows("Mail"));
        EXPECT_TRUE(shows("12.60 M | Office"));
        // The scroll view starts 119 points below the icon's top (60 + 8 + 20 + 20 + 10 + 1). That
        // gives 222 on the tall screens and 198 on the short ones.
        EXPECT_DOUBLE_EQ(vey_->BgScrollView()->frame().y(), c.iconTop + 60 + 8 + 20 + 20 + 10 + 1);
        EXPECT_DOUBLE_EQ(vey_->intrTextView()->frame().width(), W - 30);
        // Sections stack without gaps: the information section starts where the what's-new section
        // ends.
        EXPECT_DOUBLE_EQ(vey_->publishView()->frame().y(), vey_->upDateView()->frame().maxY());
        // The information section has a fixed height of 189 = 41 + 7 + 80 + 10 + 1 + 50, whatever
        // the screen.
        EXPECT_DOUBLE_EQ(vey_->publishView()->frame().height(), 41 + 7 + 80 + 10 + 1 + 50);
        // The scrolled content is as wide as the screen and ends exactly at the bottom of the last
        // section.
        EXPECT_EQ(vey_->BgScrollView()->contentSize(), (ui::Size{W, vey_->publishView()->frame().maxY()}));
        ASSERT_TRUE(bar());
        // The bar overhangs by one point on each side and is 51 high, its top 50 above the
        // screen's bottom. At 375 × 812 that is {-1, 762, 377, 51}.
        EXPECT_EQ(bar()->frame(), (ui::Rect{-1, H - 50, W + 2, 51}));
        // The button is 200 × 40, centred in the bar and 5 points below its top: x = (375 − 200) /
        // 2 = 87.5 on a 375-wide screen.
        EXPECT_EQ(vey_->operationButton()->frame(), (ui::Rect{(W - 200) / 2, 5, 200, 40}));
        EXPECT_EQ(vey_->title(), "Application details");
        // The release date shown is kModified formatted as a day, and the compatibility line
        // prefixes minVersion with "iOS ".
        for (const char* text : {"Introduction", "What's New", "Information", "Version", "1.0.0", "Release date",
                                 "2023-11-15", "Publisher", "IT department", "Compatibility", "iOS 9.0"})
            EXPECT_TRUE(shows(text)) << text;
    }
}

TEST_F(AppDetailVeyTest, SubstitutesForWhatTheRecordLacksOrCannotGive) {
    // One letter repeated 100 × 1024 times, for the oversized-introduction case.
    const std::string big(100 * 1024, 'x');
    const struct {
        const char* name;
        Value reply;
        std::vector<std::string> shown;
    } cases[] = {
        {"version with engine, no date, no compatibility", reply([] {
             Value r = mailRecord();
             r.set("versionName", "2.3.1#qze1.4.0.12");
             return r;
         }()),
         {"2.3.1", "2017-07-11", "iOS 8.0", "12.60 M | "}},
        {"null texts", reply([] {
             Value r = docsRecord();
             r.set("publisher", Value::null());
             r.set("minVersion", Value::null());
             r.set("appSize", -5);
             return r;
         }()),
         {"iOS 8.0", "0.00 M | Office"}},
        // The record of the creator stays when the reply's cannot be read.
        {"app a list", Value::dict({{"code", 10}, {"app", Value(Value::Array{docsRecord()})}}), {"Mail", "2017-07-11"}},
        {"modifiedTime a word", reply([] {
             Value r = docsRecord();
             r.set("modifiedTime", "soon");
             return r;
         }()),
         {"Mail", "2017-07-11"}},
        {"100 KB introduction", reply([&] {
             Value r = docsRecord();
             r.set("appDesc", big);
             return r;
         }()),
         {"Mail", "2023-11-15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerDetail(c.reply);
        // Every case opens with the plain mail record, so anything shown beyond it must have come
        // from the reply.
        openVey(mailRecord(), 1);
        ASSERT_TRUE(vey_->intrTextView());
        for (const auto& text : c.shown) EXPECT_TRUE(shows(text)) << text;
        // This bound holds for every case, the 100 KB one included, because the introduction is
        // shortened before it reaches the view.
        EXPECT_LT(vey_->intrTextView()->text().size(), 1000u);
    }
}

TEST_F(AppDetailVeyTest, ButtonByStateAndTheBarAfterAStatusBarChange) {
    openVey(docsRecord(), 1);
    // With the timer off, no tick can overwrite the state set by hand between setAppState and
    // reading the button.
    vey_->setIsOffTimer(true);
    const struct {
        std::uint64_t state;
        const char* title;
        bool enabled;
    } cases[] = {{0, "Loading...", false}, {1, "Install", true},       {2, "Open", true},
                 {3, "Update", true},      {4, "Installing...", false}, {6, "Installing...", false}};
    for (const auto& c : cases) {
        vey_->setAppState(c.state);
        vey_->setTheAppStateOnButton();
        EXPECT_EQ(buttonText(), c.title) << c.state;
        EXPECT_EQ(vey_->operationButton()->isUserInteractionEnabled(), c.enabled) << c.state;
    }

    // A taller status bar lifts the bar by 20 points.
    ui::Screen::main().setStatusBarHeight(40);
    // The status-bar change is posted by hand, and the bar is laid out again on that notification.
    // The 377 width and 667 height show the 375 × 667 screen; its bar sits at 667 − 70 = 597, 20
    // points above the 617 it has under a 20-point status bar.
    foundation::NotificationCenter::defaultCenter().post(ui::Application::DidChangeStatusBarFrameNotification);
    EXPECT_EQ(bar()->frame(), (ui::Rect{-1, 667 - 70, 377, 51}));
    // Puts the shared screen's status bar back to 20 points, since the screen keeps its settings
    // across tests in the process.
    ui::Screen::main().setStatusBarHeight(20);
}

TEST_F(AppDetailVeyTest, TextsFoldToWhatFourLinesHoldAndUnfoldOnce) {
    // 320 wide: the text views are 290 wide and hold 290 × 4 ÷ 14 = 82 characters.
    ui::Screen::main().setSize({320, 568});
    // Builds a string of n copies of c; c is a multi-byte character here.
    auto times = [](int n, const std::string& c) {
        std::string out;
        for (int i = 0; i < n; ++i) out += c;
        return out;
    };
    // At 320 wide, four lines hold 82 characters. "whole" has 81, so it never folds; "longer" has
    // 82, one too many, so it folds.
    const std::string whole = times(81, "文"), longer = times(72, "字") + times(10, "档");
    Value record = docsRecord();
    record.set("appDesc", longer);
    record.set("abstract", whole);
    answerDetail(reply(record));
    openVey(record, 1);
    auto intro = vey_->intrTextView();
    ASSERT_DOUBLE_EQ(intro->frame().width(), 290);
    // Folded, the text is the first 72 characters followed by five dots, 77 characters in all; the
    // last ten characters are dropped.
    EXPECT_EQ(intro->text(), times(72, "字") + ".....");
    const auto folded = intro->attributedText();
    // Black covers indices 0 to 70 and the dots at 72 to 76. Index 71, the last kept character,
    // carries no colour of its own.
    EXPECT_EQ(folded.attributesAt(0).foregroundColor, ui::Color::black());
    EXPECT_EQ(folded.attributesAt(70).foregroundColor, ui::Color::black());
    EXPECT_FALSE(folded.attributesAt(71).foregroundColor) << "the last kept character keeps the view's colour";
    EXPECT_EQ(folded.attributesAt(76).foregroundColor, ui::Color::black());
    // Line spacing of 5 is set in the attributes of the folded text.
    EXPECT_EQ(folded.attributesAt(0).lineSpacing, 5);
    // The what's-new text, at 81 characters, fits and stays whole.
    EXPECT_EQ(vey_->upDatetextView()->text(), whole);

    // One tap unfolds and moves the sections below; a second does nothing.
    const double foldedHeight = intro->frame().height(), news = vey_->upDateView()->frame().y();
    const double page = vey_->BgScrollView()->contentSize().height;
    auto fold = uit::findById(vey_->view(), "introductionFold");
    ASSERT_TRUE(uit::tap(fold));
    EXPECT_EQ(intro->text(), longer);
    const double grown = intro->frame().height() - foldedHeight;
    EXPECT_GT(grown, 0);
    // The sections below shift by exactly the introduction's growth, and the page's content height
    // grows by the same amount.
    EXPECT_DOUBLE_EQ(vey_->upDateView()->frame().y(), news + grown);
    EXPECT_DOUBLE_EQ(vey_->publishView()->frame().y(), vey_->upDateView()->frame().maxY());
    EXPECT_DOUBLE_EQ(vey_->BgScrollView()->contentSize().height, page + grown);
    // After unfolding, the fold button covers the whole text view and stops taking touches, so the
    // second tap below leaves every frame where it was.
    EXPECT_EQ(fold->frame().size, intro->frame().size);
    EXPECT_FALSE(fold->isUserInteractionEnabled());
    (void)uit::tap(fold);
    EXPECT_DOUBLE_EQ(vey_->upDateView()->frame().y(), news + grown);

    // A text never folded shows the same again; its button stops taking touches.
    auto newsFold = uit::findById(vey_->view(), "newsFold");
    ASSERT_TRUE(uit::tap(newsFold));
    EXPECT_EQ(vey_->upDatetextView()->text(), whole);
    EXPECT_FALSE(newsFold->isUserInteractionEnabled());
}

// ---- the replies

TEST_F(AppDetailVeyTest, AnUnchangedInstalledApplicationGetsItsPolicyAndItsRowRewritten) {
    // This is the installed-applications table. A row is written into it before each case and read
    // back through sqlite3.
    const std::string installed = table(store().clientUserFileName());
    const struct {
        std::uint64_t state;
        const char* storedCode;
        const char* storedEngine;
        // The policy is handed over and the row rewritten only when the state is 2 or 3 and the
        // stored versionCode and engineVersion match those of the reply's record. State 1, an
        // older stored code or another engine leaves both untouched.
        bool handed;
    } cases[] = {{2, "1.0.0", "2.1.2.512", true},
                 {3, "1.0.0", "2.1.2.512", true},
                 {1, "1.0.0", "2.1.2.512", false},
                 {2, "0.9.0", "2.1.2.512", false},
                 {3, "1.0.0", "2.1.1", false}};
    int i = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh package, so rows and policies of earlier cases cannot interfere.
        // i is incremented here, so the messages number the cases from 1.
        const std::string pkg = "com.a.docs" + std::to_string(i++);
        Value stored = docsRecord();
        stored.set("pkgName", pkg);
        stored.set("versionCode", c.storedCode);
        stored.set("engineVersion", c.storedEngine);
        // The row is stored under another name, so a rewrite shows as the reply's "Mail".
        stored.set("appName", "Old name");
        write(installed, {model(stored)});
        Value record = docsRecord();
        record.set("pkgName", pkg);
        record.set("appPolicyConfig", policyOf(pkg));
        answerDetail(reply(record));
        openVey(record, c.state);
        EXPECT_EQ(storedPolicy(pkg), c.handed ? policyOf(pkg) : "<none>") << i;
        EXPECT_EQ(sql("select appName from " + installed + " where pkgName = '" + pkg + "'"),
                  c.handed ? "Mail\n" : "Old name\n")
            << i;
        EXPECT_TRUE(vey_->intrTextView()) << "the page is built";
    }
}

TEST_F(AppDetailVeyTest, RepliesStoreTheProfileAndBodiesCarryTheVersionName) {
    // A company name is set before the reply, which carries none, to show that it survives the
    // reply.
    store().setLoginCompanyName("ACME");
    // The profile's empty user name is stored as an empty string, not left unset, and its phone
    // number is stored as well.
    answerDetail(reply(docsRecord(), Value::dict({{"userType", 4}, {"userName", ""}, {"userPhone", "1380"}})));
    Value shown = docsRecord();
    // The shown record's version name and code differ, so the request body reveals which one
    // travels.
    shown.set("versionName", "1.0.0#qze2");
    shown.set("versionCode", "100");
    openVey(shown, 1);
    EXPECT_EQ(store().userRealName().value_or("<nil>"), "");
    EXPECT_EQ(store().loginCompanyName().value_or("<nil>"), "ACME");
    EXPECT_EQ(store().userPhoneNumber().value_or("<nil>"), "1380");
    const auto body = Value::fromJson(server_->requests(kDetailPath).back().body);
    ASSERT_TRUE(body);
    // Both version fields carry the version name "1.0.0#qze2", the code "100" is not sent, and
    // appID goes as the number 1.
    EXPECT_EQ(*body, Value::dict({{"pkgName", "com.a.mail"},
                                  {"versionName", "1.0.0#qze2"},
                                  {"versionCode", "1.0.0#qze2"},
                                  {"appID", 1}}));
}

TEST_F(AppDetailVeyTest, Code80ShowsTheNoticeAndNoTickFollowsAFailureTheHud) {
    // A code-80 reply replaces the page with the removed-application notice: neither scroll view
    // nor refresh timer is created.
    answerDetail(Value::dict({{"code", 80}}));
    openVey(docsRecord(), 1);
    EXPECT_TRUE(vey_->isRemovedNoticeShown());
    EXPECT_TRUE(shows("This application no longer exists"));
    EXPECT_FALSE(vey_->BgScrollView());
    EXPECT_FALSE(vey_->refreshTimer());
    // Installing the application and letting 11 seconds pass still leaves state 1, because no
    // timer ticks.
    installApp("com.a.mail", "1.0.0#qze2.1.2.512");
    uit::advance(11);
    EXPECT_EQ(vey_->appState(), 1u) << "no tick";

    // An HTTP 500 takes the network-failure path even though its body is JSON. Neither the page
    // nor the busy overlay is left.
    server_->on("POST", kDetailPath, [](const test::RecordedRequest&) {
        test::ScriptedReply r;
        r.status = 500;
        r.body = "{}";
        return r;
    });
    openVey(docsRecord(), 1);
    EXPECT_TRUE(hudShows("The network is not available"));
    EXPECT_FALSE(vey_->BgScrollView());
    EXPECT_FALSE(overlayOn(*vey_));
}

// ---- the install-state tick

TEST_F(AppDetailVeyTest, TickByBandKindAndDetection) {
    const struct {
        const char* system;
        const char* sort;
        const char* installed;  // nothing: not on the device
        // This flag puts the package into the request singleton's installed array for the case.
        bool recordedWithoutPlugIn;
        std::uint64_t state;
    } cases[] = {
        {"12.0", "1", "1.0.0#qze2.1.2.512", false, 2},
        {"12.0", "1", "0.9.0#qze2.1.2.512", false, 3},
        {"12.0", "1", "1.0.0#qze2.1.3.1", false, 1},
        {"12.0", "1", nullptr, false, 1},
        {"12.0", "1", nullptr, true, 3},
        {"12.0", "0", "1.0.0", false, 1},
        {"11.4", "1", "1.0.0#qze2.1.2.512", false, 2},
        {"11.4", "0", nullptr, false, 1},
        // A native build without a recorded row: installed, and the absent version counts as older.
        {"11.4", "0", "1.0.0", false, 3},
        {"10.3", "1", nullptr, false, 1},
        {"10.3", "1", "1.0.0", false, 1},
        {"10.3", "1", "1.0.0#qze2.1.2.512", false, 2},
        {"10.3", "1", "0.9.0#qze2.1.2.512", false, 3},
        // A native plain build is installed whatever its version; a sandbox one is not.
        {"10.3", "0", "0.9.0", false, 2},
        {"10.3", "0", "1.0.0#qze2.1.2.512", false, 1},
        {"10.3", "0", "0.9.0#qze2.1.2.512", false, 3},
    };
    // One controller serves every case; only the device, the installation and the model's sort
    // change between ticks.
    openVey(docsRecord(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " sort " + c.sort + " " + (c.installed ? c.installed : "none"));
        ui::Device::current().setSystemVersion(c.system);
        (void)sys::Workspace::defaultWorkspace().uninstallApplication("com.a.mail");
        if (c.installed) installApp("com.a.mail", c.installed);
        else (void)QZDatabaseOperation::sharedInstance().refreshPlugins();
        // The array is set or cleared on every case, so a listed package cannot carry over into
        // the next one.
        QZGetAppChangesRequest::sharedInstance()->setIOS11InstalledArray(
            c.recordedWithoutPlugIn
                ? std::make_shared<const Value::Array>(Value::Array{Value::dict({{"pkgName", "com.a.mail"}})})
                : nullptr);
        // The sort is changed on the model the open controller already holds.
        vey_->appInfoModel()->appSort = c.sort;
        EXPECT_EQ(tick(), c.state);
    }
}

TEST_F(AppDetailVeyTest, AWatchedInstallWritesItsRowOnceWithOneReport) {
    // The 11.4 band is used here.
    ui::Device::current().setSystemVersion("11.4");
    const std::string installed = table(store().clientUserFileName());
    openVey(docsRecord(), 1);
    // Begins an unfinished install of a wrapped build that has an extension, so the package is on
    // its way but not yet done.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().beginInstallingApplication(
        Value::dict({{"CFBundleIdentifier", "com.a.mail"}, {"CFBundleShortVersionString", "1.0.0#qze2.1.2.512"}}),
        {Value::dict({{"CFBundleIdentifier", "com.a.mail.qzex"}})}));
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime("com.a.mail");
    // With the press recorded and the install underway, the tick gives 4 (installing) and marks
    // the install, which disables the button.
    EXPECT_EQ(tick(), 4u);
    EXPECT_EQ(vey_->markInstall(), 1);
    EXPECT_FALSE(vey_->operationButton()->isUserInteractionEnabled());
    // No row is written while the install is still running.
    EXPECT_TRUE(rowsOf(installed).empty());

    // Reports are counted before finishing, so exactly one new report is expected.
    const auto reports = server_->requests(kReportPath).size();
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().finishInstallingApplication("com.a.mail"));
    (void)QZDatabaseOperation::sharedInstance().refreshPlugins();
    // The first tick after finishing gives 2 and clears the mark. The report goes out
    // asynchronously and is waited for below.
    EXPECT_EQ(tick(), 2u);
    EXPECT_EQ(vey_->markInstall(), 0);
    ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() > reports; }));
    EXPECT_EQ(sql("select pkgName, appName from " + installed), "com.a.mail|Mail\n");
    // Further ticks keep state 2 but neither report again nor add a row.
    EXPECT_EQ(tick(), 2u);
    EXPECT_EQ(tick(), 2u);
    // Draining the main loop makes any report queued by those ticks go out before the count is
    // taken.
    dispatch::mainloop::drain();
    EXPECT_EQ(server_->requests(kReportPath).size(), reports + 1) << "one report";
    EXPECT_EQ(rowsOf(installed).size(), 1u);
}

TEST_F(AppDetailVeyTest, WhileOffTimerATickChangesNothingNotEvenTheButton) {
    openVey(docsRecord(), 1);
    // 0.6 s is enough for the first timer tick to set the button's title.
    uit::advance(0.6);
    ASSERT_EQ(buttonText(), "Install");
    vey_->setIsOffTimer(true);
    // A title set by hand shows whether any tick rewrites the button.
    vey_->operationButton()->setTitle("pressed", ui::ControlStateNormal);
    installApp("com.a.mail", "1.0.0#qze2.1.2.512");
    // Eleven seconds of timer while off: neither the state nor the title moves, although the build
    // is now installed.
    uit::advance(11);
    EXPECT_EQ(vey_->appState(), 1u);
    EXPECT_EQ(buttonText(), "pressed");
    vey_->setIsOffTimer(false);
    // Within 5 s of switching back on, a tick sees the installed build and gives state 2 with
    // "Open".
    uit::advance(5);
    EXPECT_EQ(vey_->appState(), 2u);
    EXPECT_EQ(buttonText(), "Open");
}

// ---- the install flow from the detail

TEST_F(AppDetailVeyTest, AnInstallWaitsForTheNetworkThenReportsFetchesAndOpensTheLink) {
    // The link's url parameter carries its own query, which is escaped when the link is opened.
    const std::string link = "itms-services://?action=download-manifest&url=https://f.example/m.plist?a=1";
    Value record = docsRecord();
    // versionCode differs from the version name, so each request's body shows which of the two it
    // sends.
    record.set("versionCode", "100");
    record.set("appFid", link);
    answerDetail(reply(record));
    openVey(record, 1);
    uit::advance(0.6);
    ASSERT_EQ(buttonText(), "Install");

    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    // An offline press shows the HUD and sets the install mark first, and no report is sent.
    ASSERT_TRUE(uit::tap(vey_->operationButton()));
    ASSERT_TRUE(runUntil([&] { return hudShows("The network is not available"); }));
    EXPECT_EQ(vey_->markInstall(), 1) << "marked on 12 and later before anything else";
    EXPECT_TRUE(server_->requests(kCallbackPath).empty());

    // The network comes back while the screen shows: the install starts without a second tap, once.
    const auto urls = ui::Application::shared().openedURLs().size();
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWiFi);
    // Returning Wi-Fi alone starts the install. The wait is for exactly one report.
    ASSERT_TRUE(runUntil([&] { return server_->requests(kCallbackPath).size() == 1; }));
    // While the install runs, the state is 0, the button reads "Loading..." and is disabled, and
    // the timer is off, so no tick undoes any of it.
    EXPECT_EQ(vey_->appState(), 0u);
    EXPECT_EQ(buttonText(), "Loading...");
    EXPECT_FALSE(vey_->operationButton()->isUserInteractionEnabled());
    EXPECT_TRUE(vey_->isOffTimer());
    const auto callback = Value::fromJson(server_->requests(kCallbackPath).front().body);
    ASSERT_TRUE(callback);
    // The report sends the record's version code "100", unlike the policy request below.
    EXPECT_EQ((*callback)["versionCode"], Value("100"));
    // Up to 20 s are allowed for the policy reply to arrive and the link to open.
    ASSERT_TRUE(runUntil([&] { return ui::Application::shared().openedURLs().size() > urls; }, 20s));
    // The policy request, like the detail request, carries the version name as "versionCode".
    const auto policy = Value::fromJson(server_->requests(kDetailPath).back().body);
    ASSERT_TRUE(policy);
    EXPECT_EQ((*policy)["versionCode"], Value("1.0.0"));
    // Only the part after "url=" is escaped: '?' becomes %3F and '=' becomes %3D.
    EXPECT_EQ(ui::Application::shared().openedURLs().back(),
              "itms-services://?action=download-manifest&url=https://f.example/m.plist%3Fa%3D1");
    // A later change of reachability does not start a second install for the same tap.
    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::ReachableViaWWAN);
    uit::advance(1);
    EXPECT_EQ(server_->requests(kCallbackPath).size(), 1u) << "one install a tap";
    EXPECT_TRUE(vey_->isOffTimer());
    // The ticks stay off for about five seconds after the install and then resume: off after 1 s,
    // back on after 6 s in all.
    uit::advance(5);
    EXPECT_FALSE(vey_->isOffTimer());
}

TEST_F(AppDetailVeyTest, APolicyWithoutTextOrAnInstalledApplicationStartsNothingThatStays) {
    // A policy reply with code 10 but no policy: the failure HUD, the ticks on at once.
    Value bare = docsRecord();
    // The reply for the press carries a null policy with code 10.
    bare.set("appPolicyConfig", Value::null());
    answerDetail(reply(bare));
    // The page opens with the plain docs record, while the policy request gets the bare one.
    openVey(docsRecord(), 1);
    ASSERT_TRUE(uit::tap(vey_->operationButton()));
    ASSERT_TRUE(runUntil([&] { return hudShows("Could not get the application's policy"); }))
        << server_->requests(kCallbackPath).size() << " " << server_->requests(kDetailPath).size();
    // On this failure the ticks resume at once, and 5 s later the button still reads Install.
    EXPECT_FALSE(vey_->isOffTimer());
    uit::advance(5);
    EXPECT_EQ(buttonText(), "Install");

    // On the device already: the detail's own refusal, nothing sent.
    ui::Device::current().setSystemVersion("10.3");
    installApp("com.a.mail", "1.0.0");
    answerDetail(reply(docsRecord()));
    openVey(docsRecord(), 1);
    // The timer is turned off so the press is made with the state the page opened with, 1.
    vey_->setIsOffTimer(true);
    const auto sent = server_->requests(kCallbackPath).size();
    uit::tap(vey_->operationButton());
    uit::settle();
    // The refusal is a dialog presented on the window's root controller.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Cannot install");
    // A second after the tap, still no report has been sent.
    uit::advance(1);
    EXPECT_EQ(server_->requests(kCallbackPath).size(), sent);
}

// ---- the picture

// Folded Chinese texts on a notched phone, then unfolded, for a person to look at.
TEST_F(AppDetailVeyTest, Pictures) {
    // Switches the shared screen to the notched-phone form before the page opens.
    ui::Screen::main().useNotchedPhone();
    Value record = docsRecord();
    record.set("appName", "文档");
    record.set("appCategoryName", "办公");
    record.set("appDesc",
               "多人同时编辑的在线文档：文字、表格和幻灯片在同一处完成，改动实时同步到每位协作者的屏幕上。"
               "每一次修改都留有历史版本，可随时查看是谁在何时改了哪一段，并一键恢复到任意旧版本。"
               "文档只在公司的安全容器里打开，复制、截屏和外发都受公司策略管控。");
    record.set("abstract", "新增表格筛选与条件格式；评论可以@同事并在消息中提醒。");
    answerDetail(reply(record));
    openVey(record, 1);
    uit::advance(0.6);
    // Each pass renders the window at scale 2 into the fixture's root, then taps the
    // introduction's fold. The first picture is therefore folded and the second unfolded.
    for (const char* name : {"app-detail-vey", "app-detail-vey-unfolded"}) {
        const auto path = root() / (std::string(name) + ".png");
        ASSERT_TRUE(ui::renderToPng(*window_, path, 2));
        // When the environment variable names a directory, each picture is also copied there,
        // replacing a file of the same name.
        if (const char* dir = std::getenv("LUMENHALL_TEST_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(dir) / (std::string(name) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(uit::tap(uit::findById(vey_->view(), "introductionFold")));
    }
}

}  // namespace
