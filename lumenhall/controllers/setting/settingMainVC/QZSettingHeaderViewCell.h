#pragma once

// The profile row at the top of the main settings lists: the round avatar,
// the real name, the mobile number (or the unbound notice) and the company
// line "<name> --<code>", over the divider lines whose type the list sets.
// The content is read once, when the row is made: a row the table reuses
// keeps what it showed. The lists decide its height and what a tap does.
// Main thread only.

#include <memory>

#include "view/QZSmallViews.h"

namespace ui {
class ImageView;
class Label;
class TableView;
}  // namespace ui

class QZSettingHeaderViewCell : public QZDividedLineTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZSettingHeaderViewCell";

    // A row waiting for reuse under "QZSettingHeaderViewCell", else a new one without selection highlight.
    static std::shared_ptr<QZSettingHeaderViewCell> cellWithTableView(ui::TableView& table);
    // A new row with its views, layout and content (initWithStyle:reuseIdentifier:).
    static std::shared_ptr<QZSettingHeaderViewCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using QZDividedLineTableViewCell::QZDividedLineTableViewCell;

    // Each made on first use.
    std::shared_ptr<ui::ImageView> headerImage();
    std::shared_ptr<ui::Label> nameLabel();
    std::shared_ptr<ui::Label> phoneLabel();
    std::shared_ptr<ui::Label> companyLabel();
    // The disclosure arrow "RightArrow_H", at the right edge, centred vertically.
    std::shared_ptr<ui::ImageView> arrow();

    void setupUI();
    void setupAttributesForSubViews();
    void setupHeaderInfo();

private:
    std::shared_ptr<ui::ImageView> headerImage_, arrow_;
    std::shared_ptr<ui::Label> nameLabel_, phoneLabel_, companyLabel_;
};
