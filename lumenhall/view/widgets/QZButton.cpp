/*
 * Gives a button its look in three layers, each overriding the one before: the style dictionary
 * its uiid names, then the factory-built value its properityId names, applied as property
 * settings, then its own fields. applyUI turns keys made from a state word, such as
 * "titleColorSelected", into calls for that control state, and applyXIBSetting turns the fields
 * into layer and title settings.
 */
#include "view/widgets/QZButton.h"

#include "common/IOC/IOCInstanceLoader.h"
#include "platform/ui/Layer.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/widgets/QZStyle.h"

using foundation::Value;
using namespace ui;

namespace {
struct StateWord {
    const char* word;
    unsigned state;
};
}  // namespace

// Restyles at once, so a uiid set after loading still takes effect.
void QZButton::setUiid(std::string uiid) {
    uiid_ = std::move(uiid);
    loadUI();
}

// The base awakeFromNib runs before the styling here, unlike in the other styled widgets.
void QZButton::awakeFromNib() {
    Button::awakeFromNib();
    loadUI();
}

void QZButton::loadUI() {
    if (!uiid_.empty()) applyUI(qzstyle::styleForIdentifier(uiid_));
    // A built object without a value is skipped.
    if (!properityId_.empty()) {
        auto factory = IOCInstanceLoader::sharedInstance();
        const std::any built = factory->instanceForIdentifier(properityId_);
        if (const auto* property = ioc::valueOf(built))
            factory->applyPropertyOn(sharedAs<ui::Object>(), *property);
    }
    // Runs last, so the fields win; the style's borderColor and borderWidth go into these fields
    // through this class's setters and reach the layer only here.
    applyXIBSetting();
}

void QZButton::applyUI(const Value& style) {
    if (!style.isDictionary()) return;
    static const StateWord others[] = {{"Highlighted", ControlStateHighlighted}, {"Selected", ControlStateSelected},
                                       {"Disabled", ControlStateDisabled},       {"Focused", ControlStateFocused},
                                       {"Application", ControlStateApplication}, {"Reserved", ControlStateReserved}};
    static const StateWord all[] = {{"Normal", ControlStateNormal},           {"Highlighted", ControlStateHighlighted},
                                    {"Selected", ControlStateSelected},       {"Disabled", ControlStateDisabled},
                                    {"Focused", ControlStateFocused},         {"Application", ControlStateApplication},
                                    {"Reserved", ControlStateReserved}};
    // Title keys: "titleNormal", "titleHighlighted", "titleSelected", then "titleHigh<State>".
    auto titleKey = [](const StateWord& s) {
        std::string w = s.word;
        // Disabled gives "titleHighDisabled", and its localized key
        // "titleHighDisabledLocalizedKey".
        if (w == "Normal" || w == "Highlighted" || w == "Selected") return "title" + w;
        return "titleHigh" + w;
    };
    using qzstyle::color;
    // color is empty when the key is absent or not text; a background image also needs the inner
    // colour, since it is built from a real colour.
    if (auto c = color(style, "backgroundImageColorNormal"); c && *c)
        setBackgroundImage(qzstyle::solidImage(**c, true), ControlStateNormal);
    for (const auto& s : others) {
        if (auto c = color(style, ("backgroundImageColor" + std::string(s.word)).c_str()); c && *c)
            setBackgroundImage(qzstyle::solidImage(**c, false), s.state);
    }
    for (const auto& s : all) {
        if (const auto* t = qzstyle::text(style, titleKey(s).c_str())) setTitle(*t, s.state);
    }
    // Runs after the plain titles, so where a state has both, the looked-up text wins.
    for (const auto& s : all) {
        if (const auto* k = qzstyle::text(style, (titleKey(s) + "LocalizedKey").c_str()))
            setTitle(qzstyle::mainBundleString(*k), s.state);
    }
    for (const auto& s : all) {
        // The single-colour setters here and below take the inner colour as it is, without the
        // check the background images make.
        if (auto c = color(style, ("titleColor" + std::string(s.word)).c_str())) setTitleColor(*c, s.state);
    }
    if (auto c = color(style, "tintColor")) setTintColor(*c);
    if (auto c = color(style, "borderColor")) setBorderColor(*c);
    if (auto n = qzstyle::number(style, "borderWidth")) setBorderWidth(*n);
    // The key is read as spelled here; the number becomes the button's alpha.
    if (auto n = qzstyle::number(style, "buttonAplha")) setAlpha(*n);
    for (const auto& s : all) {
        if (const auto* name = qzstyle::text(style, ("imageName" + std::string(s.word)).c_str()))
            setImage(Image::named(*name), s.state);
    }
    if (auto c = color(style, "backgroundColor")) setBackgroundColor(*c);
    static const StateWord shadowOrder[] = {{"Normal", ControlStateNormal},           {"Selected", ControlStateSelected},
                                            {"Reserved", ControlStateReserved},       {"Application", ControlStateApplication},
                                            {"Focused", ControlStateFocused},         {"Highlighted", ControlStateHighlighted},
                                            {"Disabled", ControlStateDisabled}};
    for (const auto& s : shadowOrder) {
        if (auto c = color(style, ("titleShadowColor" + std::string(s.word)).c_str())) setTitleShadowColor(*c, s.state);
    }
}

void QZButton::applyXIBSetting() {
    // A radius of 0 is never applied.
    if (cornerRadius_ != 0) layer()->setCornerRadius(cornerRadius_);
    if (bgNormal_) setBackgroundImage(qzstyle::solidImage(*bgNormal_, true), ControlStateNormal);
    if (bgHighlighted_) setBackgroundImage(qzstyle::solidImage(*bgHighlighted_, false), ControlStateHighlighted);
    if (bgSelected_) setBackgroundImage(qzstyle::solidImage(*bgSelected_, false), ControlStateSelected);
    // Needs both a non-zero width and a colour; clipping is turned on with the border.
    if (borderWidth_ != 0 && borderColor_) {
        layer()->setMasksToBounds(true);
        layer()->setBorderWidth(borderWidth_);
        layer()->setBorderColor(borderColor_);
    }
    // Only the normal and selected titles have field keys; an empty lookup keeps the current
    // title.
    if (!titleNormalKey_.empty()) {
        auto t = QZLocalizedString(titleNormalKey_);
        if (!t.empty()) setTitle(t, ControlStateNormal);
    }
    if (!titleSelectedKey_.empty()) {
        auto t = QZLocalizedString(titleSelectedKey_);
        if (!t.empty()) setTitle(t, ControlStateSelected);
    }
}
