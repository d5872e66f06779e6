/*
 * Builds the wallpaper grid's cell in two steps. create makes the thumbnail, the mark and the
 * title label, and viewSetup then adds them to the content view with constraints. imageViewData,
 * textLableData and seletedCell fill in each item when the cell is used.
 */
#include "controllers/setting/wallpaper/QZWallpaperCollectionViewCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "view/QZImageTool.h"

// viewSetup dereferences all three views, so they are created before it runs.
std::shared_ptr<QZWallpaperCollectionViewCell> QZWallpaperCollectionViewCell::create(const ui::Rect& frame) {
    auto cell = std::make_shared<QZWallpaperCollectionViewCell>(frame);
    cell->imageView_ = std::make_shared<ui::ImageView>();
    cell->imageView_->setAccessibilityIdentifier("imageView");
    cell->selectedImgView_ = std::make_shared<ui::ImageView>();
    cell->selectedImgView_->setAccessibilityIdentifier("selectedImgView");
    cell->textLable_ = std::make_shared<ui::Label>();
    cell->textLable_->setAccessibilityIdentifier("textLable");
    cell->viewSetup();
    return cell;
}

void QZWallpaperCollectionViewCell::viewSetup() {
    auto content = contentView();
    content->addSubview(imageView_);
    // The thumbnail fills the content view except its bottom 25 points. The 20-point title sits at
    // the very bottom, so a 5-point gap separates the two.
    imageView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().top().right().equalTo(content);
        make.bottom().equalTo(content).offset(-25);
    });

    selectedImgView_->setBackgroundColor(ui::Color::clear());
    selectedImgView_->setImage(QZImageTool::imageFormBundleImageName("ic_float"));
    content->addSubview(selectedImgView_);
    // The mark is a 24-point square pinned to the top-right corner, on top of the thumbnail.
    selectedImgView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.width().height().equalTo(24);
        make.right().top().equalTo(content);
    });

    textLable_->setBackgroundColor(ui::Color::clear());
    textLable_->setTextColor(ui::Color::black());
    textLable_->setTextAlignment(ui::TextAlignment::Center);
    textLable_->setFont(ui::Font::systemFont(14));
    content->addSubview(textLable_);
    textLable_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().bottom().equalTo(content);
        make.height().equalTo(20);
    });
}

void QZWallpaperCollectionViewCell::imageViewData(std::shared_ptr<ui::Image> image) {
    imageView_->setImage(std::move(image));
}

void QZWallpaperCollectionViewCell::textLableData(const std::string& text) { textLable_->setText(text); }

// The mark is hidden, not removed, so one cell can toggle it again and again as it is reused.
void QZWallpaperCollectionViewCell::seletedCell(bool selected) { selectedImgView_->setHidden(!selected); }
