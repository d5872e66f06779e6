#pragma once

// The row of the settings lists: a title on the left, an accessory container
// on the right (a switch, for example) and the cell's own disclosure
// indicator, over the divider lines of QZDividedLineTableViewCell.
// Main thread only.

#include <cstdint>
#include <memory>

#include "view/QZSmallViews.h"

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

class QZSettingTableViewCell : public QZDividedLineTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZSettingTableViewCell";
    static constexpr double kIndicatorWidth = 23;

    // A cell waiting for reuse under the class name, else a new one (default
    // style, white, no selection highlight).
    static std::shared_ptr<QZSettingTableViewCell> cellWithTableView(ui::TableView& table);
    static std::shared_ptr<QZSettingTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using QZDividedLineTableViewCell::QZDividedLineTableViewCell;

    // System font 14, left-aligned; made on first use.
    std::shared_ptr<ui::Label> titleLabel();
    // Replaces what the accessory container holds with `view` (nothing: empties it).
    void setAccessoryView(std::shared_ptr<ui::View> view);
    std::shared_ptr<ui::View> accessoryView() const { return accessory_; }
    // 1 shows the disclosure indicator (23 points wide); every other type hides it (width 0).
    void setAccessoryType(std::uint64_t type);
    std::uint64_t accessoryType() const { return accessoryType_; }
    std::shared_ptr<ui::View> accessoryContainer() const { return container_; }
    std::shared_ptr<ui::ImageView> indicator() const { return indicator_; }

private:
    void build();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::View> container_, accessory_;
    std::shared_ptr<ui::ImageView> indicator_;
    std::uint64_t accessoryType_ = 0;
};
