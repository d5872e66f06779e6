// The plist-driven settings lists, plain and alternative: geometry on three
// phone sizes, what each section shows and opens, and settings trees that
// are longer, missing, malformed or huge.

#include <gtest/gtest.h>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/setting/settingMainVC/QZMainSettingViewController.h"
#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/session/SessionFixture.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veycontrollers/setting/settingMainVC/QZMainSettingVeyViewController.h"

namespace {

using namespace session_test;
namespace uit = test::uitest;
namespace fs = std::filesystem;
using foundation::Value;

class PlistSettingsScreenTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        shell::registerPlaceholderScreens();
        signIn();
        store().setUserRealName("Zoe Li");
        store().setLoginCompanyName("Dorlo Ltd");
        realBundle_ = foundation::bundle::mainBundlePath();
    }
    void TearDown() override {
        foundation::bundle::setMainBundlePath(realBundle_);
        ui::Screen::main().usePhone();
        SessionFixture::TearDown();
    }

    // A bundle of the real resources with `tree` as the settings tree (nothing: no tree).
    void useTree(const std::optional<std::string>& tree) {
        // The settings plist is the only real resource left out; every other entry is symlinked
        // in, so only the tree under test differs. With nothing given, the bundle has no
        // QZSettingMain.plist at all. create_directories accepts an existing directory, but
        // create_symlink throws on an existing link, so a second call needs the bundle removed
        // first.
        const auto bundle = root() / "bundle";
        fs::create_directories(bundle);
        for (const auto& entry : fs::directory_iterator(realBundle_))
            if (entry.path().filename() != "QZSettingMain.plist")
                fs::create_symlink(entry.path(), bundle / entry.path().filename());
        // ASSERT_TRUE inside this void helper returns only from useTree. A failed write therefore
        // leaves the main bundle path unchanged.
        if (tree) {
            ASSERT_TRUE(foundation::files::writeFileAtomic(bundle / "QZSettingMain.plist", *tree));
        }
        // The bundle is switched only once it is complete, so screens built afterwards read the
        // new tree.
        foundation::bundle::setMainBundlePath(bundle);
    }

    // Each call builds a new screen as the root of a new navigation controller and replaces the
    // window's root. navigation_ keeps that controller so tests can count what a tap pushed.
    template <class Screen>
    std::shared_ptr<Screen> show() {
        auto screen = std::make_shared<Screen>();
        navigation_ = std::make_shared<ui::NavigationController>(screen);
        window_->setRootViewController(navigation_);
        uit::settle();
        return screen;
    }
    // Yields null when the table returns no cell or a cell of another class, because
    // dynamic_pointer_cast fails quietly.
    static std::shared_ptr<QZSettingMainTableViewCell> cell(QZMainSettingViewController& screen, long section, long row = 0) {
        return std::dynamic_pointer_cast<QZSettingMainTableViewCell>(
            screen.tableViewSetting()->cellForRowAtIndexPath({section, row}));
    }

    fs::path realBundle_;
    std::shared_ptr<ui::NavigationController> navigation_;
};

// Each phone size gets a fresh screen, because the screen size is set before show() builds the
// table.
TEST_F(PlistSettingsScreenTest, GeometryOnThreePhones) {
    // Heights scale design pixels against 1334. For example, 375x667 gives header row 199/1334*667
    // = 99.5, plain row 88/1334*667 = 44 and section 0 header 20/1334*667 + 1 = 11. The 812-high
    // phone sizes its header row from 812 - 134 = 678, which is about 101.1. The avatar initial's
    // font is 24 on the 320-wide phone and 26 elsewhere.
    const struct {
        double w, h;
        double headerRow, row, header0Plain, avatarFont;
    } cases[] = {
        {375, 667, 199.0 / 1334 * 667, 88.0 / 1334 * 667, 20.0 / 1334 * 667 + 1, 26},
        {375, 812, 199.0 / 1334 * (812 - 134), 88.0 / 1334 * 812, 20.0 / 1334 * 812 + 1, 26},
        {320, 568, 199.0 / 1334 * 568, 88.0 / 1334 * 568, 20.0 / 1334 * 568 + 1, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        ui::Screen::main().setSize({c.w, c.h});
        auto plain = show<QZMainSettingViewController>();
        auto table = plain->tableViewSetting();
        EXPECT_EQ(table->frame(), (ui::Rect{0, 0, c.w, c.h}));
        EXPECT_NEAR(table->rectForRowAtIndexPath({0, 0}).height(), c.headerRow, 1e-9);
        // Section 3 is a plain navigation row, so it shows the ordinary row height.
        EXPECT_NEAR(table->rectForRowAtIndexPath({3, 0}).height(), c.row, 1e-9);
        // The section's height minus its row and 0.01 leaves the header above section 0, checked
        // to 1e-6.
        EXPECT_NEAR(table->rectForSection(0).height() - c.headerRow - 0.01, c.header0Plain, 1e-6);
        auto header = cell(*plain, 0)->headerView();
        ASSERT_TRUE(header);
        // The header view's frame subtracts 134 on every screen.
        EXPECT_NEAR(header->frame().height(), 199.0 / 1334 * (c.h - 134), 1e-9);
        header->layoutIfNeeded();
        const auto avatar = header->imageViewHead()->frame();
        // The grid is computed in float before widening, so the expected avatar top carries float
        // rounding. 134 is removed only for the 812-high phone.
        const double grid = static_cast<float>(c.h == 812 ? c.h - 134 : c.h) * 0.14917540550231934f;
        // The avatar is 30/750 of the width from the left and 120/750 wide, e.g. 15 and 60 on 375,
        // or 12.8 and 51.2 on 320. The corner radius of half that width makes it round.
        EXPECT_NEAR(avatar.minX(), 30.0 / 750 * c.w, 1e-9);
        EXPECT_NEAR(avatar.minY(), 39.0 / 199 * grid, 1e-9);
        EXPECT_NEAR(avatar.width(), 120.0 / 750 * c.w, 1e-9);
        EXPECT_NEAR(header->imageViewHead()->layer()->cornerRadius(), avatar.width() / 2, 1e-9);
        const auto initial = header->imageTextLabel()->frame();
        EXPECT_NEAR(initial.midX(), avatar.midX(), 1e-9);
        EXPECT_NEAR(initial.midY(), avatar.midY(), 1e-9);
        EXPECT_EQ(header->imageTextLabel()->font().size, c.avatarFont);
        // "Z" is the first letter of the real name stored in SetUp.
        EXPECT_EQ(header->imageTextLabel()->text(), "Z");
        EXPECT_EQ(header->userName()->text(), "Zoe Li");
        EXPECT_EQ(header->apartment()->text(), "Dorlo Ltd") << "the stored company, not the tree's value";
        // Rows 2-4 of a section are inset 50 on the left; others none.
        EXPECT_EQ(cell(*plain, 1)->separatorInset().left, 0);

        // The second show() replaces the plain list in the window.
        auto vey = show<QZMainSettingVeyViewController>();
        EXPECT_NEAR(vey->tableViewSetting()->rectForSection(0).height(), c.headerRow + 0.01, 1e-6) << "no header above 0";
        // Section 1's header in the alternative list is 20/1334*h with no +1, e.g. 10 on the
        // 667-high phone.
        EXPECT_NEAR(vey->tableViewSetting()->rectForSection(1).height() - c.row - 0.01, 20.0 / 1334 * c.h, 1e-6);
    }
}

TEST_F(PlistSettingsScreenTest, SectionsShowAndOpenTheirScreens) {
    using Open = std::optional<std::string>;
    // Cases follow the shipped tree's eight sections. Section 5 stays put in the plain list but
    // opens About in the alternative one, and log-out is at 6 in the plain list and 7 in the
    // alternative list.
    const struct {
        bool vey;
        long section;
        const char* caption;  // of a navigation row
        Open opens;           // pushed class; "alert": the log-out confirmation; nothing: stays
    } cases[] = {
        {false, 0, nullptr, std::nullopt},
        {false, 1, "Account and safety", "QZAccountAndSafeViewController"},
        {false, 2, "Language", "QZSetLanguageSwitchViewController"},
        {false, 3, "Download the app", "QZGetQACodeViewController"},
        {false, 4, "Support", "QZSupportViewController"},
        {false, 5, nullptr, std::nullopt},
        {false, 6, nullptr, "alert"},
        {false, 7, nullptr, std::nullopt},
        {true, 1, "Account and safety", "QZAccountAndSafeVeyViewController"},
        {true, 2, "Language", "QZSetLanguageSwitchVeyViewController"},
        {true, 3, "Download the app", "QZGetQACodeVeyViewController"},
        {true, 4, "Support", "QZSupportVeyViewController"},
        {true, 5, "About", "QZAboutVeyViewController"},
        {true, 6, nullptr, std::nullopt},
        {true, 7, nullptr, "alert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.vey ? "vey " : "plain ") + std::to_string(c.section));
        std::shared_ptr<QZMainSettingViewController> screen;
        if (c.vey) screen = show<QZMainSettingVeyViewController>();
        else screen = show<QZMainSettingViewController>();
        // This test never calls useTree, so both lists read the real bundle's tree.
        ASSERT_EQ(screen->tableViewSetting()->numberOfSections(), 8) << "the shipped tree";
        auto row = cell(*screen, c.section);
        ASSERT_TRUE(row);
        if (c.caption) {
            ASSERT_TRUE(row->cellView());
            EXPECT_EQ(row->cellView()->cellLabel()->text(), c.caption);
            EXPECT_EQ(row->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        // The simulated tap is settled so that any push or presentation has finished before
        // checking.
        screen->tableViewSetting()->userSelectRowAtIndexPath({c.section, 0});
        uit::settle();
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        // An optional compared with a string is false when empty, so a case with no screen skips
        // this branch.
        if (c.opens == "alert") {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->attributedTitle()->string(), "Log out of this account?");
        } else if (c.opens) {
            // Exactly two controllers means the list itself plus one pushed screen.
            ASSERT_EQ(navigation_->viewControllers().size(), 2u);
            EXPECT_EQ(navigation_->topViewController()->className(), *c.opens);
        } else {
            EXPECT_FALSE(alert);
            EXPECT_EQ(navigation_->viewControllers().size(), 1u);
        }
    }
    // The version row, the log-out row and the empty eighth of the plain list.
    auto plain = show<QZMainSettingViewController>();
    // The version row shows "V" followed by the app version.
    EXPECT_EQ(cell(*plain, 5)->editionView()->labelCurEdition()->text(), "V" + QZGlobalValue::appVersion());
    EXPECT_EQ(cell(*plain, 6)->logOutView()->labelLogOut()->text(), "Log out");
    EXPECT_TRUE(cell(*plain, 7)->contentView()->subviews().empty());
    EXPECT_EQ(plain->title(), "Settings");
    EXPECT_EQ(plain->navigationItem()->backBarButtonItem()->title(), "Back");
    // The plain list does not scroll, even with the eight-section tree.
    EXPECT_FALSE(plain->tableViewSetting()->isScrollEnabled());
}

TEST_F(PlistSettingsScreenTest, LongerMissingAndMalformedTrees) {
    // Dereferences the serialisation's result unchecked, so every tree built here is assumed to
    // serialise.
    auto plist = [](const Value& tree) { return *tree.toXmlPlist(); };
    const Value row = Value::dict({{"cellLabel", Value("x")}});
    // A section is an array of `rows` copies of the same one-label row.
    auto section = [&](std::size_t rows) { return Value(Value::Array(rows, row)); };

    // Nine sections of five rows: the extra sections get a zero frame and no view; rows 2-4 are inset.
    Value::Array nine(9, section(5));
    useTree(plist(Value(nine)));
    auto screen = show<QZMainSettingViewController>();
    auto table = screen->tableViewSetting();
    // All nine sections are kept with five rows each, beyond the shipped eight.
    ASSERT_EQ(table->numberOfSections(), 9);
    EXPECT_EQ(table->numberOfRowsInSection(8), 5);
    // Tapping a row in an extra section neither pushes nor presents anything.
    screen->tableViewSetting()->userSelectRowAtIndexPath({8, 0});
    uit::settle();
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    EXPECT_FALSE(screen->presentedViewController());

    const struct {
        const char* name;
        std::optional<std::string> tree;
        long sections;
    } trees[] = {
        {"missing", std::nullopt, 0},
        {"root a dictionary", plist(Value::dict({{"a", Value(1)}})), 0},
        {"not a plist", std::string("\x01\x02garbage"), 0},
        {"empty", plist(Value(Value::Array{})), 0},
        {"a section that is no array", plist(Value(Value::Array{Value(3), section(1)})), 2},
    };
    for (const auto& t : trees) {
        SCOPED_TRACE(t.name);
        // Removing the previous bundle lets useTree recreate its symlinks and leaves no stale
        // plist for the "missing" case.
        fs::remove_all(root() / "bundle");
        useTree(t.tree);
        auto s = show<QZMainSettingViewController>();
        EXPECT_EQ(s->tableViewSetting()->numberOfSections(), t.sections);
        // Only the two-section case checks rows: a section given as the number 3 reports zero
        // rows.
        if (t.sections == 2) {
            EXPECT_EQ(s->tableViewSetting()->numberOfRowsInSection(0), 0);
        }
    }
}

TEST_F(PlistSettingsScreenTest, BadRowsAreShownWithoutTheirValues) {
    // 1 << 20 gives a one-mebibyte name and label of 'w'.
    const std::string huge(1 << 20, 'w');
    Value::Array tree{
        Value(Value::Array{Value(42)}),                                                         // a row that is a number
        Value(Value::Array{Value::dict({{"cellLabel", Value(Value::Array{Value(1)})}})}),       // a value of the wrong kind
        Value(Value::Array{Value::dict({{"cellLabel", Value(huge)}, {"imageViewCell", Value("nope")}})}),
        Value(Value::Array(10000, Value::dict({{"cellLabel", Value("many")}}))),
    };
    useTree(*Value(tree).toXmlPlist());
    // The huge real name makes the header's initial "w".
    store().setUserRealName(huge);
    auto screen = show<QZMainSettingVeyViewController>();
    auto header = cell(*screen, 0)->headerView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->imageTextLabel()->text(), "w") << "the name's initial, also for a row that failed";
    EXPECT_FALSE(header->imageViewHead()->image());
    auto wrongKind = cell(*screen, 1);
    // The row whose cellLabel is an array shows "Account and safety" rather than any value taken
    // from the tree.
    EXPECT_EQ(wrongKind->cellView()->cellLabel()->text(), "Account and safety");
    // A section of 10000 rows is counted in full.
    EXPECT_EQ(screen->tableViewSetting()->numberOfRowsInSection(3), 10000);
    EXPECT_FALSE(cell(*screen, 2)->cellView()->imageViewCell()->image()) << "an image name that finds nothing";
}

}  // namespace
