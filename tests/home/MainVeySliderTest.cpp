// The alternative home's side panel: the policy texts read in both forms
// into the restriction lists, the categories, titles and fold states from
// the user's tables, the used devices, the messages with their stored
// strings (audit records written with sqlite3), the stacked sections with
// their folding and the policy section, and bad input.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/device/SSHardwareInfo.h"
#include "veskit/QZSandboxSDK.h"
#include "view/base/QZPolicyContentView.h"
#include "view/home/leftSlideVey/QZMainVeySliderView.h"
#include "view/home/leftSlideVey/QZPersionalMessVeyView.h"
#include "view/home/leftSlideVey/QZPersionalSecVeyMessageView.h"
#include "view/home/leftSlideVey/QZPersionalUsedDeviceVeyView.h"
#include "view/home/leftSlideVey/QZPolicyDisplayAllView.h"

namespace {

namespace fs = std::filesystem;
namespace uit = test::uitest;
using foundation::Value;
using Records = QZMainVeySliderView::Records;

constexpr const char* kGroup = "group.com.lumenhall.apps";

// Fixture for the side-panel tests, built on HomeTest, which supplies root(), store() and app().
// Each test gets a log capture, the app-info table and a named policy table. It may also get a
// window holding the panel.
class MainVeySliderTest : public home_test::HomeTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because root() and store(), used on the next lines, come from
        // it.
        HomeTest::SetUp();
        // Captures the log under the test's root; ClassificationOverBothForms reads the text back
        // to check the lines written for unreadable policies.
        log_ = std::make_unique<test::LogCapture>(root() / "xlog");
        // The same group identifier is used by auditShots to find the container where it writes
        // the audit database. Registering it here keeps the two in agreement.
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
        QZModelAppCommonInfo::tableCreate();
        // Gives the policy table a name so that policyTable() has a value to dereference.
        store().setUserInstalledWithPolicyName(std::string("appPolicyListu1"));
    }
    void TearDown() override {
        // Background work is awaited first, and a timeout fails the test. The window and the log
        // capture are released only after that, and then the base teardown runs.
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        window_.reset();
        log_.reset();
        HomeTest::TearDown();
    }

    // Builds an installed-app row carrying a policy text. When no icon is given, it gets "icon-"
    // plus the package name, so list entries can be matched to packages.
    static std::shared_ptr<QZModelAppCommonInfo> policyRow(const std::string& pkg, std::optional<std::string> policy,
                                                           std::optional<std::string> icon = std::nullopt) {
        auto r = app(pkg);
        // Only nullopt falls back to the default icon. An explicitly empty string is kept, which
        // is how the classification test builds a row with no icon identifier.
        r->iconFid = icon ? icon : std::optional<std::string>("icon-" + pkg);
        // The policy may be nullopt; this is the "absent" case, which is distinct from the empty
        // string.
        r->appPolicyConfig = std::move(policy);
        return r;
    }
    // Replaces a table's contents in one transaction. It creates the table from the model's
    // reflection when missing, deletes every row, then inserts the given rows unchanged. Duplicate
    // packages stay in place, which the com.twice and com.shared rows rely on.
    static void write(const std::string& table, const Records& rows) {
        auto db = Rowbase::shareDatabase();
        db->vt_inTransaction([&](bool&) {
            if (!db->vt_isExistTable(table)) db->vt_createTable(table, QZModelAppCommonInfo::reflection());
            db->vt_deleteAllDataFromTable(table);
            db->vt_insertTable(table, rows);
        });
    }
    // Both table names are dereferenced without a check, so the store must hold a name for each
    // before these are called.
    std::string installedTable() { return *store().clientUserFileName(); }
    std::string policyTable() { return *store().userInstalledWithPolicyName(); }

    // A panel over most of the phone screen, in a window.
    std::shared_ptr<QZMainVeySliderView> panel() {
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window_->makeKeyAndVisible();
        // 320 by 667 points, the frame used by every test here whether or not it is placed in a
        // window.
        auto p = QZMainVeySliderView::create({0, 0, 320, 667});
        window_->addSubview(p);
        uit::settle();
        return p;
    }
    // The framework's audit rows of screenshots in the packages given.
    void auditShots(const std::vector<std::string>& packages) {
        const fs::path folder = foundation::sandbox::appGroupContainer(kGroup) / "group/dir/Trendex";
        fs::create_directories(folder);
        std::string sql = "create table if not exists ruletable (id integer primary key autoincrement, pkgName text, "
                          "gType integer, cType integer, ts text, desc text);";
        // One screenshot row per package, every row with the same type codes and timestamp. Only
        // the package name differs.
        for (const auto& pkg : packages)
            sql += "insert into ruletable (pkgName, gType, cType, ts, desc) values ('" + pkg +
                   "', 241, 2, '1700000000123', 'shot');";
        // The path is single-quoted and the whole script double-quoted for the shell. A failing
        // status reports the tool's output. Being an ASSERT in a void helper, a failure returns
        // from this helper only.
        auto [status, out] = test::runCommand("sqlite3 '" + (folder / "tavrix_Trendex.db").string() + "' \"" + sql + "\"");
        ASSERT_EQ(status, 0) << out;
    }
    // Reports the six restriction lists' sizes as strings, in the order clipboard, shots, share,
    // encrypt, watermark, app lock. The result compares directly with a case's counts, and a
    // mismatch prints all six.
    static std::vector<std::string> sizes(const QZMainVeySliderView& p) {
        std::vector<std::string> out;
        for (const auto* list : {&p.clipboardArray(), &p.shotsArray(), &p.shareArray(), &p.encryptArray(),
                                 &p.waterMarkArray(), &p.appLockArray()})
            out.push_back(std::to_string((*list)->size()));
        return out;
    }
    // The formatted model name of the device running the test, which the used-devices list
    // compares against.
    std::string thisModel() const { return SSHardwareInfo::systemDeviceTypeFormatted(true); }

    std::unique_ptr<test::LogCapture> log_;
    std::shared_ptr<ui::Window> window_;
};

// Lists in the order clipboard, shots, share, encrypt, watermark, app lock.
TEST_F(MainVeySliderTest, ClassificationOverBothForms) {
    // Two forms are read. The document form sits under content.permission with numbers or numeric
    // strings; the control form sits under config with strings. When both keys are present, only
    // the document form counts. In the document form, window shots counts only without ctl; in the
    // control form it needs ctl "2". Applock counts at level 1 but not level 2. A text with
    // escaped quotes is still read.
    const struct {
        const char* name;
        std::optional<std::string> policy;
        std::vector<std::string> counts;
    } cases[] = {
        {"third open alone", R"({"content":{"permission":{"third":{"open":2}}}})", {"0", "0", "1", "0", "0", "0"}},
        {"window ctl without shots", R"({"content":{"permission":{"window":{"ctl":2,"shots":1}}}})",
         {"0", "0", "0", "0", "0", "0"}},
        {"document shots alone", R"({"content":{"permission":{"window":{"shots":2}}}})", {"0", "1", "0", "0", "0", "0"}},
        {"control shots need ctl", R"({"config":{"window":{"shots":"2"}}})", {"0", "0", "0", "0", "0", "0"}},
        {"control ctl and shots", R"({"config":{"window":{"ctl":"2","shots":"2"}}})", {"0", "1", "0", "0", "0", "0"}},
        {"text 2 counts", R"({"content":{"permission":{"clipboard":{"ctl":"2"},"file":{"ctl":2}}}})",
         {"1", "0", "0", "1", "0", "0"}},
        {"applock alone", R"({"content":{"permission":{"applock":{"ctl":2,"act":{"level":1}}}}})",
         {"0", "0", "0", "0", "0", "1"}},
        {"applock level 2", R"({"content":{"permission":{"applock":{"ctl":2,"act":{"level":2}}}}})",
         {"0", "0", "0", "0", "0", "0"}},
        {"both keys: the document", R"({"content":{"permission":{}},"config":{"clipboard":{"ctl":"2"}}})",
         {"0", "0", "0", "0", "0", "0"}},
        {"control form", R"({"config":{"clipboard":{"ctl":"2"},"data_protect":{"ctl":"2"},"file":{"ctl":"1"},
                              "watermark":{"ctl":"2"},"applock":{"ctl":"2","gesture":"2"}}})",
         {"1", "0", "1", "0", "1", "1"}},
        {"escaped text", R"({\"content\":{\"permission\":{\"watermark\":{\"ctl\":2}}}})", {"0", "0", "0", "0", "1", "0"}},
        {"invalid", "not a policy", {"0", "0", "0", "0", "0", "0"}},
        {"empty", "", {"0", "0", "0", "0", "0", "0"}},
        {"absent", std::nullopt, {"0", "0", "0", "0", "0", "0"}},
        {"a list", "[2,2]", {"0", "0", "0", "0", "0", "0"}},
        {"a control form the model refuses", R"({"config":[1]})", {"0", "0", "0", "0", "0", "0"}},
    };
    // One panel serves every case, so the lists must be reset before each analysis.
    auto p = QZMainVeySliderView::create({0, 0, 320, 667});
    for (const auto& c : cases) {
        // Without this reset the counts would accumulate across cases, as the double analysis
        // further down shows.
        p->initAllDataArray();
        // Worked example, the "control form" case: clipboard, data_protect, watermark and applock
        // at "2" give clipboard, share, watermark and app lock one entry each. file at "1" leaves
        // encrypt at zero: 1,0,1,0,1,1.
        p->dealWithPolicyModel(*policyRow("com.a", c.policy));
        EXPECT_EQ(sizes(*p), c.counts) << c.name;
    }
    // One line for each text that cannot be read.
    const std::string logged = log_->text();
    // The empty and absent texts produce this line; the invalid, list and refused texts produce
    // the next one.
    EXPECT_NE(logged.find("解析失败：策略为空/nil"), std::string::npos);
    EXPECT_NE(logged.find("json解析失败："), std::string::npos);

    // No icon identifier: nothing; analysed twice: listed twice, the entry follows its list.
    p->initAllDataArray();
    const std::string clipboard = R"({"content":{"permission":{"clipboard":{"ctl":2}}}})";
    // An empty icon identifier adds nothing, so no category entry appears either.
    p->dealWithPolicyModel(*policyRow("com.n", clipboard, std::string()));
    EXPECT_TRUE(p->getThePolicyMessage().empty());
    p->dealWithPolicyModel(*policyRow("com.a", clipboard));
    // Duplicates are not collapsed. Analysing the same row twice puts its icon in the clipboard
    // list twice under a single category entry.
    p->dealWithPolicyModel(*policyRow("com.a", clipboard));
    ASSERT_EQ(p->getThePolicyMessage().size(), 1u);
    EXPECT_EQ(*p->getThePolicyMessage()[0].mes, (std::vector<std::string>{"icon-com.a", "icon-com.a"}));
    // shared_ptr equality means the entry points at the very list the panel fills, not a copy made
    // at that moment.
    EXPECT_EQ(p->basePolicyArray()[0].mes, p->clipboardArray()) << "the entry holds the list itself";
    // Index 4 is watermark, matching the order of sizes(). This shows the base entries follow the
    // list order.
    EXPECT_EQ(p->basePolicyArray()[4].note, "Watermark");
}

TEST_F(MainVeySliderTest, CategoriesTitlesAndFoldStatesFromTheTables) {
    // Two history entries. The fold flags checked below count three devices, so the current device
    // adds one.
    QZDatabaseOperation::sharedInstance().setDeviceHisArray(
        Value::Array{Value::dict({{"operateDevice", "iPad Air"}, {"loginTime", "2026-11-20 18:03:05"}}),
                     Value::dict({{"operateDevice", "iPhone 8"}, {"loginTime", "2026-11-21 18:03:05"}})});
    auto p = QZMainVeySliderView::create({0, 0, 320, 667});
    // com.none has no policy row and com.twice gets two rows below. com.gone gets a policy row but
    // is not installed.
    const Records installed{app("com.clip"), app("com.mark"), app("com.none"), app("com.twice")};
    // Four fixed titles, the first of them empty. Category titles are appended after these.
    const std::vector<std::string> fixed{"", "Signed-in devices", "Security level", "Assistant"};

    // No installed table: the four titles stay, and the categories from before.
    const std::string table = installedTable();
    // Points the user's file at a table that does not exist. The refresh then keeps the four
    // titles and leaves the categories set just before untouched.
    store().setClientUserFileName(std::string("userMissing"));
    p->setPolicyArray({{std::make_shared<std::vector<std::string>>(1, "x"), "Before"}});
    p->refreshTheDataOfViewWith(installed);
    EXPECT_EQ(p->headerTitleArray(), fixed);
    EXPECT_EQ(p->policyArray().size(), 1u);
    // Restores the real name so the remaining steps read the installed table.
    store().setClientUserFileName(table);

    write(installedTable(), installed);
    // With the installed table present but no policy table, the categories are emptied, unlike the
    // missing-table case above.
    p->refreshTheDataOfViewWith(installed);  // no policy table: no categories
    EXPECT_EQ(p->headerTitleArray(), fixed);
    EXPECT_TRUE(p->policyArray().empty());

    write(policyTable(), {policyRow("com.clip", R"({"content":{"permission":{"clipboard":{"ctl":2}}}})"),
                          policyRow("com.mark", R"({"config":{"watermark":{"ctl":"2"}}})"),
                          policyRow("com.twice", R"({"content":{"permission":{"clipboard":{"ctl":2}}}})"),
                          policyRow("com.twice", R"({"content":{"permission":{"file":{"ctl":2}}}})"),
                          policyRow("com.gone", R"({"content":{"permission":{"file":{"ctl":2}}}})")});
    // com.clip and com.twice's first row fill the clipboard list and com.mark fills watermark.
    // com.twice's second row and the uninstalled com.gone would fill encrypt but are ignored.
    p->refreshTheDataOfViewWith(installed);
    auto titles = fixed;
    // Only non-empty categories get a title, in list order: clipboard before watermark.
    titles.insert(titles.end(), {"Copy and paste", "Watermark"});
    EXPECT_EQ(p->headerTitleArray(), titles);
    EXPECT_EQ(*p->clipboardArray(), (std::vector<std::string>{"icon-com.clip", "icon-com.twice"}));
    EXPECT_TRUE(p->encryptArray()->empty()) << "only the first row of a package, only installed packages";
    // One fold flag per header title, six here. The flags ask the panel to fold the device section
    // while the single-message section stays open.
    EXPECT_EQ(p->isShowAllMesArray(), (std::vector<std::string>{"3", "0", "3", "3", "3", "3"}))
        << "three devices fold; one message does not";

    // Ten applications in one category fold it.
    Records many;
    Records rows;
    for (int i = 0; i < 10; ++i) {
        many.push_back(app("com.m" + std::to_string(i)));
        rows.push_back(policyRow("com.m" + std::to_string(i), R"({"content":{"permission":{"watermark":{"ctl":2}}}})"));
    }
    write(policyTable(), rows);
    p->refreshTheDataOfViewWith(many);
    // With one category there are five titles, and so five fold flags.
    ASSERT_EQ(p->isShowAllMesArray().size(), 5u);
    // The ten-application category's flag is "0", where the two smaller categories above had "3".
    EXPECT_EQ(p->isShowAllMesArray()[4], "0");
}

TEST_F(MainVeySliderTest, UsedDevicesWithAndWithoutAUserName) {
    const std::string model = thisModel();
    // The first entry belongs to a user "demo" on this model. The entry without a time, the string
    // and the number are dropped.
    QZDatabaseOperation::sharedInstance().setDeviceHisArray(Value::Array{
        Value::dict({{"operateDevice", "demo_" + model}, {"loginTime", "2026-12-01 09:12:40"}}),
        Value::dict({{"operateDevice", "iPad Air"}, {"loginTime", "2026-11-20 18:03:05"}}),
        Value::dict({{"operateDevice", "No time"}}),
        Value("not an entry"),
        Value(7),
    });
    auto p = QZMainVeySliderView::create({0, 0, 320, 667});
    // Three entries: a made-up entry for this device, the demo entry, and the iPad entry.
    ASSERT_EQ(p->perDevicesMesArray().size(), 3u);
    // With no user name set, the current device is listed first with the text "This device" in
    // place of a time.
    EXPECT_EQ(p->perDevicesMesArray()[0], Value::dict({{"device", model}, {"time", "This device"}}));
    // Without a user name, the demo entry on the same model is kept as an ordinary entry.
    EXPECT_EQ(p->perDevicesMesArray()[1]["device"], Value("demo_" + model)) << "another user's entry on this model";

    // Once the user name matches the prefix, the demo entry stands for this device. The made-up
    // entry disappears and the list shrinks to two.
    store().setClientUserName(std::string("demo"));
    p->dealWithTheDataOfDeviceHistory();
    ASSERT_EQ(p->perDevicesMesArray().size(), 2u);
    EXPECT_EQ(p->perDevicesMesArray()[0]["device"], Value("demo_" + model));
    EXPECT_EQ(p->perDevicesMesArray()[1]["device"], Value("iPad Air"));
}

TEST_F(MainVeySliderTest, MessagesInTheirThreeGroups) {
    auto p = panel();
    EXPECT_EQ(p->perSecMesArray(), std::vector<std::string>{"No messages"});
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({}, {}, {});
    EXPECT_EQ(p->perSecMesArray(), std::vector<std::string>{"No messages"}) << "nothing at all";

    auto a = app("com.a"), b = app("com.b"), c = app("com.c");
    // The stored recommendation order, including com.old, which is not among the new
    // recommendations.
    store().setRecomandAppInSlideString(std::string("com.c;com.a;com.old"));
    // The null record is skipped, so three update records count as two.
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({app("com.u"), nullptr, app("com.v")}, {a, b, c}, {});
    // The new recommendation com.b comes first, then the stored order c, a. com.old is dropped.
    EXPECT_EQ(p->perSecMesArray(),
              (std::vector<std::string>{"2 applications can be updated", "Recommended for you: App com.b",
                                        "Recommended for you: App com.c", "Recommended for you: App com.a"}));
    // The stored string is rewritten to the new order.
    EXPECT_EQ(store().recomandAppInSlideString(), std::optional<std::string>("com.b;com.c;com.a"));

    // Rule notices: newest first, kept across refreshes.
    const Records installed{a, b};
    auditShots({"com.a"});
    // With no updates or recommendations passed, only the rule notices remain in the messages.
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({}, {}, installed);
    auditShots({"com.b"});
    // The second refresh sees both audit rows, since auditShots appended.
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({}, {}, installed);
    EXPECT_EQ(p->perSecMesArray(), (std::vector<std::string>{"A screenshot in App com.b was recorded",
                                                             "A screenshot in App com.a was recorded"}));
    // The stored notice string follows the same newest-first order as the messages.
    EXPECT_EQ(store().rulesInfoInSlideString(), std::optional<std::string>("App com.b;App com.a"));
    p->refreshTheDataOfViewAfterRequestWithUpdateMessage({}, {}, installed);
    EXPECT_EQ(p->perSecMesArray().size(), 2u) << "no new record repeats the stored notices";
    EXPECT_EQ(store().recomandAppInSlideString(), std::optional<std::string>("com.b;com.c;com.a"))
        << "no recommendations leave the stored string";
}

TEST_F(MainVeySliderTest, StackedSectionsAndFolding) {
    Value::Array history;
    for (int i = 0; i < 4; ++i)
        history.push_back(Value::dict({{"operateDevice", "Phone " + std::to_string(i)}, {"loginTime", "2026-12-0" + std::to_string(i + 1)}}));
    QZDatabaseOperation::sharedInstance().setDeviceHisArray(history);
    auto p = panel();
    p->refreshTheDataOfViewAfterRequestWith({});
    uit::settle();

    const auto& profile = p->personalMessView()->frame();
    // The profile section is 125 high and the message section starts directly beneath it.
    EXPECT_DOUBLE_EQ(profile.height(), 125);
    EXPECT_DOUBLE_EQ(p->messageView()->frame().y(), 125);
    EXPECT_DOUBLE_EQ(p->messageHeaderView()->frame().height(), 27.5);
    // Inside the message section the list starts 5 below its 27.5-high header.
    EXPECT_DOUBLE_EQ(p->secMessageView()->frame().y(), 27.5 + 5);
    EXPECT_DOUBLE_EQ(p->deviceView()->frame().y(), p->messageView()->frame().maxY());
    EXPECT_DOUBLE_EQ(p->verifyView()->frame().y(), p->deviceView()->frame().maxY());
    // Each section starts where the one above ends. With no policy section, the scroll content
    // ends at the security-level section.
    EXPECT_DOUBLE_EQ(p->scrollView()->contentSize().height, p->verifyView()->frame().maxY());

    // Five devices, folded: rows 0 and 1, the height at the second time label + 28.
    auto& devices = *p->persionalUsedDeviceView();
    auto& button = *p->deviceHeaderView()->showDetailBtn();
    EXPECT_FALSE(button.isHidden());
    EXPECT_FALSE(button.isSelected());
    // The folded height is measured from the second row's time label plus a 28 bottom margin.
    const double folded = devices.viewWithTag(1001)->frame().maxY() + 28;
    EXPECT_DOUBLE_EQ(devices.frame().height(), folded);
    EXPECT_TRUE(devices.viewWithTag(2004)->isHidden());
    const double levelTop = p->verifyView()->frame().y();

    // The first tap unfolds: the hidden rows appear and the height grows to the last subview plus
    // 28.
    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    uit::settle();
    EXPECT_TRUE(button.isSelected());
    EXPECT_FALSE(devices.viewWithTag(2004)->isHidden());
    EXPECT_FALSE(devices.viewWithTag(3002)->isHidden());
    EXPECT_DOUBLE_EQ(devices.frame().height(), devices.subviews().back()->frame().maxY() + 28);
    // The security-level section moves down by exactly the extra height, so the sections below
    // follow the fold.
    EXPECT_DOUBLE_EQ(p->verifyView()->frame().y(), levelTop + devices.frame().height() - folded)
        << "the sections below follow";
    // The second tap restores the folded height, hides the rows past the second, and puts the
    // section below back where it was.
    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    uit::settle();
    EXPECT_DOUBLE_EQ(devices.frame().height(), folded);
    EXPECT_TRUE(devices.viewWithTag(1003)->isHidden());
    EXPECT_DOUBLE_EQ(p->verifyView()->frame().y(), levelTop);
    // Index 2 has no fold; this call only checks that it does not fail.
    p->showOrHideMessageMethondWith(2);  // no fold there

    // Four messages show the fold button, three do not.
    auto messages = [&](std::size_t n) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < n; ++i) texts.push_back("Message " + std::to_string(i));
        p->setPerSecMesArray(texts);
        p->messageViewRefresh();
        uit::settle();
    };
    messages(4);
    auto& fold = *p->messageHeaderView()->showDetailBtn();
    EXPECT_FALSE(fold.isHidden());
    auto& list = *p->secMessageView();
    // Folded, the list ends 28 below tag 102. That is the same place it ends with exactly three
    // messages, so three rows show while folded.
    EXPECT_DOUBLE_EQ(list.frame().height(), list.viewWithTag(102)->frame().maxY() + 28);
    // Index 3 is the message section: unfolding reveals the fourth row, and the height grows to
    // the last subview plus 28.
    p->showOrHideMessageMethondWith(3);
    uit::settle();
    EXPECT_FALSE(list.viewWithTag(103)->isHidden());
    EXPECT_FALSE(list.viewWithTag(603)->isHidden());
    EXPECT_DOUBLE_EQ(list.frame().height(), list.subviews().back()->frame().maxY() + 28);
    messages(3);
    // With three messages the fold button hides and all three rows show.
    EXPECT_TRUE(p->messageHeaderView()->showDetailBtn()->isHidden());
    EXPECT_DOUBLE_EQ(p->secMessageView()->frame().height(), p->secMessageView()->viewWithTag(102)->frame().maxY() + 28);
}

TEST_F(MainVeySliderTest, PolicySection) {
    auto p = panel();
    auto list = [](std::size_t n) { return std::make_shared<std::vector<std::string>>(n, "icon"); };
    // The empty list and the null list get no row, so four entries give two rows.
    p->policyViewSetupForData({{list(1), "Copy and paste"}, {list(0), "Empty"}, {nullptr, "None"}, {list(12), "Watermark"}});
    uit::settle();
    ASSERT_TRUE(p->policyView());
    auto& card = *p->policyContentView();
    std::vector<std::shared_ptr<QZPolicyDisplayAllView>> rows;
    for (const auto& v : card.subviews())
        if (auto row = std::dynamic_pointer_cast<QZPolicyDisplayAllView>(v)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 2u);
    // One application uses the singular form; twelve use the plural.
    EXPECT_EQ(rows[0]->detailLabel()->text(), "1 app");
    EXPECT_EQ(rows[1]->detailLabel()->text(), "12 apps");
    EXPECT_DOUBLE_EQ(rows[0]->frame().y(), 0);
    EXPECT_DOUBLE_EQ(rows[1]->frame().y(), rows[0]->frame().maxY()) << "rows without gaps";
    // The rows stack without gaps from the top, and the card adds 12.5 below the last row.
    EXPECT_DOUBLE_EQ(card.frame().height(), rows[1]->frame().maxY() + 12.5);
    EXPECT_FALSE(rows[0]->lineView()->isHidden());
    // Every row but the last shows its separator line.
    EXPECT_TRUE(rows[1]->lineView()->isHidden());
    // The policy section is placed below the security-level section and extends the scroll content
    // to its bottom.
    EXPECT_DOUBLE_EQ(p->policyView()->frame().y(), p->verifyView()->frame().maxY());
    EXPECT_DOUBLE_EQ(p->scrollView()->contentSize().height, p->policyView()->frame().maxY());

    // Another language keeps its own text for one.
    store().setUserLanguageResource("zh-Hans");
    // In this language the detail text for one application is the language's own text, not the
    // English singular.
    p->policyViewSetupForData({{list(1), "复制粘贴"}});
    uit::settle();
    auto row = std::dynamic_pointer_cast<QZPolicyDisplayAllView>(p->policyContentView()->subviews().back());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->detailLabel()->text(), "共1个应用");

    // Lists all empty, nothing, or a common user: no section.
    p->policyViewSetupForData({{list(0), "Empty"}, {nullptr, "None"}});
    uit::settle();
    EXPECT_FALSE(p->policyView());
    EXPECT_DOUBLE_EQ(p->scrollView()->contentSize().height, p->verifyView()->frame().maxY());
    p->policyViewSetupForData({{list(2), "Watermark"}});
    uit::settle();
    ASSERT_TRUE(p->policyView());
    // An empty category vector likewise removes a section that existed.
    p->policyViewSetupForData({});
    uit::settle();
    EXPECT_FALSE(p->policyView());
    EXPECT_DOUBLE_EQ(p->scrollView()->contentSize().height, p->verifyView()->frame().maxY());
    store().setIsCommonUser(true);
    // For a common user no section is made, even with a non-empty list. The check runs without
    // settling, so the decision is made during the call.
    p->policyViewSetupForData({{list(3), "Watermark"}});
    EXPECT_FALSE(p->policyView());
}

TEST_F(MainVeySliderTest, BadInputCrashesNothing) {
    Records installed;
    Records rows;
    // Odd rows hold a valid file rule; even rows hold a text cut off after its first key.
    for (int i = 0; i < 500; ++i) {
        installed.push_back(app("com.b" + std::to_string(i)));
        rows.push_back(policyRow("com.b" + std::to_string(i), i % 2 ? R"({"content":{"permission":{"file":{"ctl":2}}}})"
                                                                    : std::string("{\"content\":")));
    }
    // A megabyte of text that is no policy, and one that is.
    rows[0]->appPolicyConfig = std::string(1 << 20, '{');
    // A valid watermark rule padded with a megabyte string; it must still be read as one watermark
    // entry.
    rows[2]->appPolicyConfig = R"({"content":{"permission":{"watermark":{"ctl":2}},"pad":")" + std::string(1 << 20, 'x') + "\"}}";
    write(installedTable(), installed);
    write(policyTable(), rows);
    auto p = panel();
    p->refreshTheDataOfViewAfterRequestWith(installed);
    // Feeds the panel's own categories back in, so the section is built from the very lists that
    // were just read.
    p->policyViewSetupForData(p->policyArray());
    uit::settle();
    EXPECT_EQ(p->encryptArray()->size(), 250u);
    EXPECT_EQ(p->waterMarkArray()->size(), 1u);
    ASSERT_TRUE(p->policyView());
}

// 10,000 installed applications, half of them of one package that has two
// policy rows: each of those counts its package's first row.
TEST_F(MainVeySliderTest, TenThousandInstalledHalfOfOnePackage) {
    Records installed;
    // The package's first row is clipboard and its second is file.
    Records rows{policyRow("com.shared", R"({"content":{"permission":{"clipboard":{"ctl":2}}}})"),
                 policyRow("com.shared", R"({"content":{"permission":{"file":{"ctl":2}}}})")};
    // Even indexes add another installed copy of com.shared. Odd indexes add one package with a
    // watermark rule, so the watermark list follows install order from com.s1 to com.s9999.
    for (int i = 0; i < 10000; ++i) {
        if (i % 2 == 0) {
            installed.push_back(app("com.shared"));
            continue;
        }
        installed.push_back(app("com.s" + std::to_string(i)));
        rows.push_back(policyRow("com.s" + std::to_string(i), R"({"config":{"watermark":{"ctl":"2"}}})"));
    }
    write(installedTable(), installed);
    write(policyTable(), rows);
    auto p = QZMainVeySliderView::create({0, 0, 320, 667});
    p->refreshTheDataOfViewWith(installed);
    // Each of the 5000 copies counts its package's first row, so the icon is listed 5000 times.
    EXPECT_EQ(*p->clipboardArray(), std::vector<std::string>(5000, "icon-com.shared"));
    EXPECT_TRUE(p->encryptArray()->empty()) << "the second row of the package counts for nothing";
    ASSERT_EQ(p->waterMarkArray()->size(), 5000u);
    EXPECT_EQ(p->waterMarkArray()->front(), "icon-com.s1");
    EXPECT_EQ(p->waterMarkArray()->back(), "icon-com.s9999");
    // Two categories, clipboard and watermark, from the two non-empty lists.
    EXPECT_EQ(p->policyArray().size(), 2u);
}

}  // namespace
