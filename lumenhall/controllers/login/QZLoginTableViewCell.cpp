/*
 * Builds a login form row: an icon, a text field and a button side by side, with a thin divider
 * along the bottom. Each subview is made lazily by its getter on first use. cellWithTableView
 * reuses a dequeued cell or makes a new one, then calls qz_loginTableViewCellConstraints, which
 * adds and lays out the four views only once per cell. On a tablet the icon side is 20 instead of
 * 18 and the field font is 20 instead of 16.
 */
#include "controllers/login/QZLoginTableViewCell.h"

#include "controllers/login/QZLoginButton.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

}  // namespace

QZLoginTableViewCell::QZLoginTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {}

std::shared_ptr<QZLoginTableViewCell> QZLoginTableViewCell::cellWithTableView(ui::TableView& tableView) {
    // A dequeued cell that is not of this class is treated as none and replaced by a new one.
    auto cell = std::dynamic_pointer_cast<QZLoginTableViewCell>(tableView.dequeueReusableCell(kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<QZLoginTableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
        // Selection highlighting is switched off only when the cell is created; a reused cell
        // keeps its own setting.
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // This runs on every dequeue. The built_ flag makes repeat calls return at once, so the
    // subviews are not added twice.
    cell->qz_loginTableViewCellConstraints();
    return cell;
}

std::shared_ptr<ui::ImageView> QZLoginTableViewCell::imgView() {
    if (!imgView_) {
        imgView_ = std::make_shared<ui::ImageView>();
        imgView_->setAccessibilityIdentifier("imgView");
    }
    return imgView_;
}

std::shared_ptr<ui::TextField> QZLoginTableViewCell::textField() {
    if (!textField_) {
        textField_ = std::make_shared<ui::TextField>();
        textField_->setTextColor(ui::Color::rgb(102, 102, 102));
        textField_->setFont(ui::Font::systemFont(isPad() ? 20 : 16));
        textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        textField_->setAccessibilityIdentifier("textField");
    }
    return textField_;
}

std::shared_ptr<QZLoginButton> QZLoginTableViewCell::accBtn() {
    if (!accBtn_) {
        accBtn_ = std::make_shared<QZLoginButton>();
        accBtn_->setAccessibilityIdentifier("accBtn");
        // The tap action is wired only once, when the button is first made; a tap calls
        // accBtnClicked.
        accBtn_->addTarget(sharedAs<QZLoginTableViewCell>(), &QZLoginTableViewCell::accBtnClicked,
                           ui::ControlEventTouchUpInside);
    }
    return accBtn_;
}

std::shared_ptr<ui::View> QZLoginTableViewCell::dividerLine() {
    if (!dividerLine_) {
        dividerLine_ = std::make_shared<ui::View>();
        dividerLine_->setBackgroundColor(ui::Color::rgb(151, 151, 151));
        dividerLine_->setAccessibilityIdentifier("dividerLine");
    }
    return dividerLine_;
}

void QZLoginTableViewCell::qz_loginTableViewCellConstraints() {
    if (built_) return;
    built_ = true;
    auto content = contentView();
    auto icon = imgView();
    auto field = textField();
    auto button = accBtn();
    auto line = dividerLine();
    content->addSubview(icon);
    content->addSubview(field);
    content->addSubview(button);
    content->addSubview(line);
    // The icon is a square, 20 points on a tablet and 18 otherwise.
    const double side = isPad() ? 20 : 18;
    icon->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.left().equalTo(content).offset(5);
        make.width().height().equalTo(side);
    });
    button->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.right().equalTo(content);
    });
    field->makeConstraints([&](ui::ConstraintMaker& make) {
        // The field spans from 10 points after the icon to 5 points before the button, at full
        // height. The button has only position constraints here.
        make.left().equalTo(icon->rightAnchor()).offset(10);
        make.top().bottom().equalTo(content);
        make.right().equalTo(button->leftAnchor()).offset(-5);
    });
    line->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().bottom().equalTo(content);
        // The divider runs the full width along the bottom edge and is 0.5 points high.
        make.height().equalTo(0.5);
    });
}
