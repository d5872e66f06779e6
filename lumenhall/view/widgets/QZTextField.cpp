/*
 * Styles a text field from the dictionary its uiid names, then colours its placeholder and sets a
 * white tint. The style's placeholderColor is only stored by setPlaceholderColor; loadUI uses it
 * once applyUI has set the placeholder text.
 */
#include "view/widgets/QZTextField.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "view/widgets/QZStyle.h"

using foundation::Value;

void QZTextField::setUiid(std::string uiid) {
    uiid_ = std::move(uiid);
    loadUI();
}

void QZTextField::awakeFromNib() {
    loadUI();
    TextField::awakeFromNib();
}

void QZTextField::loadUI() {
    if (!uiid_.empty()) applyUI(qzstyle::styleForIdentifier(uiid_));
    // The coloured placeholder needs both a text and a colour; otherwise the plain placeholder stays.
    if (!placeholder().empty() && placeholderColor_) {
        ui::AttributedString attributed(placeholder());
        ui::TextAttributes attributes;
        attributes.foregroundColor = placeholderColor_;
        attributed.addAttributes(attributes, {0, attributed.length()});
        setAttributedPlaceholder(attributed);
    }
    // Set last, so it replaces any tintColor the style gave.
    setTintColor(ui::Color::white());
}

void QZTextField::applyUI(const Value& style) {
    if (!style.isDictionary()) return;
    using qzstyle::color;
    if (auto n = qzstyle::number(style, "cornerRadius")) setCornerRadius(*n);
    if (auto c = color(style, "placeholderColor")) setPlaceholderColor(*c);
    if (auto c = color(style, "tintColor")) setTintColor(*c);
    if (auto c = color(style, "backgroundColor")) setBackgroundColor(*c);
    if (const auto* t = qzstyle::text(style, "textString")) setText(*t);
    // Runs after textString, so a localized key wins; the text comes from the main "Localizable"
    // table.
    if (const auto* k = qzstyle::text(style, "textStringLocalizedKey")) setText(qzstyle::mainBundleString(*k));
    if (auto c = color(style, "textColor")) setTextColor(c->value_or(ui::Color::black()));
    // The placeholder is set here, before loadUI builds the coloured version from it.
    if (const auto* t = qzstyle::text(style, "placeHolderString")) setPlaceholder(*t);
    if (const auto* k = qzstyle::text(style, "placeHolderStringLocalizedKey"))
        setPlaceholder(qzstyle::mainBundleString(*k));
    if (const auto* name = qzstyle::text(style, "disabledBackgroundImageName"))
        setDisabledBackground(ui::Image::named(*name));
}
