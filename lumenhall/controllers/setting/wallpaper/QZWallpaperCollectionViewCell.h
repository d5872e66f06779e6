#pragma once

// An item of the wallpaper grid: the thumbnail, its title in the 25 points
// under it, and the mark "ic_float" in the top-right corner on the chosen
// wallpaper. A new cell shows the mark until seletedCell says otherwise.
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Forward.h"

class QZWallpaperCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "wallpaperCellIdentifier";

    // A new cell with its three views laid out (initWithFrame:).
    static std::shared_ptr<QZWallpaperCollectionViewCell> create(const ui::Rect& frame = {});
    using ui::CollectionViewCell::CollectionViewCell;

    void viewSetup();
    void imageViewData(std::shared_ptr<ui::Image> image);
    void textLableData(const std::string& text);
    // Shows the chosen mark for true, hides it for false.
    void seletedCell(bool selected);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& selectedImgView() const { return selectedImgView_; }
    const std::shared_ptr<ui::Label>& textLable() const { return textLable_; }

private:
    std::shared_ptr<ui::ImageView> imageView_, selectedImgView_;
    std::shared_ptr<ui::Label> textLable_;
};
