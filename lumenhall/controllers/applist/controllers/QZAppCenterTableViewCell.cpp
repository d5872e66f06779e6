/*
 * Builds and fills one app-center row. create() adds each view through its getter, which makes the
 * view on first use, then lays them out with constraints that read the member fields directly, so
 * the getters must run first. The constraint pass also keeps the "H5" tag's width constraint,
 * which showContent_Cell later switches between 0 and kTagWidth. showContent_Cell reads the record
 * and the appstate_ set beforehand to pick the button's title, whether the button takes presses,
 * and whether the off-shelf ribbon shows. A press travels from the button's closure to clickButton
 * and then to the delegate.
 */
#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"

#include <cstdio>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/URLImageView.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/home/QZScreenIconView.h"

namespace {

const ui::Color kButtonBlue = ui::Color::rgb(77, 123, 254);
const ui::Color kNameColor = ui::Color::white(0.2);
const ui::Color kDetailColor = ui::Color::white(106.0 / 255);

}  // namespace

// Only states 0 to 4 have a key. kStateOffShelf and any other value give null, and then
// showContent_Cell leaves the button's title and interaction as they were.
const char* QZAppCenterTableViewCell::titleKey(std::uint64_t state) {
    switch (state) {
    case QZAppCenterTableViewCell::kStateLoading: return "QZAppCenterTableViewCell_operation_button_loading";
    case QZAppCenterTableViewCell::kStateNotInstalled: return "QZAppCenterTableViewCell_operation_button_uninstalled";
    case QZAppCenterTableViewCell::kStateInstalled: return "QZAppCenterTableViewCell_operation_button_installed";
    case QZAppCenterTableViewCell::kStateUpdate: return "QZAppCenterTableViewCell_operation_button_update";
    case QZAppCenterTableViewCell::kStateInstalling: return "QZAppCenterTableViewCell_operation_button_installing";
    default: return nullptr;
    }
}

std::shared_ptr<QZAppCenterTableViewCell> QZAppCenterTableViewCell::cellWithTableView(ui::TableView& table) {
    // A dequeued cell of another class, or no cell at all, fails the cast and leads to a fresh
    // row.
    if (auto reused = std::dynamic_pointer_cast<QZAppCenterTableViewCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    return create();
}

std::shared_ptr<QZAppCenterTableViewCell> QZAppCenterTableViewCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZAppCenterTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::white());
    auto content = cell->contentView();
    content->addSubview(cell->iconImageView());
    content->addSubview(cell->appNameLabel());
    content->addSubview(cell->typeLabel());
    content->addSubview(cell->descriptionLabel());
    content->addSubview(cell->detailLabel());
    content->addSubview(cell->cellButton());
    // On the icon, so that the icon's rounded clipping clips the ribbon too.
    cell->iconImageView()->addSubview(cell->offShelveLabel());
    // Must come after the addSubview calls: constraints can only relate views that already share
    // the content view, and the getters above are what create the fields it reads.
    cell->qz_appCenterCellConstraints();
    return cell;
}

std::shared_ptr<ui::Label> QZAppCenterTableViewCell::createLabelWithFontSize(double size, ui::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setNumberOfLines(1);
    return label;
}

std::shared_ptr<ui::URLImageView> QZAppCenterTableViewCell::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = std::make_shared<ui::URLImageView>();
        // Radius 14 on the 60-point icon, with clipping on, also rounds the ribbon placed inside
        // the icon.
        iconImageView_->layer()->setCornerRadius(14);
        iconImageView_->setClipsToBounds(true);
    }
    return iconImageView_;
}

std::shared_ptr<ui::Label> QZAppCenterTableViewCell::appNameLabel() {
    if (!appNameLabel_) {
        appNameLabel_ = createLabelWithFontSize(15, kNameColor);
        // Priority 1000 keeps the name no wider than its text, so the tag sits 5 points after the
        // name.
        appNameLabel_->setContentHuggingPriority(1000, ui::LayoutAxis::Horizontal);
    }
    return appNameLabel_;
}

std::shared_ptr<ui::Label> QZAppCenterTableViewCell::typeLabel() {
    if (!typeLabel_) {
        typeLabel_ = createLabelWithFontSize(10, ui::Color::white());
        typeLabel_->setText("H5");
        typeLabel_->setTextAlignment(ui::TextAlignment::Center);
        typeLabel_->setBackgroundColor(ui::Color::rgb(242, 105, 115));
        // Each label gets its own new mask layer from cornerMask().
        typeLabel_->layer()->setMask(cornerMask());
    }
    return typeLabel_;
}

std::shared_ptr<ui::Label> QZAppCenterTableViewCell::descriptionLabel() {
    if (!descriptionLabel_) descriptionLabel_ = createLabelWithFontSize(12, kDetailColor);
    return descriptionLabel_;
}

std::shared_ptr<ui::Label> QZAppCenterTableViewCell::detailLabel() {
    if (!detailLabel_) {
        detailLabel_ = createLabelWithFontSize(12, kDetailColor);
        detailLabel_->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    }
    return detailLabel_;
}

std::shared_ptr<ui::Button> QZAppCenterTableViewCell::cellButton() {
    if (!cellButton_) {
        cellButton_ = ui::Button::withType(ui::ButtonType::Custom);
        cellButton_->layer()->setBorderWidth(1);
        cellButton_->layer()->setBorderColor(kButtonBlue);
        cellButton_->layer()->setCornerRadius(15);
        cellButton_->titleLabel()->setFont(ui::Font::systemFont(14));
        cellButton_->setTitleColor(kButtonBlue, ui::ControlStateNormal);
        // The closure holds the cell weakly. The cell owns the button and the button keeps the
        // closure, so a strong capture would keep all three alive.
        std::weak_ptr<QZAppCenterTableViewCell> weak = sharedAs<QZAppCenterTableViewCell>();
        cellButton_->addTarget(
            cellButton_,
            [weak](ui::Control& button) {
                if (auto self = weak.lock()) self->clickButton(button);
            },
            ui::ControlEventTouchUpInside);
    }
    return cellButton_;
}

std::shared_ptr<ui::Label> QZAppCenterTableViewCell::offShelveLabel() {
    if (!offShelveLabel_) {
        offShelveLabel_ = createLabelWithFontSize(12, ui::Color::rgb(142, 142, 147));
        offShelveLabel_->setText(QZLocalizedString("QZAPPCenterViewController_view_bar_removed"));
        offShelveLabel_->setTextAlignment(ui::TextAlignment::Center);
        offShelveLabel_->setBackgroundColor(ui::Color::white(0.9, 0.9));
        offShelveLabel_->setHidden(true);
    }
    return offShelveLabel_;
}

// Traced path: it starts at (0,6) and curves to (6,0), rounding the top-left corner by 6. A line
// runs to (22,0), then a curve to (25,3) rounds the top-right corner by 3. The edge goes down to
// (25,10), a curve to (19,16) rounds the bottom-right corner by 6, and the bottom-left corner
// stays square.
std::shared_ptr<ui::ShapeLayer> QZAppCenterTableViewCell::cornerMask() {
    ui::BezierPath path;
    path.moveTo({0, 6});
    path.quadCurveTo({6, 0}, {0, 0});
    path.lineTo({22, 0});
    path.quadCurveTo({25, 3}, {25, 0});
    path.lineTo({25, 10});
    path.quadCurveTo({19, 16}, {25, 16});
    path.lineTo({0, 16});
    path.close();
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->setFrame({0, 0, kTagWidth, kTagHeight});
    mask->setPath(std::move(path));
    return mask;
}

void QZAppCenterTableViewCell::qz_appCenterCellConstraints() {
    auto content = contentView();
    iconImageView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.width().height().equalTo(60);
        make.left().equalTo(content).offset(15);
        make.centerY().equalTo(content);
    });
    appNameLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content).offset(15);
        make.height().equalTo(20);
        make.left().equalTo(iconImageView_->rightAnchor()).offset(15);
    });
    typeLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        // Starts at 0 so a hidden tag takes no room. The constraint is kept for showContent_Cell
        // to set to 25 or 0.
        typeWidth_ = make.width().equalTo(0).constraint();
        make.height().equalTo(kTagHeight);
        make.centerY().equalTo(appNameLabel_);
        make.left().equalTo(appNameLabel_->rightAnchor()).offset(5);
        // The tag may shrink but never crosses into the 5 points before the button.
        make.right().lessThanOrEqualTo(cellButton_->leftAnchor()).offset(-5);
    });
    descriptionLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(appNameLabel_);
        make.right().equalTo(cellButton_->leftAnchor()).offset(-5);
        make.top().equalTo(appNameLabel_->bottomAnchor());
        make.height().equalTo(20);
    });
    detailLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(descriptionLabel_->bottomAnchor());
        make.left().right().equalTo(descriptionLabel_);
        make.height().equalTo(20);
        // The labels fix the row's height: 15 + 20 + 20 + 20 + 15 = 90 points. The 60-point icon
        // and the button are centred within that height.
        make.bottom().equalTo(content).offset(-15);
    });
    cellButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerY().equalTo(content);
        make.right().equalTo(content).offset(-15);
        make.width().equalTo(60);
        make.height().equalTo(30);
    });
    offShelveLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().bottom().equalTo(iconImageView_);
        make.height().equalTo(18);
    });
}

// The first "#qze" cuts the string: "2.1.0#qze3" gives "2.1.0". Without the marker the whole name
// is returned.
std::string QZAppCenterTableViewCell::versionPart(const std::string& versionName) {
    const auto marker = versionName.find("#qze");
    return marker == std::string::npos ? versionName : versionName.substr(0, marker);
}

std::string QZAppCenterTableViewCell::sizeText(std::int64_t appSize) {
    // The size in bytes, read as a single-precision number as the server's models keep it.
    const double kilobytes = static_cast<double>(static_cast<float>(appSize)) * (1.0 / 1024);
    char size[64];
    if (kilobytes < 1024)
        std::snprintf(size, sizeof size, "%.02fK", kilobytes);
    else
        std::snprintf(size, sizeof size, "%.02fM", kilobytes / 1024);
    return size;
}

std::string QZAppCenterTableViewCell::versionAndSizeText(const QZModelAppCommonInfo& record) {
    // A missing version gives text that starts with the four spaces. A missing size gives "0.00K".
    return versionPart(record.versionName.value_or("")) + "    " + sizeText(record.appSize.value_or(0));
}

void QZAppCenterTableViewCell::showContent_Cell(const std::shared_ptr<QZModelAppCommonInfo>& record) {
    // A null record is still stored, but the return then leaves every view showing what it showed
    // before.
    appInfoModel_ = record;
    if (!record) return;
    QZScreenIconView::loadIconWithFid(*iconImageView(), record->iconFid.value_or(""));
    appNameLabel()->setText(record->appName.value_or(""));
    descriptionLabel()->setText(versionAndSizeText(*record));
    detailLabel()->setText(record->appDesc.value_or(""));

    // An off-shelf state swaps the button for the ribbon on the icon.
    const bool offShelf = appstate_ == kStateOffShelf;
    cellButton()->setHidden(offShelf);
    offShelveLabel()->setHidden(!offShelf);
    cellButton_->setAccessibilityIdentifier("cellButton." + record->pkgName.value_or(""));

    const bool h5 = record->isH5App();
    typeLabel()->setHidden(!h5);
    // The null check covers a row whose constraint pass has not run.
    if (typeWidth_) typeWidth_->setConstant(h5 ? kTagWidth : 0);

    if (const char* key = titleKey(appstate_)) {
        cellButton_->setTitle(QZLocalizedString(key), ui::ControlStateNormal);
        // Loading and installing rows ignore touches, so nothing reaches the delegate until the
        // state changes.
        cellButton_->setUserInteractionEnabled(appstate_ != kStateLoading && appstate_ != kStateInstalling);
    }
}

void QZAppCenterTableViewCell::clickButton(ui::Control& button) {
    // Holds the cell strongly for the call, so a delegate that removes the row meanwhile does not
    // end its life mid-call.
    auto keep = sharedAs<QZAppCenterTableViewCell>();
    auto* pressed = dynamic_cast<ui::Button*>(&button);
    // A control that is not a Button, or a delegate that is gone, makes the press do nothing.
    if (auto d = delegate(); d && pressed) d->appCenterTableViewCell(*this, *pressed);
}
