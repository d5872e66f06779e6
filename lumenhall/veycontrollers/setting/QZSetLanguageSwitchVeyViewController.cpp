/*
 * Runs the alternative language screen. viewDidLoad builds the titles from the automatic entry
 * plus the framework's language titles, reads the stored choice into both the choice in force and
 * the pick, and builds a full-screen table and a disabled save button. Selecting a row moves only
 * the pick and refreshes the list and the button. Saving copies the pick into the choice in force
 * and hands it to qzlanguage::saveChoice, whose completion relocalises this screen on the main
 * loop and then posts the skin-write notification.
 */
#include "veycontrollers/setting/QZSetLanguageSwitchVeyViewController.h"

#include <algorithm>

#include "controllers/setting/settingMainVC/QZLanguageSave.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "view/QZImageTool.h"

void QZSetLanguageSwitchVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZSetLanguageSwitchVeyViewController>(
        "QZSetLanguageSwitchVeyViewController", "ViewController");
}

void QZSetLanguageSwitchVeyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    designScreenHeight_ = kDesignScreenHeight;
    designRowHeight_ = kDesignRowHeight;
    minimumRowHeight_ = kMinimumRowHeight;
    // The automatic entry comes first and the framework's titles follow from row 1; a row's index
    // is what selection stores as the pick.
    titleArray_ = {"跟随系统"};
    titleArray_.insert(titleArray_.end(), std::begin(qzlanguage::kLanguageTitles), std::end(qzlanguage::kLanguageTitles));
    // Both values start from the stored choice, so they are equal and save stays off until a
    // different row is picked.
    languageSwitch_ = static_cast<std::int32_t>(qzlanguage::storedChoice());
    chooseLanguageSwitch_ = languageSwitch_;

    const ui::Size screen = ui::Screen::main().bounds().size;
    tableViewSetLanguage_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width, screen.height},
                                                            ui::TableViewStyle::Plain);
    tableViewSetLanguage_->setAccessibilityIdentifier("tableViewSetLanguage");
    auto self = sharedAs<QZSetLanguageSwitchVeyViewController>();
    tableViewSetLanguage_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableViewSetLanguage_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableViewSetLanguage_->setScrollEnabled(false);
    tableViewSetLanguage_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableViewSetLanguage_->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    view()->addSubview(tableViewSetLanguage_);

    saveButton_ = std::make_shared<ui::Button>(ui::ButtonType::System);
    saveButton_->setAccessibilityIdentifier("saveButton");
    saveButton_->setFrame({0, 0, 50, 46});
    saveButton_->addTarget(self, &QZSetLanguageSwitchVeyViewController::saveTapped, ui::ControlEventTouchUpInside);
    saveButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    // Texts are set here before the button goes into the bar, and set again after each save.
    localizeTexts();
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(saveButton_));
    saveButton_->setTitleColor(ui::Color::gray(), ui::ControlStateNormal);
    // The button stays grey and disabled until a pick differs from the choice in force.
    saveButton_->setEnabled(false);
}

void QZSetLanguageSwitchVeyViewController::localizeTexts() {
    setTitle(QZLocalizedString("QZSetLanguageSwitchViewController_title"));
    const std::string save = QZLocalizedString("QZSetLanguageSwitchViewController_save");
    saveButton_->setTitle(save, ui::ControlStateNormal);
    saveButton_->setTitle(save, ui::ControlStateHighlighted);
}

void QZSetLanguageSwitchVeyViewController::viewWillAppear(bool) {
    ui::ViewController::viewWillAppear(false);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZSetLanguageSwitchVeyViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    const double top = view()->safeAreaInsets().top;
    // Returning when the inset already matches keeps later layout passes from resetting a scrolled
    // offset; an offset of minus the inset puts the first row just below the bar.
    if (tableViewSetLanguage_->contentInset().top == top) return;
    tableViewSetLanguage_->setContentInset({top, 0, 0, 0});
    tableViewSetLanguage_->setContentOffset({0, -top});
}

double QZSetLanguageSwitchVeyViewController::rowHeight() {
    // Scales 88 of 1334 by the view height, with a floor of 44: a 667-point view gives 44, and an
    // 812-point view gives about 53.6.
    return std::max(designRowHeight_ / designScreenHeight_ * view()->bounds().size.height, minimumRowHeight_);
}

long QZSetLanguageSwitchVeyViewController::numberOfRowsInSection(ui::TableView&, long) {
    // Falls back to the choice count while the list is still empty, before viewDidLoad fills it.
    return titleArray_.empty() ? qzlanguage::kChoiceCount : static_cast<long>(titleArray_.size());
}

std::optional<double> QZSetLanguageSwitchVeyViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
    return rowHeight();
}

std::shared_ptr<ui::TableViewCell> QZSetLanguageSwitchVeyViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (cell) {
        auto content = cell->contentView();
        while (!content->subviews().empty()) content->subviews().back()->removeFromSuperview();
    } else {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return showContentWith(cell, indexPath);
}

std::shared_ptr<ui::TableViewCell> QZSetLanguageSwitchVeyViewController::showContentWith(
    const std::shared_ptr<ui::TableViewCell>& cell, const ui::IndexPath& indexPath) {
    const double h = rowHeight();
    const double width = ui::Screen::main().bounds().size.width;
    // A row past the list gets an empty title instead of reading out of range.
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto content = cell->contentView();

    auto title = std::make_shared<ui::Label>();
    title->setFrame({15, 0, 80, h});
    title->setText(row < titleArray_.size() ? titleArray_[row] : std::string());
    title->setTextAlignment(ui::TextAlignment::Left);
    title->setTextColor(ui::Color::black());
    title->setFont(ui::Font::systemFont(16));
    content->addSubview(title);

    auto tick = std::make_shared<ui::ImageView>();
    tick->setAccessibilityIdentifier("checkImgView");
    // A square half the row height, centred vertically, 20 points from the right edge: at h 44 the
    // frame is x width minus 42, y 11, size 22.
    tick->setFrame({width - 20 - h / 2, h / 4, h / 2, h / 2});
    if (indexPath.row == chooseLanguageSwitch_) tick->setImage(QZImageTool::imageFormBundleImageName("ic_selected"));
    content->addSubview(tick);

    // The last row's line runs the full width; the other rows' lines start 15 points in, under the
    // title.
    const bool last = indexPath.row == static_cast<long>(titleArray_.size()) - 1;
    auto line = std::make_shared<ui::View>();
    line->setAccessibilityIdentifier("line");
    line->setBackgroundColor(ui::Color::rgb(221, 221, 221));
    line->setFrame(last ? ui::Rect{0, h - 1, width, 1} : ui::Rect{15, h - 1, width - 15, 1});
    content->addSubview(line);
    return cell;
}

void QZSetLanguageSwitchVeyViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // An out-of-range row leaves the pick unchanged, but the list and the button still refresh.
    if (indexPath.row >= 0 && indexPath.row < qzlanguage::kChoiceCount)
        chooseLanguageSwitch_ = static_cast<std::int32_t>(indexPath.row);
    table.reloadData();
    // Picking the choice in force again turns the button grey and off.
    const bool changed = chooseLanguageSwitch_ != languageSwitch_;
    saveButton_->setTitleColor(changed ? qzcolor::skinColor("navBarLeftButtonColor") : ui::Color::gray(),
                               ui::ControlStateNormal);
    saveButton_->setEnabled(changed);
}

void QZSetLanguageSwitchVeyViewController::finishSettingLanguage() {
    // The pick becomes the choice in force before saving, so later picks are compared with the new
    // value.
    languageSwitch_ = chooseLanguageSwitch_;
    std::weak_ptr<QZSetLanguageSwitchVeyViewController> weak = sharedAs<QZSetLanguageSwitchVeyViewController>();
    // The screen's own texts follow the new language before the others hear of it.
    qzlanguage::saveChoice(sharedAs<QZSetLanguageSwitchVeyViewController>(), languageSwitch_, [weak] {
        // Posted to the main loop, so both steps run there whatever thread calls back; the
        // notification goes out even if the screen has closed.
        dispatch::mainloop::post([weak] {
            if (auto self = weak.lock()) self->localizeTexts();
            qzlanguage::postSkinWriteFinish();
        });
    });
}
