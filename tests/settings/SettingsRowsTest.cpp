// The profile row of the settings lists and the wallpaper grid's item: what
// they show, their layout, and what a reused one keeps.

#include <gtest/gtest.h>

#include "controllers/setting/settingMainVC/QZSettingHeaderViewCell.h"
#include "controllers/setting/wallpaper/QZWallpaperCollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/QZImageTool.h"

namespace {

using namespace settingstest;

class SettingsRowsTest : public SettingsTest {
protected:
    // The client user id is in the store before any row is built. The profile fields are set by
    // each test.
    void SetUp() override {
        SettingsTest::SetUp();
        store().setClientUserId(std::string("u-7"));
    }
    // A row laid out at the list's width and the height it needs.
    std::shared_ptr<QZSettingHeaderViewCell> header(ui::TableView& table) {
        auto cell = QZSettingHeaderViewCell::cellWithTableView(table);
        cell->setFrame({0, 0, 375, 100});
        cell->layoutIfNeeded();
        return cell;
    }
};

// Each case gives the stored phone, company name and company code, any of which may be absent,
// along with the texts the row should show. An absent or empty phone shows the localized unbound
// notice instead. The company line is the name, " --" and the code, with each missing part left
// empty. Nothing at all gives " --", and a name alone gives the name followed by " --".
TEST_F(SettingsRowsTest, TheHeaderRowShowsTheProfileOrItsNotices) {
    const struct {
        std::optional<std::string> phone, companyName, companyCode;
        std::string phoneText, companyText;
    } cases[] = {
        {"13800138000", "Dorlo 信息", "ryn_dorlo", "13800138000", "Dorlo 信息 --ryn_dorlo"},
        {std::nullopt, std::nullopt, std::nullopt, QZLocalizedString("QZMainSettingsViewController_unbound_phone"), " --"},
        {"", "Dorlo", std::nullopt, QZLocalizedString("QZMainSettingsViewController_unbound_phone"), "Dorlo --"},
        {"1", std::nullopt, "ryn_dorlo", "1", " --ryn_dorlo"},
    };
    // One table serves every case. Each row built here shows the store values set just before it.
    ui::TableView table;
    for (const auto& c : cases) {
        store().setUserRealName(std::string("张三"));
        store().setUserPhoneNumber(c.phone);
        store().setLoginCompanyName(c.companyName);
        store().setLoginCompanyCode(c.companyCode);
        auto cell = header(table);
        EXPECT_EQ(cell->nameLabel()->text(), "张三");
        EXPECT_EQ(cell->phoneLabel()->text(), c.phoneText);
        EXPECT_EQ(cell->companyLabel()->text(), c.companyText);
        // The avatar always has an image, even though no avatar is ever stored.
        EXPECT_TRUE(cell->headerImage()->image());
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    }
    // The notice must differ from its key. This way the unbound cases above compare against a
    // translated text and cannot match only because both sides give the same string.
    EXPECT_NE(QZLocalizedString("QZMainSettingsViewController_unbound_phone"), "QZMainSettingsViewController_unbound_phone");
}

// The 44 by 44 avatar at (30, 28) is vertically centred in the 100-high row, since 28 + 22 = 50,
// and its corner radius of half its side makes it round. The labels start at 89 = 30 + 44 + 15 and
// stop 15 short of the right edge, so each is 375 - 15 - 89 = 271 wide. They sit at y 20, 46 and
// 68.
TEST_F(SettingsRowsTest, TheHeaderRowLaysOutTheAvatarAndThreeLines) {
    store().setUserRealName(std::string("李四"));
    ui::TableView table;
    auto cell = header(table);
    EXPECT_EQ(cell->reuseIdentifier(), "QZSettingHeaderViewCell");
    EXPECT_EQ(cell->headerImage()->frame(), (ui::Rect{30, 28, 44, 44}));
    EXPECT_EQ(cell->headerImage()->layer()->cornerRadius(), 22);
    EXPECT_EQ(cell->nameLabel()->frame(), (ui::Rect{89, 20, 375 - 15 - 89, 18}));
    EXPECT_EQ(cell->phoneLabel()->frame(), (ui::Rect{89, 46, 375 - 15 - 89, 14}));
    EXPECT_EQ(cell->companyLabel()->frame(), (ui::Rect{89, 68, 375 - 15 - 89, 14}));
    EXPECT_EQ(cell->nameLabel()->font().size, 16);
    EXPECT_EQ(cell->phoneLabel()->textColor(), ui::Color::rgb(102, 102, 102));
    EXPECT_EQ(cell->companyLabel()->font().size, 12);
}

// A list of one profile row, as the settings lists build it.
class OneHeaderRow : public ui::TableViewDataSource {
public:
    long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override {
        return QZSettingHeaderViewCell::cellWithTableView(table);
    }
};

// The store changes between the two loads, yet the reused row still shows the first name and
// phone. The row fills its labels when it is made, not each time the table hands it out. A row
// made by create() after the change shows the new name and, because the phone is now empty, the
// unbound notice.
TEST_F(SettingsRowsTest, AReusedHeaderRowKeepsWhatItShowed) {
    store().setUserRealName(std::string("王五"));
    store().setUserPhoneNumber(std::string("13900000000"));
    auto source = std::make_shared<OneHeaderRow>();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 375, 300});
    // A row height of 100 matches the frame that header() uses.
    table->setRowHeight(100);
    table->setDataSource(source);
    table->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<QZSettingHeaderViewCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    store().setUserRealName(std::string("赵六"));
    store().setUserPhoneNumber(std::string());
    table->reloadData();
    table->layoutIfNeeded();
    auto reused = std::dynamic_pointer_cast<QZSettingHeaderViewCell>(table->cellForRowAtIndexPath({0, 0}));
    // The same object comes back, so the texts checked next were never refilled.
    ASSERT_EQ(reused, first);
    EXPECT_EQ(reused->nameLabel()->text(), "王五");
    EXPECT_EQ(reused->phoneLabel()->text(), "13900000000");
    auto fresh = QZSettingHeaderViewCell::create();
    EXPECT_EQ(fresh->nameLabel()->text(), "赵六");
    EXPECT_EQ(fresh->phoneLabel()->text(), QZLocalizedString("QZMainSettingsViewController_unbound_phone"));
}

// At 100 by 175, the thumbnail takes the top 150 points and the label takes 155 to 175, the full
// width. The 24-point mark sits in the top right corner at x 76 = 100 - 24.
TEST_F(SettingsRowsTest, TheWallpaperCellShowsItsItemAndTheMark) {
    auto cell = QZWallpaperCollectionViewCell::create({0, 0, 100, 175});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->imageView()->frame(), (ui::Rect{0, 0, 100, 150}));
    EXPECT_EQ(cell->selectedImgView()->frame(), (ui::Rect{76, 0, 24, 24}));
    EXPECT_EQ(cell->textLable()->frame(), (ui::Rect{0, 155, 100, 20}));
    ASSERT_TRUE(cell->selectedImgView()->image()) << "ic_float is in the bundle";
    EXPECT_FALSE(cell->selectedImgView()->isHidden()) << "shown until told otherwise";

    auto picture = QZImageTool::imageWithColor(ui::Color::blue(), 100, 150);
    // imageViewData and textLableData set the thumbnail and the label. seletedCell(false) hides
    // the mark and seletedCell(true) shows it again.
    cell->imageViewData(picture);
    cell->textLableData("蓝");
    cell->seletedCell(false);
    EXPECT_EQ(cell->imageView()->image(), picture);
    EXPECT_EQ(cell->textLable()->text(), "蓝");
    EXPECT_TRUE(cell->selectedImgView()->isHidden());
    cell->seletedCell(true);
    EXPECT_FALSE(cell->selectedImgView()->isHidden());
    // The subviews sit above the thumbnail, in the order they were added.
    const auto& views = cell->contentView()->subviews();
    ASSERT_EQ(views.size(), 3u);
    // The mark is the middle one of the three subviews.
    EXPECT_EQ(views[1], cell->selectedImgView());
}

}  // namespace
