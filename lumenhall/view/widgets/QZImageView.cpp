/*
 * Styles an image view from the dictionary its uiid names, then copies radius and border from its
 * fields to the layer. The style's radius, border width and border colour pass through those
 * fields first, so they too reach the layer only in applyXIBSetting.
 */
#include "view/widgets/QZImageView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "view/widgets/QZStyle.h"

using foundation::Value;

void QZImageView::setUiid(std::string uiid) {
    uiid_ = std::move(uiid);
    loadUI();
}

void QZImageView::awakeFromNib() {
    loadUI();
    ImageView::awakeFromNib();
}

void QZImageView::loadUI() {
    if (!uiid_.empty()) applyUI(qzstyle::styleForIdentifier(uiid_));
    applyXIBSetting();
}

void QZImageView::applyUI(const Value& style) {
    if (!style.isDictionary()) return;
    using qzstyle::color;
    // These setters fill this class's optional fields; only applyXIBSetting passes them on to the
    // layer.
    if (auto n = qzstyle::number(style, "borderWidth")) setBorderWidth(*n);
    if (auto c = color(style, "borderColor")) setBorderColor(*c);
    if (auto n = qzstyle::number(style, "cornerRadius")) setCornerRadius(*n);
    if (auto c = color(style, "backgroundColor")) setBackgroundColor(*c);
    if (const auto* name = qzstyle::text(style, "imageName")) setImage(ui::Image::named(*name));
    if (auto c = color(style, "tintColor")) setTintColor(*c);
    if (const auto* name = qzstyle::text(style, "highlightedImageName")) setHighlightedImage(ui::Image::named(*name));
}

void QZImageView::applyXIBSetting() {
    // A set radius applies even when it is 0, and always with clipping on.
    if (cornerRadius_) {
        layer()->setMasksToBounds(true);
        layer()->setCornerRadius(static_cast<float>(*cornerRadius_));
    }
    if (borderWidth_ && borderColor_) {
        layer()->setBorderWidth(static_cast<float>(*borderWidth_));
        layer()->setBorderColor(borderColor_);
    }
}
