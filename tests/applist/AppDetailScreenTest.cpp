// The application detail against the loopback company server: its header,
// folding rows and notices, what a detail reply stores and hands to the
// framework, the removed page, failures, a record that gives no request (on
// the older and alternative details too), deleting an H5 application, and
// replies it cannot read.

#include <algorithm>

#include "common/DataManager/QZH5Applications.h"
#include "controllers/applist/controllers/QZAppDetailHeaderCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/URLImageView.h"
#include "controllers/applist/controllers/QZNewAppDetailViewController.h"
#include "tests/applist/AppDetailFixture.h"
#include "tests/support/LogCapture.h"
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"
#include "view/alert/QZAlertView.h"

namespace {

using namespace applist_test;

// Every test here scripts the server's detail reply with answerDetail before calling open, so the
// reply is already in place when the detail sends its request; results are then read back through
// the detail's table, button, navigation item and the shared store.
class AppDetailScreenTest : public AppDetailTest {
protected:
    // The header is the cell at section 0, row 0. The cast yields null if that index holds another
    // kind of cell or no cell, so the first use in a test asserts on it.
    std::shared_ptr<QZAppDetailHeaderCell> header() {
        return std::dynamic_pointer_cast<QZAppDetailHeaderCell>(detail_->tableView()->cellForRowAtIndexPath({0, 0}));
    }
};

// Worked numbers: 3670016 bytes is 3.5 × 1048576 and shows as "3.50MB". 1048575 is one byte short
// of a megabyte; 1048575 / 1024 ≈ 1023.999 rounds to "1024.00KB". The "#qze…" part of a version is
// dropped. An empty version with zero size still gives the "V" prefix and "0.00KB".
TEST(AppDetailHeaderText, VersionBeforeTheEngineAndSizeInKilobytesOrMegabytes) {
    const struct {
        const char* version;
        std::int64_t size;
        const char* text;
    } cases[] = {{"2.1#qze3.0", 3670016, "V2.1     3.50MB"},
                 {"2.1", 1048575, "V2.1     1024.00KB"},
                 {"2.1", 1048576, "V2.1     1.00MB"},
                 {"", 0, "V     0.00KB"}};
    // The expected text is streamed as the failure note, so a failing row names its own case.
    for (const auto& c : cases) EXPECT_EQ(QZAppDetailHeaderCell::appInfoText(c.version, c.size), c.text) << c.text;
}

// foldedText gives nothing when the parts fit in three lines. With four or more, the expected
// output keeps the first two lines, cuts the 20-character third line to its first 11 characters
// and appends "...更多". Parts without newlines are joined into one run.
TEST(AppDetailFolding, ThreeLinesWholeFourLinesFoldedWithTheThirdCut) {
    EXPECT_FALSE(QZAppDetailInfoCell::foldedText({"one\n", "two\n", "three"}));
    EXPECT_EQ(QZAppDetailInfoCell::foldedText({"one\n", "two\n", "0123456789ABCDEFGHIJ\n", "four"}),
              "one\ntwo\n0123456789A...更多");
    // A third line of at most 10 characters stays whole.
    EXPECT_EQ(QZAppDetailInfoCell::foldedText({"a", "b", "短的第三行", "d", "e"}), "ab短的第三行...更多");
    // With the flag set, "ab...更多" gets rgb(78, 161, 255) from index 2 (the first dot) through
    // index 6 (the last character), while index 1 stays uncoloured. Line spacing 4 applies from
    // index 0, and an empty string yields no attributed text.
    auto styled = QZAppDetailInfoCell::setLineSpace(4, "ab...更多", true);
    ASSERT_TRUE(styled);
    EXPECT_FALSE(styled->attributesAt(1).foregroundColor);
    EXPECT_EQ(styled->attributesAt(2).foregroundColor, ui::Color::rgb(78, 161, 255));
    EXPECT_EQ(styled->attributesAt(6).foregroundColor, ui::Color::rgb(78, 161, 255));
    EXPECT_EQ(styled->attributesAt(0).lineSpacing, 4);
    EXPECT_FALSE(QZAppDetailInfoCell::setLineSpace(4, "", false));
}

// The loop runs once per idiom because the sizes differ: on a pad the tag view is 115 wide with
// 55-wide tags, on a phone it is 105 with 50-wide tags.
TEST_F(AppDetailScreenTest, HeaderTagsGreenThenBlueAndTheRowKeepsItsHeightWithout) {
    for (const auto idiom : {ui::UserInterfaceIdiom::Phone, ui::UserInterfaceIdiom::Pad}) {
        ui::Device::current().setUserInterfaceIdiom(idiom);
        Value tagged = mailRecord();
        // With appGuard and appProperty both set, the header shows two tags: the first reads
        // "Safe" in green and the second is blue.
        tagged.set("appGuard", 1);
        tagged.set("appProperty", "1");
        answerDetail(reply(tagged));
        open(tagged);
        auto cell = header();
        ASSERT_TRUE(cell);
        EXPECT_EQ(uit::textOf(*cell->infoLB()), "V1.0.0     12.60MB");
        const auto tags = uit::findAll<ui::Label>(cell->tagView());
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(uit::textOf(*tags[0]), "Safe");
        EXPECT_EQ(tags[0]->textColor(), ui::Color::rgb(126, 211, 33));
        EXPECT_EQ(tags[1]->textColor(), ui::Color::rgb(77, 123, 254));
        const bool pad = idiom == ui::UserInterfaceIdiom::Pad;
        EXPECT_DOUBLE_EQ(cell->tagView()->frame().width(), pad ? 115 : 105);
        EXPECT_DOUBLE_EQ(tags[0]->frame().width(), pad ? 55 : 50);
        // The tagged height is kept so the untagged record can be compared against it; the tag row
        // keeps its space even when it has no labels.
        const double taggedHeight = cell->frame().height();

        answerDetail(reply(mailRecord()));
        open(mailRecord());
        cell = header();
        EXPECT_TRUE(uit::findAll<ui::Label>(cell->tagView()).empty());
        EXPECT_DOUBLE_EQ(cell->frame().height(), taggedHeight);
        // m is the margin, 15 on a pad and 10 on a phone, and the tag row is 24 or 20 tall. For
        // example, on a phone with a 20-high name and a 17-high info label: 10 + 20 + 5 + 17 + 5 +
        // 20 + 10 = 87.
        const double m = pad ? 15 : 10;
        EXPECT_DOUBLE_EQ(cell->frame().height(), m + cell->nameLB()->frame().height() + m / 2 +
                                                     cell->infoLB()->frame().height() + m / 2 + (pad ? 24 : 20) + m)
            << "m, name, m/2, info, m/2, tags, m";
    }
}

// The description has four lines, so the introduction folds, with the 25-character third line cut
// to "line three is lo".
TEST_F(AppDetailScreenTest, TextRowsFoldAtThreeLinesAndATapUnfoldsForGood) {
    Value record = mailRecord();
    record.set("appDesc", "line one\nline two\nline three is long enough\nline four");
    answerDetail(reply(record));
    open(record);
    auto intro = infoRow(1);
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->title(), "Introduction");
    EXPECT_EQ(uit::textOf(*intro->contentLabel()), "line one\nline two\nline three is lo...更多");
    const double folded = intro->frame().height();

    // The header and the delivery information never expand; the introduction does, for good.
    for (long section : {0L, 4L, 1L, 1L}) detail_->tableView()->userSelectRowAtIndexPath({section, 0});
    EXPECT_EQ(detail_->expandStatus(), 1 << 1);
    intro = infoRow(1);
    EXPECT_EQ(uit::textOf(*intro->contentLabel()), "line one\nline two\nline three is long enough\nline four");
    EXPECT_GT(intro->frame().height(), folded);
    // Section 2 is read after the unfold to show that its row is unaffected by section 1
    // expanding.
    EXPECT_EQ(uit::textOf(*infoRow(2)->contentLabel()), "New: attachments.");
}

// Each case varies appSort, platform, the policy JSON and userType. The notices row sits in
// section 3, or in section 2 for an H5 record.
TEST_F(AppDetailScreenTest, NoticesByKindOfApplicationAndUser) {
    // Three policies: three restrictions, five restrictions, and one with only the window and vpn
    // entries.
    const std::string three = R"({"content":{"permission":{"watermark":{"ctl":2},"window":{"shots":2},"clipboard":{"ctl":2}}}})";
    const std::string five =
        R"({"content":{"permission":{"watermark":{"ctl":2},"window":{"shots":2},"clipboard":{"ctl":2},"file":{"ctl":2},"vpn":{"ctl":2}}}})";
    const std::string withVpn = R"({"content":{"permission":{"window":{"shots":2},"vpn":{"ctl":2}}}})";
    const struct {
        const char* appSort;
        const char* platform;
        int userType;
        std::string policy;
        std::vector<std::string> shown;
    } cases[] = {
        // Wrapped: one notice per restriction; five show four, the fourth with "更多".
        {"1", "1", 4, three, {"Screens show a watermark", "Screenshots are blocked", "Copying to other applications is blocked"}},
        {"1", "1", 4, five,
         {"Screens show a watermark", "Screenshots are blocked", "Copying to other applications is blocked",
          "Files are encrypted", "更多"}},
        // A common user: the VPN notice alone, or none.
        {"1", "1", 3, withVpn, {"Network access goes through the VPN"}},
        {"1", "1", 3, three, {}},
        // Native and H5 applications: none.
        {"0", "1", 4, five, {}},
        {"0", "3", 4, five, {}},
    };
    // answerDetail precedes open, so each opened detail receives this case's record and user
    // profile.
    for (const auto& c : cases) {
        Value record = mailRecord();
        record.set("appSort", c.appSort);
        record.set("platform", c.platform);
        record.set("appPolicyConfig", c.policy);
        Value info = userInfo();
        info.set("userType", c.userType);
        answerDetail(reply(record, info));
        open(record);
        // Platform "3" has one section fewer (see the H5 test below), which moves the notices from
        // section 3 to section 2.
        const long section = std::string(c.platform) == "3" ? 2 : 3;
        auto row = infoRow(section);
        ASSERT_TRUE(row) << c.policy;
        EXPECT_EQ(row->title(), "Notices");
        EXPECT_EQ(shownTexts(*row), c.shown) << c.policy;
    }
    // Expanded, all five show.
    detail_.reset();
    Value record = mailRecord();
    record.set("appPolicyConfig", five);
    answerDetail(reply(record));
    open(record);
    // Tapping section 3 expands the notices: all five restrictions show and the "更多" entry
    // disappears.
    detail_->tableView()->userSelectRowAtIndexPath({3, 0});
    const auto all = shownTexts(*infoRow(3));
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "更多"), 0);
}

// An H5 record (platform "3", appSort "0") has four sections, with notices at 2 and information at
// 3. The native record opened afterwards has five sections, with information at 4.
TEST_F(AppDetailScreenTest, AnH5ApplicationHasFourSectionsAndNoKindRow) {
    Value h5 = mailRecord();
    h5.set("platform", "3");
    h5.set("appSort", "0");
    answerDetail(reply(h5));
    open(h5);
    auto table = detail_->tableView();
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(infoRow(2)->title(), "Notices");
    EXPECT_EQ(infoRow(3)->title(), "Information");
    const auto h5Rows = contentTexts(*infoRow(3)).size();
    // The notices row (2) expands, the last section never.
    table->userSelectRowAtIndexPath({3, 0});
    table->userSelectRowAtIndexPath({2, 0});
    // Only bit 2 is set: the earlier tap on the last section, 3, left expandStatus untouched.
    EXPECT_EQ(detail_->expandStatus(), 1 << 2);

    answerDetail(reply(mailRecord()));
    open(mailRecord());
    EXPECT_EQ(detail_->tableView()->numberOfSections(), 5);
    // The native record's information row has two more content texts than the H5 one.
    EXPECT_EQ(contentTexts(*infoRow(4)).size(), h5Rows + 2) << "one title and one value more: the kind";
}

// A code-10 reply stores the profile (null or empty members as ""), and hands
// the policy to the framework again only for an installed application whose
// stored row has the same version code and engine version.
TEST_F(AppDetailScreenTest, ReplyStoresTheProfileAndHandsThePolicyOnlyForAnUnchangedInstalledRow) {
    const std::string installedTable = table(store().clientUserFileName());
    // The server's version is 1.0.0 with the engine 2.1.2.512; the device shows
    // it installed (2), older (3) or not at all (1).
    const struct {
        // A null onDevice leaves the package uninstalled. A policy is handed over only when the
        // package is on the device (same or older version) and the stored row's code and engine
        // both equal the server's 1.0.0 and 2.1.2.512.
        const char* onDevice;
        const char* storedCode;
        const char* storedEngine;
        bool handed;
    } cases[] = {{"1.0.0#qze2.1.2.512", "1.0.0", "2.1.2.512", true},
                 {"0.9.0#qze2.1.2.512", "1.0.0", "2.1.2.512", true},
                 {nullptr, "1.0.0", "2.1.2.512", false},
                 {"1.0.0#qze2.1.2.512", "0.9.0", "2.1.2.512", false},
                 {"1.0.0#qze2.1.2.512", "1.0.0", "2.1.1", false}};
    int i = 0;
    for (const auto& c : cases) {
        // Each case uses its own package, com.a.mail0 to com.a.mail4, so a stored row or handed
        // policy from one case cannot satisfy the next.
        const std::string pkg = "com.a.mail" + std::to_string(i++);
        if (c.onDevice) installApp(pkg, c.onDevice);
        Value stored = mailRecord();
        stored.set("pkgName", pkg);
        stored.set("versionCode", c.storedCode);
        stored.set("engineVersion", c.storedEngine);
        stored.set("appName", "Old name");
        // The stored row starts as "Old name". When the policy is handed, the row is rewritten
        // with the reply's "Mail"; otherwise it keeps the old name, which shows whether the row
        // was written.
        write(installedTable, {model(stored)});
        Value record = mailRecord();
        record.set("pkgName", pkg);
        record.set("appPolicyConfig", policyOf(pkg));
        // userName and userEmpNo are null and tenancyName is empty. The checks below use
        // value_or("<nil>"), so a stored "" can be told apart from a missing value.
        answerDetail(reply(record, Value::dict({{"userType", 3},
                                                 {"userName", Value::null()},
                                                 {"tenancyName", ""},
                                                 {"userPhone", "13800138000"},
                                                 {"userEmpNo", Value::null()}})));
        open(record);
        EXPECT_EQ(storedPolicy(pkg), c.handed ? policyOf(pkg) : "<none>") << i;
        const auto rows = rowsOf(installedTable);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->appName, c.handed ? "Mail" : "Old name") << i;
    }
    // userType 3 marks a common user, on the detail and in the store alike.
    EXPECT_TRUE(detail_->isCommonUser());
    EXPECT_TRUE(store().isCommonUser());
    EXPECT_EQ(store().userRealName().value_or("<nil>"), "");
    EXPECT_EQ(store().loginCompanyName().value_or("<nil>"), "");
    EXPECT_EQ(store().userPhoneNumber().value_or("<nil>"), "13800138000");
    EXPECT_EQ(store().userCompanyNumber().value_or("<nil>"), "");
    // The reply's record is shown.
    EXPECT_EQ(detail_->title(), "Mail");
}

// A reply that leaves the profile out, whole or in part, keeps what is stored:
// the company of a server that names only the company comes back, the rest stays.
TEST_F(AppDetailScreenTest, AReplyWithoutTheProfileLosesNothing) {
    // The three replies have no userInfo key, an empty userInfo, and a userInfo naming only the
    // company (with userType given as the string "4").
    const struct {
        const char* name;
        Value body;
        const char* company;
    } cases[] = {
        {"no userInfo", Value::dict({{"code", 10}, {"app", mailRecord()}}), "Stored Co"},
        {"an empty userInfo", reply(mailRecord(), Value::dict()), "Stored Co"},
        {"the company only", reply(mailRecord(), Value::dict({{"userType", "4"}, {"tenancyName", "ACME"}})), "ACME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is refilled before each case, so every case starts from the same stored
        // profile.
        store().setUserRealName("Stored Name");
        store().setLoginCompanyName("Stored Co");
        store().setUserPhoneNumber("13800138000");
        store().setUserCompanyNumber("E1");
        answerDetail(c.body);
        open(mailRecord());
        EXPECT_EQ(detail_->title(), "Mail");
        EXPECT_EQ(store().userRealName().value_or("<nil>"), "Stored Name");
        // Only the company follows the reply, and only when the reply names one; the name, phone
        // and employee number keep their stored values.
        EXPECT_EQ(store().loginCompanyName().value_or("<nil>"), c.company);
        EXPECT_EQ(store().userPhoneNumber().value_or("<nil>"), "13800138000");
        EXPECT_EQ(store().userCompanyNumber().value_or("<nil>"), "E1");
    }
}

// Code 80 takes the table and button out of the view and shows the removed page. A later open
// answered with code 11 shows the record normally.
TEST_F(AppDetailScreenTest, Code80ShowsTheRemovedPageAndNoMoreTicksCode11ChangesNothing) {
    answerDetail(Value::dict({{"code", 80}}));
    open(mailRecord());
    EXPECT_TRUE(detail_->isRemovedPageShown());
    EXPECT_FALSE(detail_->tableView()->superview());
    EXPECT_FALSE(detail_->operationButton()->superview());
    EXPECT_TRUE(uit::findByText(detail_->view(), "This application no longer exists"));
    EXPECT_TRUE(uit::findById(detail_->view(), "removedImage"));
    // After 12 s of advanced time the refresh timer still holds no timer, so no ticks were
    // scheduled for the removed page.
    uit::advance(12);
    EXPECT_FALSE(detail_->refreshTimer()->timer());

    answerDetail(Value::dict({{"code", 11}}));
    open(mailRecord(), 2);
    EXPECT_FALSE(detail_->isRemovedPageShown());
    EXPECT_EQ(detail_->title(), "Mail");
    EXPECT_EQ(detail_->appInfoModel()->appName, "Mail");
}

// A body that is not JSON ends in the 3840 HUD. The second half builds a window and a detail by
// hand with the network marked unreachable, and expects the -1009 HUD with no overlay left behind.
TEST_F(AppDetailScreenTest, FailuresShowTheirHud) {
    server_->on("POST", kDetailPath, [](const test::RecordedRequest&) {
        test::ScriptedReply r;
        r.body = "<html>not json</html>";
        return r;
    });
    open(mailRecord());
    EXPECT_TRUE(hudShows("没有找到资源(3840)"));
    // Dropping the window and advancing 3 s clears the first HUD before the second case starts.
    window_.reset();
    uit::advance(3);

    net::Reachability::shared().setNetworkStatus(net::ReachabilityStatus::NotReachable);
    auto root = std::make_shared<ui::ViewController>();
    navigation_ = std::make_shared<ui::NavigationController>(root);
    window_ = uit::showInWindow(navigation_);
    detail_ = std::make_shared<QZAppDetailController2010>();
    detail_->setAppInfoModel(model(mailRecord()));
    navigation_->pushViewController(detail_, false);
    ASSERT_TRUE(runUntil([&] { return hudShows("The network is not available(-1009)"); }));
    EXPECT_FALSE(overlayShows());
    // The record handed in at creation survives the failed request.
    EXPECT_EQ(detail_->appInfoModel()->pkgName, "com.a.mail");
}

// A record without its package, version name or id asks the server nothing,
// on every detail screen: no overlay stays, no HUD shows, only the log tells.
TEST_F(AppDetailScreenTest, ARecordWithoutPackageVersionOrIdAsksNothingAndOnlyLogs) {
    // The log is captured under the test root, so each push of an incomplete record can be counted
    // by its "nothing is sent" line.
    test::LogCapture log(root() / "log");
    const auto without = [](const char* key, Value value = Value()) {
        Value r = mailRecord();
        r.set(key, std::move(value));
        return r;
    };
    const struct {
        const char* name;
        Value record;
    } records[] = {
        {"no package", without("pkgName")},
        {"an empty package", without("pkgName", Value(""))},
        {"no version name", without("versionName")},
        {"no id", without("appId")},
    };
    // Each detail screen, made with its record.
    const auto made = [](auto screen, const Record& record) {
        // The record is set before the screen is upcast, so all three screen types fit the same
        // std::function.
        screen->setAppInfoModel(record);
        return std::static_pointer_cast<ui::ViewController>(screen);
    };
    const struct {
        const char* name;
        std::function<std::shared_ptr<ui::ViewController>(const Record&)> make;
    } screens[] = {
        {"live", [&](const Record& r) { return made(std::make_shared<QZAppDetailController2010>(), r); }},
        {"older", [&](const Record& r) { return made(std::make_shared<QZNewAppDetailViewController>(), r); }},
        {"alternative", [&](const Record& r) { return made(std::make_shared<QZAppDetailVeyViewController>(), r); }},
    };
    // Only the key window's direct subviews are searched for a ProgressHUD.
    const auto anyHud = [] {
        auto window = ui::Window::keyWindow();
        return window && std::any_of(window->subviews().begin(), window->subviews().end(), [](const auto& child) {
                   return std::dynamic_pointer_cast<ProgressHUD>(child) != nullptr;
               });
    };
    answerDetail(reply(mailRecord()));
    const auto asked = server_->requests(kDetailPath).size();
    // pushed ends at 3 screens × 4 records = 12, the number of log lines expected.
    int pushed = 0;
    for (const auto& screen : screens) {
        for (const auto& c : records) {
            SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
            auto root = std::make_shared<ui::ViewController>();
            navigation_ = std::make_shared<ui::NavigationController>(root);
            window_ = uit::showInWindow(navigation_);
            auto shown = screen.make(model(c.record));
            navigation_->pushViewController(shown, false);
            ++pushed;
            uit::advance(1);
            EXPECT_FALSE(overlayOn(*shown));
            EXPECT_FALSE(anyHud());
            // Only the live detail is checked here; it keeps the name from the record it was
            // created with.
            if (auto detail = std::dynamic_pointer_cast<QZAppDetailController2010>(shown)) {
                EXPECT_EQ(detail->appInfoModel()->appName, "Mail") << "the creator's record stays";
            }
        }
    }
    // A whole record is asked about; none of the others was.
    open(mailRecord());
    // Exactly one more request, the whole record's, shows that none of the twelve incomplete
    // records reached the server.
    EXPECT_EQ(server_->requests(kDetailPath).size(), asked + 1);
    const auto text = log.text();
    int logged = 0;
    // Each search restarts one character past the last match, so every occurrence of the phrase is
    // counted once.
    for (auto at = text.find("nothing is sent"); at != std::string::npos; at = text.find("nothing is sent", at + 1))
        ++logged;
    EXPECT_EQ(logged, pushed);
}

// The four unreadable replies are: app as an array, userInfo as a string, a policy of broken JSON
// with a 100 KB introduction, and a code given as a string. Each must still leave a model and let
// rows 1 and 3 be built.
TEST_F(AppDetailScreenTest, RepliesItCannotReadCrashNothing) {
    const std::string big(100 * 1024, 'x');
    const Value cases[] = {
        Value::dict({{"code", 10}, {"app", Value(Value::Array{mailRecord()})}, {"userInfo", userInfo()}}),
        Value::dict({{"code", 10}, {"app", mailRecord()}, {"userInfo", "userType=3"}}),
        reply([&] {
            Value r = mailRecord();
            r.set("appPolicyConfig", "{not json\\");
            r.set("appDesc", big);
            return r;
        }()),
        Value::dict({{"code", "ten"}}),
    };
    for (const auto& body : cases) {
        answerDetail(body);
        open(mailRecord(), 2);
        EXPECT_TRUE(detail_->appInfoModel());
        const std::string intro = uit::textOf(*infoRow(1)->contentLabel());
        (void)infoRow(3);
        // The long introduction shows folded.
        if (&body == &cases[2]) {
            EXPECT_EQ(intro.substr(0, 3), "xxx");
            EXPECT_LT(intro.size(), 1000u);
        }
    }
}

// The loop runs twice. Answer 0 taps cancel, so the H5 package stays and the detail stays on top.
// Answer 1 taps the other button, which removes the installed version and pops the detail.
TEST_F(AppDetailScreenTest, AnInstalledH5ApplicationIsDeletedAfterTheQuestion) {
    Value h5 = mailRecord();
    h5.set("pkgName", "com.a.h5");
    h5.set("platform", "3");
    h5.set("appSort", "0");
    installH5("com.a.h5", "1.0.0");
    answerDetail(reply(h5));
    for (const long answer : {0L, 1L}) {
        open(h5);
        uit::advance(0.6);  // the first tick shows the state
        ASSERT_EQ(detail_->appState(), QZAppDetailController2010::kStateInstalled);
        auto item = detail_->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), "Delete");
        EXPECT_EQ(buttonTitle(), "Open");
        detail_->rightItemClicked();
        uit::settle();
        // The question is the first QZAlertView found in the key window; .at(0) throws if none was
        // shown.
        auto alert = uit::findAll<QZAlertView>(ui::Window::keyWindow()).at(0);
        EXPECT_EQ(alert->title(), "Delete “Mail”?");
        (void)uit::tap(answer == 1 ? alert->otherButton() : alert->cancelButton());
        uit::advance(1);
        const bool installed = QZH5Applications::installedVersion("com.a.h5").has_value();
        EXPECT_EQ(installed, answer == 0);
        EXPECT_EQ(navigation_->topViewController() == detail_, answer == 0);
    }
}

}  // namespace
