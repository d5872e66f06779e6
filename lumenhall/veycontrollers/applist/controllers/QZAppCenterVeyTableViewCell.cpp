/*
 * Builds the row of the alternative list by frame. Each fill sets the row's height and keeps the
 * record and delegate. It then adds to the content view the icon, name, description,
 * version-and-size text, a state-titled button and a separator. A press reaches clickButton
 * through a weak reference to the row, and the row hands itself to its delegate. The title and
 * whether the button takes touches come from appstate, so the list must set the state before the
 * fill.
 */
#include "veycontrollers/applist/controllers/QZAppCenterVeyTableViewCell.h"

#include <cstdio>

#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/URLImageView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/home/QZScreenIconView.h"

namespace {

// The border and title colour of the operation button.
const ui::Color kBlue = ui::Color::rgb(78, 161, 255);

// A new left-aligned label on a clear background, coloured a grey of equal red, green and blue
// parts.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double grey, double size) {
    auto l = std::make_shared<ui::Label>();
    l->setFrame(frame);
    l->setText(text);
    l->setTextColor(ui::Color::rgb(grey, grey, grey));
    l->setFont(ui::Font::systemFont(size));
    l->setTextAlignment(ui::TextAlignment::Left);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

}  // namespace

std::shared_ptr<QZAppCenterVeyTableViewCell> QZAppCenterVeyTableViewCell::create() {
    return std::make_shared<QZAppCenterVeyTableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
}

// For 5242880 bytes: 5242880 / 1048576 = 5.00, shown "5.00M"; 1572864 bytes give "1.50M".
std::string QZAppCenterVeyTableViewCell::sizeText(std::int64_t appSize) {
    char size[64];
    std::snprintf(size, sizeof size, "%.2fM", static_cast<double>(static_cast<float>(appSize)) / (1024.0 * 1024.0));
    return size;
}

// A missing size shows as "0.00M"; a missing version name reaches versionPart as an empty text.
std::string QZAppCenterVeyTableViewCell::versionAndSizeText(const QZModelAppCommonInfo& model) {
    return QZAppCenterTableViewCell::versionPart(model.versionName.value_or("")) + "    " +
           sizeText(model.appSize.value_or(0));
}

void QZAppCenterVeyTableViewCell::showContent_Cell(const std::shared_ptr<QZModelAppCommonInfo>& model,
                                                   const std::shared_ptr<QZAppCenterVeyTableViewCellDelegate>& target,
                                                   double height) {
    // The height changes before the model check, so a null model resizes the row and leaves its
    // earlier record, delegate and views as they were.
    auto frame = this->frame();
    frame.size.height = height;
    setFrame(frame);
    if (!model) return;
    appInfoModel_ = model;
    delegate_ = target;
    setBackgroundColor(ui::Color::white());
    // Positions are measured from the main screen's width, not the row's, so they assume a table
    // as wide as the screen.
    const double w = ui::Screen::main().bounds().size.width;
    auto content = contentView();

    auto icon = std::make_shared<ui::URLImageView>();
    // The 50-point icon is centred vertically: in the list's 85-point row its top is at 17.5.
    icon->setFrame({15, (height - 50) / 2, 50, 50});
    icon->setBackgroundColor(ui::Color::clear());
    icon->layer()->setCornerRadius(35.0 / 3);
    icon->setClipsToBounds(true);
    QZScreenIconView::loadIconWithFid(*icon, model->iconFid.value_or(""));
    content->addSubview(icon);

    // The texts start 15 right of the icon, at 80; the description leaves 115 points on the right
    // for the button.
    const double x = icon->frame().maxX() + 15;
    auto name = label({x, 9, 100, 20}, model->appName.value_or(""), 51, 16);
    content->addSubview(name);
    auto description = label({x, name->frame().maxY() + 1, w - x - 115, 20}, model->appDesc.value_or(""), 136, 14);
    description->setNumberOfLines(1);
    description->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    content->addSubview(description);
    content->addSubview(label({x, description->frame().maxY() + 1, 250, 20}, versionAndSizeText(*model), 187, 12));

    auto button = ui::Button::withType(ui::ButtonType::Custom);
    // The normal button is 50 wide and ends 15 points from the right edge; in an 85-point row its
    // top is at 27.5.
    button->setFrame({w - 65, (height - 30) / 2, kButtonWidth, 30});
    button->setBackgroundColor(ui::Color::white());
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(kBlue);
    button->layer()->setCornerRadius(3);
    button->titleLabel()->setFont(ui::Font::systemFont(11));
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    button->setTitleColor(kBlue, ui::ControlStateNormal);
    button->setAccessibilityIdentifier("cellButton." + model->pkgName.value_or(""));
    // The action holds the row weakly, so the button, which the row's content view owns, keeps no
    // cycle; a press after the row is gone does nothing.
    std::weak_ptr<QZAppCenterVeyTableViewCell> weak = sharedAs<QZAppCenterVeyTableViewCell>();
    button->addTarget(
        button,
        [weak](ui::Control& b) {
            if (auto self = weak.lock()) self->clickButton(b);
        },
        ui::ControlEventTouchUpInside);
    // A state with no title key leaves the button untitled but still pressable, and the delegate
    // decides what a press does.
    if (const char* key = QZAppCenterTableViewCell::titleKey(appstate_)) {
        button->setTitle(QZLocalizedString(key), ui::ControlStateNormal);
        // Loading and installing rows take no presses until the next fill.
        const bool busy = appstate_ == QZAppCenterTableViewCell::kStateLoading ||
                          appstate_ == QZAppCenterTableViewCell::kStateInstalling;
        button->setUserInteractionEnabled(!busy);
        // The English "loading" and "installing" need the room.
        if (busy && QZLocalPersistenceUtil::sharedInstance().userLanguageSwitch() == std::optional<std::string>("3"))
            button->setFrame({w - 95, (height - 30) / 2, kWideButtonWidth, 30});
    }
    // Kept weakly, because the content view owns the button; operationButton gives null once the
    // view is removed.
    button_ = button;
    content->addSubview(button);

    auto separator = std::make_shared<ui::View>();
    // The separator starts under the texts, not at the left edge, and fills the row's last point.
    separator->setFrame({x, height - 1, w - x, 1});
    separator->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    content->addSubview(separator);
}

// The strong reference keeps the row alive while the delegate handles the press, even if the
// handling reloads the table.
void QZAppCenterVeyTableViewCell::clickButton(ui::Control&) {
    auto keep = sharedAs<QZAppCenterVeyTableViewCell>();
    if (auto d = delegate()) d->clickButtonToOperateTheAppWith(*this);
}
