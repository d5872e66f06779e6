/*
 * Builds the settings row and keeps its layout in step with its content. create makes the cell
 * with both divider lines at type 0, which means no visible line. It puts the lazily made icon,
 * title, detail, accessory container and indicator in the content view. It then chains them with
 * constraints from left to right: icon, title, detail, container, indicator, right margin.
 * setImage, setAccessoryType and setAccessoryView each move or resize one link of that chain
 * through updateConstraints, so they rely on the constraints create has already made.
 */
#include "view/QZSettingTableViewCell.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "view/QZImageTool.h"

namespace {

// This is minus the icon side. Without an image the icon spans -24 to 0, and the title, 15 past
// its right edge, starts at 15. With an image the icon spans 15 to 39 and the title starts at 54.
constexpr double kIconOutside = -24;
constexpr double kMargin = 15;

}  // namespace

std::shared_ptr<QZSettingTableViewCell> QZSettingTableViewCell::cellWithTableView(ui::TableView& table) {
    // A dequeued cell of another class casts to null, and a new cell is made instead. A reused
    // cell comes back as it was left, with its old image, texts and accessory, so the caller sets
    // each of them again.
    if (auto reused = std::dynamic_pointer_cast<QZSettingTableViewCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    auto cell = create();
    // Only new cells get the white background and no selection style here; reused cells keep what
    // they had.
    cell->setBackgroundColor(ui::Color::white());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

std::shared_ptr<QZSettingTableViewCell> QZSettingTableViewCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZSettingTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->addSubview(cell->topLine());
    cell->addSubview(cell->bottomLine());
    cell->setLineType(0);
    auto content = cell->contentView();
    content->addSubview(cell->icon());
    content->addSubview(cell->titleLabel());
    content->addSubview(cell->detailLabel());
    content->addSubview(cell->accView());
    content->addSubview(cell->indicator());
    // This runs last because the constraints tie the subviews to each other and to the content
    // view, so all of them must already be in the hierarchy.
    cell->qz_settingTableViewCellConstraints();
    return cell;
}

void QZSettingTableViewCell::qz_settingTableViewCellConstraints() {
    auto content = contentView();
    auto title = titleLabel();
    auto container = accView();
    auto arrowHolder = indicator();
    icon()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.left().equalTo(content).offset(kIconOutside);
        make.width().height().equalTo(kIconSide);
    });
    auto iconView = icon();
    title->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().bottom().equalTo(content);
        make.left().equalTo(iconView->rightAnchor()).offset(kMargin);
    });
    detailLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        // The detail shares the title's height and starts where the title ends. Its right edge
        // meets the accessory container, so the two texts split the width between the icon and the
        // container.
        make.top().bottom().equalTo(title);
        make.left().equalTo(title->rightAnchor());
        make.right().equalTo(container->leftAnchor());
    });
    container->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.width().height().equalTo(0);
        // While the indicator is 0 wide the container ends right at the 15-point margin.
        make.right().equalTo(arrowHolder->leftAnchor());
    });
    arrowHolder->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.right().equalTo(content).offset(-kMargin);
        make.height().equalTo(content);
        make.width().equalTo(0);
    });
}

std::shared_ptr<ui::ImageView> QZSettingTableViewCell::icon() {
    if (!icon_) {
        icon_ = std::make_shared<ui::ImageView>();
        icon_->setAccessibilityIdentifier("icon");
        icon_->setContentHuggingPriority(ui::LayoutPriority::Required, ui::LayoutAxis::Horizontal);
    }
    return icon_;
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

std::shared_ptr<ui::Label> QZSettingTableViewCell::detailLabel() {
    if (!detailLabel_) {
        detailLabel_ = std::make_shared<ui::Label>();
        detailLabel_->setAccessibilityIdentifier("detailLabel");
        detailLabel_->setFont(ui::Font::systemFont(14));
        detailLabel_->setTextAlignment(ui::TextAlignment::Right);
        detailLabel_->setContentCompressionResistancePriority(ui::LayoutPriority::Required, ui::LayoutAxis::Horizontal);
        // Hugs its text a little harder than the title does: the title takes
        // the room the detail leaves (a centred title without a detail
        // centres in the row).
        detailLabel_->setContentHuggingPriority(ui::LayoutPriority::DefaultLow + 1, ui::LayoutAxis::Horizontal);
    }
    return detailLabel_;
}

std::shared_ptr<ui::View> QZSettingTableViewCell::accView() {
    if (!accView_) {
        accView_ = std::make_shared<ui::View>();
        accView_->setAccessibilityIdentifier("accView");
    }
    return accView_;
}

std::shared_ptr<ui::View> QZSettingTableViewCell::indicator() {
    if (!indicator_) {
        indicator_ = std::make_shared<ui::View>();
        indicator_->setAccessibilityIdentifier("indicator");
        // It stays hidden, and 0 wide by its constraint, until setAccessoryType(1).
        indicator_->setHidden(true);
        auto arrow = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("settings_more"));
        arrow->setAccessibilityIdentifier("arrow");
        indicator_->addSubview(arrow);
        auto holder = indicator_;
        // The 8 by 13 arrow sits at the indicator's right edge, so in a 23-point indicator the
        // other 15 points stay empty to its left.
        arrow->makeConstraints([&](ui::ConstraintMaker& make) {
            make.centerY().equalTo(holder);
            make.right().equalTo(holder);
            make.width().equalTo(8);
            make.height().equalTo(13);
        });
    }
    return indicator_;
}

void QZSettingTableViewCell::setImage(std::shared_ptr<ui::Image> image) {
    image_ = std::move(image);
    icon()->setImage(image_);
    auto content = contentView();
    // With an image the icon moves to 15 from the left. Without one it moves back to -24, off the
    // content view, while the title still lands at 15.
    const double left = image_ ? kMargin : kIconOutside;
    icon()->updateConstraints([&](ui::ConstraintMaker& make) { make.left().equalTo(content).offset(left); });
}

void QZSettingTableViewCell::setAccessoryType(std::uint64_t type) {
    accessoryType_ = type;
    const bool shown = type == 1;
    indicator()->setHidden(!shown);
    indicator()->updateConstraints([&](ui::ConstraintMaker& make) { make.width().equalTo(shown ? kIndicatorWidth : 0); });
}

void QZSettingTableViewCell::setAccessoryView(std::shared_ptr<ui::View> view) {
    auto container = accView();
    // This is a copy of the list, because a non-reference auto copies it, so removing children
    // does not change the sequence being walked.
    const auto children = container->subviews();
    for (const auto& child : children) child->removeFromSuperview();
    accessory_ = std::move(view);
    if (!accessory_) {
        // Only the width goes back to 0, which returns that space to the detail text; the height
        // constraint stays as it was.
        container->updateConstraints([&](ui::ConstraintMaker& make) { make.width().equalTo(0); });
        return;
    }
    container->addSubview(accessory_);
    // The container takes the view's frame size at the moment it is passed in, so the caller sizes
    // the view first. A view with a zero frame leaves a 0 by 0 container.
    const auto size = accessory_->frame().size;
    // The view moves to the container's top-left corner so that it fills the container exactly.
    accessory_->setFrame({{0, 0}, size});
    container->updateConstraints([&](ui::ConstraintMaker& make) {
        make.width().equalTo(size.width);
        make.height().equalTo(size.height);
    });
}
