/*
 * Builds the four kinds of settings row view. Each constructor styles and fills a subview only
 * when its key is present in the row model, then adds the subviews with zero frames.
 * layoutSubviews later gives them frames by converting design-pixel rectangles through pxToFrame
 * or pxToFrameForCell, which scale by the main screen's size. The version row's button is wired in
 * a separate step, connectButton, because its target needs the view's shared pointer.
 */
#include "controllers/setting/settingMainVC/QZSettingMainRowViews.h"

#include <cctype>

#include "controllers/setting/settingMainVC/QZSettingMainModel.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/uuid/QZGlobalValue.h"
#include "view/QZImageTool.h"

namespace {

ui::Size screenSize() { return ui::Screen::main().bounds().size; }

// Only these exact sizes count: a landscape 812 × 375 bounds, or any other screen, is treated as
// not notched.
bool notched(ui::Size s) { return (s.width == 375 && s.height == 812) || (s.width == 414 && s.height == 896); }

// The first call default-constructs the object into the slot, and every later call returns that
// same one.
template <class T>
std::shared_ptr<T> made(std::shared_ptr<T>& slot) {
    if (!slot) slot = std::make_shared<T>();
    return slot;
}

std::shared_ptr<ui::Button> madeButton(std::shared_ptr<ui::Button>& slot) {
    if (!slot) slot = ui::Button::withType(ui::ButtonType::Custom);
    return slot;
}

}  // namespace

// ---- header

QZsettingHeaderView::QZsettingHeaderView(const ui::Rect& frame, const QZSettingMainModel& model) : ui::View(frame) {
    if (model.imageViewHead) {
        auto image = circleImage(QZImageTool::imageFormBundleImageName(*model.imageViewHead), 1);
        imageViewHead()->setImage(image);
        imageViewHead()->setBackgroundColor(ui::Color::rgb(16, 141, 233, 0.4));
    }
    if (model.imageTextLabel) {
        imageTextLabel()->setText(*model.imageTextLabel);
        imageTextLabel()->setFont(ui::Font::systemFont(26));
        imageTextLabel()->setTextColor(ui::Color::white());
        imageTextLabel()->setTextAlignment(ui::TextAlignment::Center);
    }
    if (model.userRealName) {
        userName()->setText(*model.userRealName);
        userName()->setFont(ui::Font::systemFont(16));
    }
    // Only the key's presence matters here: the text comes from the stored company name, empty
    // when none is stored.
    if (model.apartment) {
        apartment()->setText(QZLocalPersistenceUtil::sharedInstance().loginCompanyName().value_or(""));
        apartment()->setTextColor(ui::Color::white(0.5));
        apartment()->setFont(ui::Font::systemFont(14));
    }
    if (model.position) {
        position()->setText(*model.position);
        position()->setFont(ui::Font::systemFont(14));
    }
    if (model.arrow_btn) arrow_btn()->setImage(QZImageTool::imageFormBundleImageName(*model.arrow_btn), ui::ControlStateNormal);
    addSubview(imageViewHead());
    addSubview(imageTextLabel());
    addSubview(userName());
    addSubview(apartment());
    addSubview(arrow_btn());
}

std::shared_ptr<ui::ImageView> QZsettingHeaderView::imageViewHead() { return made(imageViewHead_); }
std::shared_ptr<ui::Label> QZsettingHeaderView::imageTextLabel() { return made(imageTextLabel_); }
std::shared_ptr<ui::Label> QZsettingHeaderView::userName() { return made(userName_); }
std::shared_ptr<ui::Label> QZsettingHeaderView::apartment() { return made(apartment_); }
std::shared_ptr<ui::Label> QZsettingHeaderView::position() { return made(position_); }
std::shared_ptr<ui::Button> QZsettingHeaderView::arrow_btn() { return madeButton(arrow_btn_); }

ui::Rect QZsettingHeaderView::pxToFrame(double x, double y, double w, double h) {
    const auto s = screenSize();
    // Worked example: on a 375 × 667 screen the grid height is 667 × 199/1334 = 99.5, so
    // pxToFrame(30, 39, 120, 120) gives x 15, y 19.5, width 60, height 60. On 375 × 812, 134 comes
    // off first, which gives a grid of about 101.1.
    const double base = notched(s) ? s.height - 134 : s.height;
    const double grid = static_cast<float>(base) * 0.14917540550231934f;
    return {x / 750 * s.width, y / 199 * grid, w / 750 * s.width, h / 199 * grid};
}

std::shared_ptr<ui::Image> QZsettingHeaderView::circleImage(const std::shared_ptr<ui::Image>& image, double inset) {
    // Without an image nothing is drawn, and the caller passes null on to the image view.
    if (!image) return nullptr;
    const auto size = image->size();
    return ui::drawImage(size, 1, [&](ui::GraphicsContext& context) {
        const ui::Rect ring{inset, inset, size.width - 2 * inset, size.height - 2 * inset};
        auto oval = ui::BezierPath::ovalInRect(ring);
        oval.lineWidth = 0;
        // The clip is set before drawing, which keeps the picture inside the ellipse; the outline
        // is then stroked under the same clip.
        context.clipToPath(oval);
        context.drawImage(*image, ring);
        context.strokePath(oval, ui::Color::rgb(78, 161, 255));
    });
}

void QZsettingHeaderView::layoutSubviews() {
    ui::View::layoutSubviews();
    const auto avatar = pxToFrame(30, 39, 120, 120);
    imageViewHead()->setFrame(avatar);
    // A radius of half the avatar's width rounds it, and masking clips the image to that shape.
    imageViewHead()->layer()->setCornerRadius(avatar.width() / 2);
    imageViewHead()->layer()->setMasksToBounds(true);
    // The initial sits on the middle of the circle.
    auto initial = pxToFrame(60, 57, 60, 84);
    // Centring on the avatar replaces the origin that pxToFrame gave and keeps only its 60 × 84
    // size.
    initial.origin = {avatar.midX() - initial.width() / 2, avatar.midY() - initial.height() / 2};
    imageTextLabel()->setFrame(initial);
    // A font set again would ask for another layout pass.
    if (screenSize().width <= 320 && imageTextLabel()->font().size != 24) imageTextLabel()->setFont(ui::Font::systemFont(24));
    // Name and company share the 180-pixel left edge. The company line starts 4 pixels below the
    // name's bottom, since the name ends at 60 + 45 = 105 and the company starts at 109.
    userName()->setFrame(pxToFrame(180, 60, 450, 45));
    apartment()->setFrame(pxToFrame(180, 109, 450, 40));
}

// ---- navigation row

QZSettingCellView::QZSettingCellView(const ui::Rect& frame, const QZSettingMainModel& model) : ui::View(frame) {
    if (model.imageViewCell) imageViewCell()->setImage(QZImageTool::imageFormBundleImageName(*model.imageViewCell));
    if (model.cellLabel) {
        cellLabel()->setText(*model.cellLabel);
        cellLabel()->setFont(ui::Font::systemFont(16));
    }
    if (model.arrowCell_btn)
        arrowCell_btn()->setImage(QZImageTool::imageFormBundleImageName(*model.arrowCell_btn), ui::ControlStateNormal);
    addSubview(imageViewCell());
    addSubview(cellLabel());
    addSubview(arrowCell_btn());
}

std::shared_ptr<ui::ImageView> QZSettingCellView::imageViewCell() { return made(imageViewCell_); }
std::shared_ptr<ui::Label> QZSettingCellView::cellLabel() { return made(cellLabel_); }
std::shared_ptr<ui::Button> QZSettingCellView::arrowCell_btn() { return madeButton(arrowCell_btn_); }

ui::Rect QZSettingCellView::pxToFrameForCell(double x, double y, double w, double h) {
    const auto s = screenSize();
    // On a 375 × 667 screen the grid is 667 × 88/1334 = 44 points, so one vertical design pixel is
    // half a point, and the icon (30, 25, 36, 37) lands at 15, 12.5, size 18 by 18.5.
    const double grid = static_cast<float>(s.height) * 0.06596701592206955f;
    return {x / 750 * s.width, y / 88 * grid, w / 750 * s.width, h / 88 * grid};
}

void QZSettingCellView::layoutSubviews() {
    ui::View::layoutSubviews();
    imageViewCell()->setFrame(pxToFrameForCell(30, 25, 36, 37));
    cellLabel()->setFrame(pxToFrameForCell(110, 23, 441, 45));
    arrowCell_btn()->setFrame(pxToFrameForCell(704, 31, 16, 26));
}

// ---- version row

QZEditionCellView::QZEditionCellView(const ui::Rect& frame, const QZSettingMainModel& model) : ui::View(frame) {
    // Only the key's presence matters: the caption always comes from the localized string,
    // whatever the plist holds.
    if (model.labelEdition) {
        labelEdition()->setText(QZLocalizedString("QZSettingMainViewController_cell_eidtion"));
        labelEdition()->setFont(ui::Font::systemFont(16));
    }
    if (model.labelCurEdition) {
        // An app version of 2.3.1 shows as "V2.3.1".
        labelCurEdition()->setText("V" + QZGlobalValue::appVersion());
        labelCurEdition()->setFont(ui::Font::systemFont(14));
        labelCurEdition()->setTextColor(colorFromHexRGB("0xbbbbbb"));
    }
    if (model.labelCheckUpdate) {
        auto button = btnCheckUpdate();
        button->setTitle(QZLocalizedString("QZSettingMainViewController_check_update"), ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::systemFont(16));
        // Without a prefix, "4ea1ff" gives red 78, green 161 and blue 255 out of 255, the same
        // blue as the avatar outline.
        button->setTitleColor(colorFromHexRGB("4ea1ff"), ui::ControlStateNormal);
        button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
        // Marks the button for connectButton; without the key the button is never given a target.
        buttonActive_ = true;
    }
    addSubview(labelEdition());
    addSubview(labelCurEdition());
    addSubview(btnCheckUpdate());
}

// Clearing the flag makes a second call do nothing, so one tap never runs the block twice. Call
// this only once a shared pointer owns the view, because sharedAs needs that.
void QZEditionCellView::connectButton() {
    if (!buttonActive_) return;
    buttonActive_ = false;
    btnCheckUpdate()->addTarget(sharedAs<QZEditionCellView>(), &QZEditionCellView::btnCheckUpdateClicked,
                                ui::ControlEventTouchDown);
}

std::shared_ptr<ui::Label> QZEditionCellView::labelEdition() { return made(labelEdition_); }
std::shared_ptr<ui::Label> QZEditionCellView::labelCurEdition() { return made(labelCurEdition_); }
std::shared_ptr<ui::Button> QZEditionCellView::btnCheckUpdate() { return madeButton(btnCheckUpdate_); }

ui::Color QZEditionCellView::colorFromHexRGB(const std::optional<std::string>& text) {
    if (!text) return ui::Color::black();
    std::size_t at = 0;
    while (at < text->size() && std::isspace(static_cast<unsigned char>((*text)[at]))) ++at;
    // Leading whitespace is skipped before the optional prefix. compare clamps its length near the
    // end of the string, so a one-character text cannot read past it.
    if (text->compare(at, 2, "0x") == 0 || text->compare(at, 2, "0X") == 0) at += 2;
    std::uint32_t value = 0;
    // Each digit shifts in four bits. Past eight digits the oldest fall off the 32-bit value, and
    // only the low 24 bits feed the colour. Example: "0xbbbbbb" gives 0xBB = 187 per channel,
    // about 0.733.
    for (; at < text->size() && std::isxdigit(static_cast<unsigned char>((*text)[at])); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*text)[at])));
        value = (value << 4) | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    const auto part = [value](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
    return {part(16), part(8), part(0), 1};
}

void QZEditionCellView::btnCheckUpdateClicked(ui::Control&) {
    if (auto run = block_) run();
}

void QZEditionCellView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The version row uses the navigation row's 88-pixel grid, so both kinds of row scale alike.
    labelEdition()->setFrame(QZSettingCellView::pxToFrameForCell(30, 23, 137, 45));
    labelCurEdition()->setFrame(QZSettingCellView::pxToFrameForCell(197, 25, 283, 40));
    btnCheckUpdate()->setFrame(QZSettingCellView::pxToFrameForCell(424, 25, 296, 45));
}

// ---- log out

QZLogOutView::QZLogOutView(const ui::Rect& frame) : ui::View(frame) { drawUI(); }

void QZLogOutView::drawUI() {
    // Returns early when the label already exists, so calling drawUI again adds no second label.
    if (labelLogOut_) return;
    labelLogOut_ = std::make_shared<ui::Label>();
    labelLogOut_->setFrame(frame());
    labelLogOut_->setTextColor(ui::Color::rgb(255, 0, 0));
    labelLogOut_->setText(QZLocalizedString("QZSettingMainViewController_log_out"));
    labelLogOut_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(labelLogOut_);
}
