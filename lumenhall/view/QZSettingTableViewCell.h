#pragma once

// The row of the settings lists: an optional 24-point icon, a title on the
// left, a detail text on the right, and at the right edge either the cell's
// own disclosure arrow ("settings_more", 8 x 13, in a 23-point indicator 15
// points in from the right) or an accessory view (a switch, for example) in
// the cell's own container, which takes the view's frame size. The cell draws
// its accessory itself: the system cell's accessory type and view stay unset.
// Main thread only.

#include <cstdint>
#include <memory>

#include "view/QZSmallViews.h"

namespace ui {
class Image;
class ImageView;
class Label;
class TableView;
}  // namespace ui

class QZSettingTableViewCell : public QZDividedLineTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZSettingTableViewCell";
    static constexpr double kIndicatorWidth = 23;
    static constexpr double kIconSide = 24;

    // A cell waiting for reuse under the class name, else a new one (default
    // style, white, no selection highlight).
    static std::shared_ptr<QZSettingTableViewCell> cellWithTableView(ui::TableView& table);
    static std::shared_ptr<QZSettingTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using QZDividedLineTableViewCell::QZDividedLineTableViewCell;

    // Made on first use. Title: system font 14, left-aligned; it takes the
    // width the detail leaves. Detail: system font 14, right-aligned, as wide
    // as its text and never squeezed by the title.
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> detailLabel();
    std::shared_ptr<ui::ImageView> icon();
    std::shared_ptr<ui::View> accView();
    std::shared_ptr<ui::View> indicator();

    // The icon's image; with one the icon stands 15 points from the left edge,
    // without one it moves out of the cell (-24) and the title starts at 15.
    const std::shared_ptr<ui::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<ui::Image> image);
    // Replaces what the container holds with `view`, sized to the view's frame
    // (nothing: empties it and gives its width back to the detail text).
    void setAccessoryView(std::shared_ptr<ui::View> view);
    std::shared_ptr<ui::View> accessoryView() const { return accessory_; }
    // 1 shows the disclosure arrow (indicator 23 points wide); every other
    // type hides it (width 0).
    void setAccessoryType(std::uint64_t type);
    std::uint64_t accessoryType() const { return accessoryType_; }

private:
    void qz_settingTableViewCellConstraints();

    std::shared_ptr<ui::Image> image_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> titleLabel_, detailLabel_;
    std::shared_ptr<ui::View> accView_, indicator_, accessory_;
    std::uint64_t accessoryType_ = 0;
};
