#pragma once

// One input row of the login screen: an icon, a text field and an accessory
// button (QZLoginButton) at the right, with a thin divider at the bottom. The
// screen sets the icon, the field's texts and the button's type and actions;
// the cell only lays them out. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class TableView;
class TextField;
}  // namespace ui

class QZLoginButton;

class QZLoginTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QZLoginTableViewCell";

    QZLoginTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    // A waiting cell of the table, else a new one (default style, no selection style).
    static std::shared_ptr<QZLoginTableViewCell> cellWithTableView(ui::TableView& tableView);

    std::shared_ptr<ui::ImageView> imgView();
    std::shared_ptr<ui::TextField> textField();
    std::shared_ptr<QZLoginButton> accBtn();
    std::shared_ptr<ui::View> dividerLine();
    void setDividerLine(std::shared_ptr<ui::View> line) { dividerLine_ = std::move(line); }

    // Adds the four views to the content view and lays them out; once, on
    // the first use of the cell (views cannot be added while constructing).
    void qz_loginTableViewCellConstraints();

private:
    // The accessory button's own action: nothing (the screen adds its actions).
    void accBtnClicked(ui::Control& sender) {}

    bool built_ = false;
    std::shared_ptr<ui::ImageView> imgView_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<QZLoginButton> accBtn_;
    std::shared_ptr<ui::View> dividerLine_;
};
