#include "view/QZSettingTableViewCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/QZImageTool.h"

std::shared_ptr<QZSettingTableViewCell> QZSettingTableViewCell::cellWithTableView(ui::TableView& table) {
    if (auto reused = std::dynamic_pointer_cast<QZSettingTableViewCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    return create();
}

std::shared_ptr<QZSettingTableViewCell> QZSettingTableViewCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZSettingTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->addSubview(cell->topLine());
    cell->addSubview(cell->bottomLine());
    cell->setLineType(0);
    cell->build();
    return cell;
}

void QZSettingTableViewCell::build() {
    setBackgroundColor(ui::Color::white());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = contentView();
    content->addSubview(titleLabel());
    container_ = std::make_shared<ui::View>();
    container_->setAccessibilityIdentifier("accessoryContainer");
    content->addSubview(container_);
    indicator_ = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("msg_more"));
    indicator_->setAccessibilityIdentifier("indicator");
    indicator_->setContentMode(ui::ContentMode::Center);
    indicator_->setHidden(true);
    content->addSubview(indicator_);

    indicator_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(content).offset(-10);
        make.centerY().equalTo(content);
        make.height().equalTo(22);
        make.width().equalTo(0);
    });
    container_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(indicator_->leftAnchor()).offset(-5);
        make.top().bottom().equalTo(content);
        make.width().equalTo(60);
    });
    titleLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(content).offset(15);
        make.right().equalTo(container_->leftAnchor()).offset(-5);
        make.centerY().equalTo(content);
        make.height().equalTo(20);
    });
}

std::shared_ptr<ui::Label> QZSettingTableViewCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setAccessibilityIdentifier("titleLabel");
        titleLabel_->setFont(ui::Font::systemFont(14));
        titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    }
    return titleLabel_;
}

void QZSettingTableViewCell::setAccessoryView(std::shared_ptr<ui::View> view) {
    if (accessory_) accessory_->removeFromSuperview();
    accessory_ = std::move(view);
    if (!accessory_ || !container_) return;
    container_->addSubview(accessory_);
    auto size = accessory_->intrinsicContentSize();
    auto container = container_;
    accessory_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(container);
        make.centerY().equalTo(container);
        if (size.width > 0) make.width().equalTo(size.width);
        if (size.height > 0) make.height().equalTo(size.height);
    });
}

void QZSettingTableViewCell::setAccessoryType(std::uint64_t type) {
    accessoryType_ = type;
    if (!indicator_) return;
    const bool shown = type == 1;
    indicator_->setHidden(!shown);
    indicator_->updateConstraints([&](ui::ConstraintMaker& make) { make.width().equalTo(shown ? kIndicatorWidth : 0); });
}
