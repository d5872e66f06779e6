// The app lock time list: the first tick from the stored row or the stored
// seconds, the choice stored and reported only to a delegate that takes it,
// the footer made once, and the whole way to the framework's "timeOut".

#include <gtest/gtest.h>

#include <filesystem>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/gesture/GestureFixture.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using namespace gesturetest;

// The app group is set for the sandbox SDK before each test, and policyFile reads from its
// container.
constexpr const char* kGroup = "group.com.tavrix.applock";

// The settings screen's part: takes the row, turns it into seconds and hands them on.
class SettingsStandIn : public ui::ViewController, public QZAppLockViewControllerDelegate {
public:
    // Records the reported row, then reads the row the screen already stored and maps it through
    // kRowSeconds to write those seconds as the lock time. Nothing is written when the stored row
    // does not map. For example, row 5 gives 1800 seconds, read back as "1800.000000" and as a
    // timeOut of "30".
    void didChangeAppLockTime(long row) override {
        rows.push_back(row);
        auto stored = QZAppLockViewController::rowOfStoredRow(QZLocalPersistenceUtil::sharedInstance().appLockTime());
        if (stored)
            QZDatabaseOperation::sharedInstance().setSandBoxAPPAndRYNLockTime(
                static_cast<double>(QZAppLockViewController::kRowSeconds[static_cast<std::size_t>(*stored)]));
    }
    // Every reported row, in order.
    std::vector<long> rows;
};

// An object that does not take the lock time call.
class Bystander : public ui::ViewController {};

class AppLockTimeTest : public GestureTest {
protected:
    // The group identifier is set after the base setup, for every test.
    void SetUp() override {
        GestureTest::SetUp();
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
    }
    // With no delegate argument none is set. Otherwise the delegate is set by key through the
    // registry, and that set must succeed.
    std::shared_ptr<QZAppLockViewController> open(std::shared_ptr<ui::Object> delegate = nullptr) {
        screen_ = std::dynamic_pointer_cast<QZAppLockViewController>(
            ui::ClassRegistry::shared().create("QZAppLockViewController"));
        EXPECT_TRUE(screen_);
        if (delegate) {
            EXPECT_TRUE(ui::ClassRegistry::shared().setValue(*screen_, "delegate", std::any(delegate)));
        }
        window_ = test::uitest::showInWindow(std::make_shared<ui::NavigationController>(screen_));
        test::uitest::settle();
        window_->layoutIfNeeded();
        return screen_;
    }
    std::shared_ptr<QZAppLockCell> cell(long row) {
        return std::dynamic_pointer_cast<QZAppLockCell>(
            screen_->mainTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    // The rows that show the tick.
    std::vector<long> ticked() {
        std::vector<long> rows;
        // There are six rows. A row counts as ticked when its check image view holds an image, and
        // rows not on screen are skipped.
        for (long r = 0; r < 6; ++r) {
            auto c = cell(r);
            if (c && c->checkImgView()->image()) rows.push_back(r);
        }
        return rows;
    }
    void select(long row) {
        screen_->mainTableView()->userSelectRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        test::uitest::settle();
    }
    // Reads a policy file from the group container's group/dir/common/policy folder through a
    // runtime class operation. An empty Value comes back when that operation is not found.
    foundation::Value policyFile(const std::string& name) const {
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) return {};
        const auto policy = foundation::sandbox::appGroupContainer(kGroup) / "group" / "dir" / "common" / "policy";
        return read(foundation::Value((policy / name).string()));
    }

    std::shared_ptr<QZAppLockViewController> screen_;
};

// A stored row wins over the seconds. Seconds pick a row only when they equal one row's value, so
// 300 and 300.000000 both tick row 2 while 120 ticks nothing.
TEST_F(AppLockTimeTest, TheFirstTickComesFromTheStoredRowElseFromTheSeconds) {
    const struct {
        std::optional<std::string> row, seconds;
        std::vector<long> ticked;
    } cases[] = {
        {"3", "300", {3}},        // the stored row wins
        {std::nullopt, "300", {2}},
        {std::nullopt, "300.000000", {2}},
        {std::nullopt, "1800", {5}},
        {std::nullopt, "120", {}},
        {std::nullopt, "1e9", {}},
        {std::nullopt, "-5", {}},
        {std::nullopt, "", {}},
        {std::nullopt, std::nullopt, {}},
        {"9", "300", {}},
        {"abc", "300", {}},
        {"-1", "300", {}},
        {"0", std::nullopt, {0}},
    };
    // A stored row that is present but out of range, negative or not a number ticks nothing, even
    // with 300 seconds stored.
    for (const auto& c : cases) {
        store().setAppLockTime(c.row);
        store().setRynAndSandBoxAppLockTime(c.seconds);
        open();
        EXPECT_EQ(ticked(), c.ticked) << c.row.value_or("-") << " / " << c.seconds.value_or("-");
    }
}

// There are six rows, and only the first uses the singular.
TEST_F(AppLockTimeTest, RowsReadAsMinutesWithTheSingularForTheFirst) {
    open();
    const char* titles[] = {"1 minute", "3 minutes", "5 minutes", "10 minutes", "15 minutes", "30 minutes"};
    ASSERT_EQ(screen_->mainTableView()->numberOfRowsInSection(0), 6);
    for (long r = 0; r < 6; ++r) EXPECT_EQ(cell(r)->titleLabel()->text(), titles[r]);
}

TEST_F(AppLockTimeTest, AChoiceIsStoredAndReportedOnlyToADelegateThatTakesIt) {
    store().setRynAndSandBoxAppLockTime(std::string("300"));
    auto settings = std::make_shared<SettingsStandIn>();
    open(settings);
    select(2);  // the ticked row: nothing
    EXPECT_TRUE(settings->rows.empty());
    EXPECT_FALSE(store().appLockTime());
    select(5);
    EXPECT_EQ(ticked(), std::vector<long>{5});
    EXPECT_EQ(store().appLockTime(), "5");
    EXPECT_EQ(settings->rows, std::vector<long>{5});
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    // After the background work, the policy file holds the timeOut in minutes: 1800 / 60 = 30.
    EXPECT_EQ(policyFile("timeOut"), foundation::Value("30"));
    EXPECT_EQ(store().rynAndSandBoxAppLockTime(), "1800.000000");
    // The table selection is cleared after the choice.
    EXPECT_FALSE(screen_->mainTableView()->indexPathForSelectedRow());
}

// Neither a missing delegate nor one that lacks didChangeAppLockTime gets the choice stored. The
// tick moves, but the stored row and seconds stay as they were.
TEST_F(AppLockTimeTest, WithoutADelegateTheTickMovesAndNothingIsStored) {
    for (auto delegate : {std::shared_ptr<ui::Object>(), std::shared_ptr<ui::Object>(std::make_shared<Bystander>())}) {
        store().setAppLockTime(std::nullopt);
        store().setRynAndSandBoxAppLockTime(std::string("300"));
        open(delegate);
        select(0);
        EXPECT_EQ(ticked(), std::vector<long>{0});
        EXPECT_FALSE(store().appLockTime());
        EXPECT_EQ(store().rynAndSandBoxAppLockTime(), "300");
    }
}

// A non-numeric stored row ticks nothing and is overwritten by the next pick.
TEST_F(AppLockTimeTest, AnUnusableStoredRowIsReplacedByTheNextChoice) {
    store().setAppLockTime(std::string("abc"));
    auto settings = std::make_shared<SettingsStandIn>();
    open(settings);
    select(1);
    EXPECT_EQ(ticked(), std::vector<long>{1});
    EXPECT_EQ(store().appLockTime(), "1");
    EXPECT_EQ(settings->rows, std::vector<long>{1});
}

// Asking twice for the footer returns the same view. Its tip ends with Touch ID on 375×667 and
// with Face ID on 414×896.
TEST_F(AppLockTimeTest, TheFooterIsMadeOnceAndNamesFaceIDOnATallScreen) {
    for (auto [size, text] : {std::pair{ui::Size{375, 667}, "Touch ID."}, std::pair{ui::Size{414, 896}, "Face ID."}}) {
        ui::Screen::main().setSize(size);
        open();
        auto& table = *screen_->mainTableView();
        auto footer = screen_->viewForFooterInSection(table, 0);
        EXPECT_EQ(screen_->viewForFooterInSection(table, 0), footer);
        auto label = test::uitest::findById(footer, "tipsLabel");
        ASSERT_TRUE(label);
        EXPECT_TRUE(test::uitest::textOf(*label).ends_with(text)) << test::uitest::textOf(*label);
    }
}

}  // namespace
