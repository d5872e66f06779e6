/*
 * Styles a label from the dictionary its uiid names, then applies its fields: radius and border to
 * the layer, and text looked up by key in a named string table. The style's radius and border
 * values are copied into those fields first, so the field step is where they reach the layer.
 */
#include "view/widgets/QZLabel.h"

#include "platform/ui/Layer.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/widgets/QZStyle.h"

using foundation::Value;

void QZLabel::setUiid(std::string uiid) {
    uiid_ = std::move(uiid);
    loadUI();
}

void QZLabel::awakeFromNib() {
    loadUI();
    Label::awakeFromNib();
}

void QZLabel::loadUI() {
    if (!uiid_.empty()) applyUI(qzstyle::styleForIdentifier(uiid_));
    applyXIBSetting();
}

void QZLabel::applyUI(const Value& style) {
    if (!style.isDictionary()) return;
    using qzstyle::color;
    if (auto n = qzstyle::number(style, "cornerRadius")) setCornerRadius(*n);
    if (auto n = qzstyle::number(style, "borderWidth")) setBorderWidth(*n);
    if (auto c = color(style, "borderColor")) setBorderColor(*c);
    if (auto c = color(style, "textColor")) setTextColor(c->value_or(ui::Color::black()));
    if (const auto* t = qzstyle::text(style, "textString")) setText(*t);
    const auto* key = qzstyle::text(style, "textStringLocalizedKey");
    const auto* table = qzstyle::text(style, "languageTableNameKey");
    // A localized text needs both its key and a table name, and replaces a plain textString.
    if (key && table) setText(QZLanguageUtil::localizedString(*key, *table));
    if (auto c = color(style, "backgroundColor")) setBackgroundColor(*c);
    if (auto c = color(style, "tintColor")) setTintColor(*c);
    if (auto c = color(style, "shadowColor")) setShadowColor(*c);
}

void QZLabel::applyXIBSetting() {
    if (cornerRadius_ != 0) {
        layer()->setMasksToBounds(true);
        layer()->setCornerRadius(cornerRadius_);
    }
    if (borderWidth_ != 0 && borderColor_) {
        layer()->setBorderWidth(borderWidth_);
        layer()->setBorderColor(borderColor_);
    }
    // The same pair rule holds for the fields; an empty lookup keeps the text the style gave.
    if (!textKey_.empty() && !tableKey_.empty()) {
        auto t = QZLanguageUtil::localizedString(textKey_, tableKey_);
        if (!t.empty()) setText(t);
    }
}
