/*
 * Builds the change-password row and forwards its field's events. create first makes the cell
 * inside a shared_ptr and only then builds its parts, because the field's delegate and target are
 * the cell itself through sharedAs. It adds the subviews before qz_addConstraints, since the
 * constraints tie them to the content view and to each other. Events go to the delegate through a
 * weak pointer, so the cell never keeps its delegate alive, and a delegate that is gone simply
 * stops receiving them.
 */
#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordTableViewCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZFont.h"

std::shared_ptr<QZModifyPasswordTableViewCell> QZModifyPasswordTableViewCell::create(ui::TableViewCellStyle style,
                                                                                     std::string reuseIdentifier) {
    auto cell = std::make_shared<QZModifyPasswordTableViewCell>(style, std::move(reuseIdentifier));
    auto content = cell->contentView();
    content->addSubview(cell->labelTip());
    content->addSubview(cell->textFieldMP());
    content->addSubview(cell->line());
    cell->qz_addConstraints();
    return cell;
}

QZModifyPasswordTableViewCell::QZModifyPasswordTableViewCell(ui::TableViewCellStyle style,
                                                             std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      english_(QZLocalPersistenceUtil::sharedInstance().userLanguageSwitch() == std::optional<std::string>("3")) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

std::shared_ptr<ui::Label> QZModifyPasswordTableViewCell::labelTip() {
    if (!labelTip_) {
        labelTip_ = std::make_shared<ui::Label>();
        labelTip_->setFont(ui::Font::systemFont(english_ ? QZFont::fontFour() : QZFont::fontSizeCommon()));
    }
    return labelTip_;
}

std::shared_ptr<ui::TextField> QZModifyPasswordTableViewCell::textFieldMP() {
    if (!textFieldMP_) {
        textFieldMP_ = std::make_shared<ui::TextField>();
        textFieldMP_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        textFieldMP_->setFont(ui::Font::systemFont(QZFont::fontSizeCommon()));
        textFieldMP_->setDelegate(
            std::static_pointer_cast<ui::TextFieldDelegate>(sharedAs<QZModifyPasswordTableViewCell>()));
        textFieldMP_->addTarget(sharedAs<QZModifyPasswordTableViewCell>(),
                                &QZModifyPasswordTableViewCell::textFieldTextDidChange, ui::ControlEventEditingChanged);
    }
    return textFieldMP_;
}

std::shared_ptr<ui::View> QZModifyPasswordTableViewCell::line() {
    if (!line_) {
        line_ = std::make_shared<ui::View>();
        line_->setBackgroundColor(ui::Color::rgb(229, 229, 229));
        line_->setOpaque(true);
    }
    return line_;
}

void QZModifyPasswordTableViewCell::qz_addConstraints() {
    // Example: on a 375-point content view the field spans 90 to 360 (15 + 70 + 5, ending 15 from
    // the right). Under English, with the 120-point tip, it spans 140 to 360.
    const double tipWidth = english_ ? kTipWidthEnglish : kTipWidth;
    auto content = contentView();
    auto tip = labelTip();
    tip->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(content);
        make.left().equalTo(content).offset(15);
        make.width().equalTo(tipWidth);
    });
    textFieldMP()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(tip);
        make.left().equalTo(tip->anchor(ui::LayoutAttribute::Right)).offset(5);
        make.right().equalTo(content).offset(-15);
    });
    line()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom().equalTo(content);
        // The line starts under the tip, 15 points in, and runs to the content's right edge.
        make.left().equalTo(tip);
        make.right().equalTo(content);
        make.height().equalTo(0.5);
    });
}

void QZModifyPasswordTableViewCell::textFieldTextDidChange(ui::Control& sender) {
    auto* field = dynamic_cast<ui::TextField*>(&sender);
    // A sender that is not a text field is ignored.
    if (!field) return;
    if (auto delegate = delegate_.lock()) delegate->tableViewCellTextFieldTextDidChange(*this, *field);
}

bool QZModifyPasswordTableViewCell::textFieldShouldReturn(ui::TextField& field) {
    // With no delegate the return key is allowed.
    if (auto delegate = delegate_.lock()) return delegate->tableViewCellTextFieldTextShouldReturn(*this, field);
    return true;
}
