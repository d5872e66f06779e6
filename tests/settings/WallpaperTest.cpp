// The wallpaper catalogue and its chooser: the first choice stored for a
// user, unknown and odd stored entries, separate users, indexes outside the
// catalogue, the grid's geometry and tick, confirming (the delegate told, the
// list's row and the home screen's notification), and confirming the entry
// choice, which does nothing.

#include <gtest/gtest.h>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"
#include "controllers/setting/wallpaper/QZWallpaperCollectionViewCell.h"
#include "controllers/setting/wallpaper/QZWallpaperModel.h"
#include "controllers/setting/wallpaper/QZWallpaperViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/session/SessionFixture.h"
#include "view/QZSettingTableViewCell.h"

namespace {

using namespace session_test;
namespace uit = test::uitest;
using foundation::Value;

class WallpaperTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        signIn();
    }
    // The settings list with the chooser pushed from its wallpaper row.
    void openChooser() {
        list_ = std::make_shared<QZMainSettingsViewController>();
        nav_ = std::make_shared<ui::NavigationController>(list_);
        window_->setRootViewController(nav_);
        uit::settle();
        list_->tableViewSetting()->userSelectRowAtIndexPath({2, 1});
        uit::advance(1);
        chooser_ = std::dynamic_pointer_cast<QZWallpaperViewController>(nav_->topViewController());
        ASSERT_TRUE(chooser_);
        window_->layoutIfNeeded();
        chooser_->mainCollectionView()->layoutIfNeeded();
    }
    std::shared_ptr<QZWallpaperCollectionViewCell> item(long index) {
        return std::dynamic_pointer_cast<QZWallpaperCollectionViewCell>(
            chooser_->mainCollectionView()->cellForItemAtIndexPath({0, index}));
    }
    std::vector<long> ticked() {
        std::vector<long> out;
        for (long i = 0; i < 12; ++i)
            if (auto cell = item(i); cell && !cell->selectedImgView()->isHidden()) out.push_back(i);
        return out;
    }
    std::string rowDetail() {
        for (const auto& cell : list_->tableViewSetting()->visibleCells())
            if (cell->accessibilityIdentifier() == "wallpaperRow")
                return std::dynamic_pointer_cast<QZSettingTableViewCell>(cell)->detailLabel()->text();
        return "<no row>";
    }
    void confirm() {
        chooser_->sureButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        uit::advance(1);
    }

    std::shared_ptr<QZMainSettingsViewController> list_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<QZWallpaperViewController> chooser_;
};

TEST_F(WallpaperTest, CatalogueAndStoredChoice) {
    EXPECT_EQ(QZWallpaperModel::imgNameArray(),
              (std::vector<std::string>{"rynbg", "bizhi1", "bizhi7", "bizhi3", "bizhi4", "bizhi5", "bizhi8", "bizhi2",
                                        "bizhi6", "bizhi9", "bizhi10", "bizhi11"}));
    EXPECT_EQ(QZWallpaperModel::titleArray().size(), 12u);
    EXPECT_EQ(QZWallpaperModel::titleArray()[2], "Sky");

    // Nothing stored: "bizhi5", stored for the user by the first reader.
    EXPECT_FALSE(store().wallpaperNameSelected());
    EXPECT_EQ(QZWallpaperModel::seletedImgName(), "bizhi5");
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("bizhi5"));
    EXPECT_EQ(QZWallpaperModel::seletedImgTitleName(), "Night sky");

    // Two users keep their own choice.
    QZWallpaperModel::seletedWallpaperAtIndex(2);
    store().setClientUserId("u8");
    EXPECT_EQ(QZWallpaperModel::seletedItem(), 5);
    QZWallpaperModel::seletedWallpaperAtIndex(11);
    store().setClientUserId("u7");
    EXPECT_EQ(QZWallpaperModel::seletedImgName(), "bizhi7");
    store().setClientUserId("u8");
    EXPECT_EQ(QZWallpaperModel::seletedImgName(), "bizhi11");

    // Indexes outside the catalogue store nothing.
    for (long index : {12L, -1L, 1000L}) QZWallpaperModel::seletedWallpaperAtIndex(index);
    EXPECT_EQ(QZWallpaperModel::seletedImgName(), "bizhi11");

    // A name the catalogue lacks: past every index, the default image and title.
    store().setWallpaperNameSelected(std::string("bizhi99"));
    EXPECT_GE(QZWallpaperModel::seletedItem(), 12);
    EXPECT_EQ(QZWallpaperModel::seletedImgName(), "rynbg");
    EXPECT_EQ(QZWallpaperModel::seletedImgTitleName(), "Default");

    // An entry that is no text reads as none.
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(defaults.setObject(Value::dict({{"u8", Value(7)}}), "__QZWallpaperNameSeleted_"));
    EXPECT_EQ(QZWallpaperModel::seletedImgName(), "bizhi5");

    // Nobody signed in: nothing stored, index 5.
    store().setClientUserId("");
    defaults.removeObjectForKey("__QZWallpaperNameSeleted_");
    EXPECT_EQ(QZWallpaperModel::seletedItem(), 5);
    QZWallpaperModel::seletedWallpaperAtIndex(3);
    EXPECT_TRUE(defaults.objectForKey("__QZWallpaperNameSeleted_").isNothing());
}

TEST_F(WallpaperTest, GridTicksTheChoiceAndConfirmStoresIt) {
    ui::Screen::main().setSize({375, 667});
    QZWallpaperModel::seletedWallpaperAtIndex(0);
    int changed = 0;
    auto observer = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, "QZWallPaperChangedNotification", [&](const foundation::Notification&) { ++changed; });
    openChooser();
    EXPECT_EQ(chooser_->title(), "Wallpaper");
    const auto& layout = chooser_->mainCollectionView()->layout();
    EXPECT_EQ(layout.itemSize, (ui::Size{107, 190}));
    EXPECT_EQ(chooser_->mainCollectionView()->numberOfItemsInSection(0), 12);
    EXPECT_EQ(chooser_->sureButton()->frame().size, (ui::Size{240, 44}));
    EXPECT_EQ(ticked(), std::vector<long>{0});
    ASSERT_TRUE(item(2));
    EXPECT_EQ(item(2)->imageView()->image()->name(), "bizhi7");

    // A tap moves the tick and stores nothing.
    chooser_->mainCollectionView()->userSelectItemAtIndexPath({0, 2});
    uit::settle();
    EXPECT_EQ(ticked(), std::vector<long>{2});
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("rynbg"));

    confirm();
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("bizhi7"));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(nav_->topViewController(), list_) << "back on the list";
    EXPECT_EQ(rowDetail(), "Sky");
    EXPECT_EQ(hudTexts(), std::vector<std::string>{});  // the short notice is an overlay, not a HUD

    // Confirming the choice the chooser opened with does nothing; the screen stays.
    openChooser();
    EXPECT_EQ(ticked(), std::vector<long>{2});
    confirm();
    EXPECT_EQ(nav_->topViewController(), chooser_);
    EXPECT_EQ(changed, 1);

    // Back without confirming stores nothing.
    chooser_->mainCollectionView()->userSelectItemAtIndexPath({0, 4});
    nav_->popViewControllerAnimated(false);
    uit::settle();
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("bizhi7"));
}

TEST_F(WallpaperTest, UnknownStoredNameTicksNothingAndConfirmDoesNothing) {
    store().setWallpaperNameSelected(std::string("gone"));
    openChooser();
    EXPECT_TRUE(ticked().empty());
    confirm();
    EXPECT_EQ(nav_->topViewController(), chooser_);
    EXPECT_EQ(store().wallpaperNameSelected(), std::optional<std::string>("gone"));
}

}  // namespace
