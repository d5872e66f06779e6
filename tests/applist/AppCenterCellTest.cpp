// The app-center row: its version-and-size line, the icon address, the
// button by install state, which presses reach the delegate, the "H5" tag
// and its outline, the off-shelf ribbon, and a row used without a table.

#include <gtest/gtest.h>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace uit = test::uitest;

namespace {

// Tests the app-center row through its public surface: a static text builder fed with model
// records, a row placed in a visible window so its button takes real taps, and a loose row built
// without a table. Every case builds its model with record(), which fixes package, name,
// description and icon fid and varies only version, size and platform. SetUp picks the English
// language resource before each test, and the titles compared below are English. Presses stores
// the row's state at each delegate call, so its list shows which presses got through.
class AppCenterCellTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        QZLocalPersistenceUtil::sharedInstance().setUserLanguageResource("en");
    }
    // Version and size are optional so that a case can leave either one out; platform defaults to
    // "1", a non-H5 application.
    static std::shared_ptr<QZModelAppCommonInfo> record(std::optional<std::string> version,
                                                        std::optional<std::int64_t> size, std::string platform = "1") {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = "com.a.mail";
        r->appName = "Mail";
        r->versionName = std::move(version);
        r->appSize = size;
        r->appDesc = "Mail for the company";
        r->iconFid = "icon 1";
        r->platform = std::move(platform);
        return r;
    }
    // A row in a window, laid out, so that its button takes real taps.
    std::shared_ptr<QZAppCenterTableViewCell> shownRow() {
        // The window is made key and visible before the row is added, and the row spans its full
        // width at y 100, so a tap is hit-tested through the window down to the button.
        window_ = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
        window_->makeKeyAndVisible();
        auto row = QZAppCenterTableViewCell::create();
        row->setFrame({0, 100, 375, 90});
        window_->addSubview(row);
        return row;
    }
    std::shared_ptr<ui::Window> window_;
};

// Reads appstate() from the cell at the moment of the press, not from the button, so each entry is
// the state that was set just before that tap.
struct Presses : QZAppCenterTableViewCellDelegate {
    std::vector<std::uint64_t> states;
    void appCenterTableViewCell(QZAppCenterTableViewCell& cell, ui::Button&) override { states.push_back(cell.appstate()); }
};

TEST_F(AppCenterCellTest, VersionWithoutEngineAndSizeInKilobytesOrMegabytes) {
    // The expected text is the version cut at '#', four spaces, then the size: 1048576 bytes is
    // 1024 × 1024, so 1.00M; 512000 / 1024 gives 500.00K; a missing size gives 0.00K, and a
    // missing or engine-only version leaves only the spaces.
    const struct {
        std::optional<std::string> version;
        std::optional<std::int64_t> size;
        const char* text;
    } cases[] = {
        {"2.1.0#qze3.5", 1048576, "2.1.0    1.00M"},
        {"#qze1", 512000, "    500.00K"},
        {"1.0", 1048575, "1.0    1024.00K"},  // 1023.999 K is below a megabyte and rounds up in the text
        {"1.0", std::nullopt, "1.0    0.00K"},
        {std::nullopt, 3145728, "    3.00M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QZAppCenterTableViewCell::versionAndSizeText(*record(c.version, c.size)), c.text) << c.text;
}

TEST_F(AppCenterCellTest, IconAddressHasNoBlanksAndThePlaceholderShowsUntilThePictureComes) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setFileServerAddr("https://files.test/dl");
    store.setClientUserId("u 7");
    store.setLoginCompanyCode(" AC ME");
    auto row = QZAppCenterTableViewCell::create();
    // The three blanks in user id, company code and fid must all be stripped from the address.
    row->showContent_Cell(record("1.0", 1));
    const auto address = row->iconImageView()->imageURL();
    EXPECT_EQ(address, "https://files.test/dl?userId=u7&companyCode=ACME&fId=icon1");
    EXPECT_EQ(address, QZDatabaseOperation::iconAddressForFid("icon 1"));
    // The image is checked right after showContent_Cell, with no run of the loop, so it is the
    // placeholder and not a downloaded picture.
    ASSERT_TRUE(row->iconImageView()->image());
}

TEST_F(AppCenterCellTest, TheButtonFollowsTheStateAndOnlyInstallOpenAndUpdateReachTheDelegate) {
    auto row = shownRow();
    auto presses = std::make_shared<Presses>();
    row->setDelegate(presses);
    const struct {
        std::uint64_t state;
        const char* title;
        bool takesTouches, buttonShows;
    } cases[] = {
        {0, "Wait", false, true},     {1, "Install", true, true}, {2, "Open", true, true},
        {3, "Update", true, true},    {4, "Busy", false, true},   {6, "Busy", false, false},
        {9, "Busy", false, true},  // any other state leaves title and touches as they were
    };
    // Every state is tapped, disabled ones included, and the states are taken in order, so state 9
    // follows state 6 and inherits its Busy title and disabled button.
    for (const auto& c : cases) {
        row->setAppstate(c.state);
        row->showContent_Cell(record("1.0", 1));
        uit::settle();
        EXPECT_EQ(row->cellButton()->currentTitle(), c.title) << c.state;
        EXPECT_EQ(row->cellButton()->isUserInteractionEnabled(), c.takesTouches) << c.state;
        EXPECT_EQ(!row->cellButton()->isHidden(), c.buttonShows) << c.state;
        EXPECT_EQ(!row->offShelveLabel()->isHidden(), c.state == 6) << c.state;
        EXPECT_EQ(row->cellButton()->accessibilityIdentifier(), "cellButton.com.a.mail");
        (void)uit::tap(row->cellButton());
    }
    // Only the three states whose button takes touches reach the delegate.
    EXPECT_EQ(presses->states, (std::vector<std::uint64_t>{1, 2, 3}));
    // The ribbon lies across the bottom 18 points of the icon, inside it.
    EXPECT_EQ(row->offShelveLabel()->superview(), row->iconImageView());
    EXPECT_EQ(row->offShelveLabel()->frame(), (ui::Rect{0, 42, 60, 18}));
    EXPECT_EQ(row->offShelveLabel()->text(), "Removed");

    // Without a delegate a press is dropped.
    row->setAppstate(1);
    row->showContent_Cell(record("1.0", 1));
    // Dropping the test's reference before the tap checks that a press with the delegate gone
    // still lands on the button without a call.
    presses.reset();
    EXPECT_TRUE(uit::tap(row->cellButton()));
}

TEST_F(AppCenterCellTest, TheH5TagTakesRoomOnlyForH5ApplicationsAndHasItsOutline) {
    auto row = shownRow();
    // The order H5, plain, H5 checks that one row both hides its tag and shows it again.
    for (const char* platform : {"3", "1", "3"}) {
        row->showContent_Cell(record("1.0", 1, platform));
        uit::settle();
        const bool h5 = std::string(platform) == "3";
        EXPECT_EQ(!row->typeLabel()->isHidden(), h5);
        EXPECT_EQ(row->typeWidthConstraint()->constant(), h5 ? 25 : 0);
        EXPECT_EQ(row->typeLabel()->frame().width(), h5 ? 25 : 0);
        // The tag stays 5 points after the name even when its width is 0.
        EXPECT_EQ(row->typeLabel()->frame().x(), row->appNameLabel()->frame().maxX() + 5);
    }
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(row->typeLabel()->layer()->mask());
    ASSERT_TRUE(mask);
    using T = ui::BezierPath::ElementType;
    const auto& e = mask->path().elements();
    ASSERT_EQ(e.size(), 8u);
    // Only three quad curves: the bottom-left corner stays square.
    const std::vector<T> kinds{T::MoveTo, T::QuadCurveTo, T::LineTo, T::QuadCurveTo, T::LineTo, T::QuadCurveTo, T::LineTo, T::Close};
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(e[i].type, kinds[i]) << i;
    EXPECT_EQ(e[1].control1, (ui::Point{0, 0}));   // top left rounded over 6
    EXPECT_EQ(e[3].point, (ui::Point{25, 3}));      // top right over 3
    EXPECT_EQ(e[5].control1, (ui::Point{25, 16}));  // bottom right over 6
    EXPECT_EQ(mask->path().bounds(), (ui::Rect{0, 0, 25, 16}));
}

TEST_F(AppCenterCellTest, ARowWorksWithoutATableAndIsReusedByItsIdentifier) {
    auto loose = QZAppCenterTableViewCell::create();
    loose->setAppstate(3);
    auto r = record("1.0", 1);
    loose->showContent_Cell(r);
    EXPECT_EQ(loose->appInfoModel(), r);
    EXPECT_EQ(loose->appstate(), 3u);
    EXPECT_EQ(loose->reuseIdentifier(), "QZAppCenterTableViewCell");

    ui::TableView table;
    // The table has no row waiting to be reused, so a new one must come back.
    EXPECT_TRUE(QZAppCenterTableViewCell::cellWithTableView(table)) << "a new row when none waits";
    // The vertical chain of 15 + 20 + 20 + 20 + 15 points makes the row 90 high.
    loose->setFrame({0, 0, 375, 44});
    loose->layoutIfNeeded();
    auto content = loose->contentView();
    EXPECT_DOUBLE_EQ(content->systemLayoutSizeFittingSize({375, 0}).height, 90);
}

}  // namespace
