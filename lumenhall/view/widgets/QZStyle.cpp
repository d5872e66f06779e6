/*
 * Fetches style dictionaries from the object factory and reads typed values from them, logging and
 * skipping values of the wrong type.
 */
#include "view/widgets/QZStyle.h"

#include "common/IOC/IOCInstanceLoader.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "view/widgets/UIColor+QZ.h"

using foundation::Value;

namespace qzstyle {

Value styleForIdentifier(const std::string& uiid) {
    auto built = IOCInstanceLoader::sharedInstance()->instanceForIdentifier(uiid);
    const auto* value = ioc::valueOf(built);
    if (!value || !value->isDictionary()) {
        QZLOGF("no style dictionary for %s", uiid.c_str());
        // An empty Value, which every applyUI rejects with its isDictionary check.
        return {};
    }
    return *value;
}

// Three outcomes: key absent or present but not text (both an empty outer optional), or the
// parser's result as the inner optional.
std::optional<std::optional<ui::Color>> color(const Value& style, const char* key) {
    if (!style.has(key)) return std::nullopt;
    const auto* s = style[key].asString();
    if (!s) {
        QZLOGF("style colour %s is not a text; ignored", key);
        return std::nullopt;
    }
    return qzcolor::colorWithRGBAString(*s);
}

std::optional<double> number(const Value& style, const char* key) {
    if (!style.has(key)) return std::nullopt;
    // Any present value is read as a number, with no type check.
    return style[key].doubleValue();
}

const std::string* text(const Value& style, const char* key) {
    if (!style.has(key)) return nullptr;
    const auto* s = style[key].asString();
    // A non-text value gives nullptr just like an absent key, but is logged.
    if (!s) QZLOGF("style text %s is not a text; ignored", key);
    return s;
}

std::shared_ptr<ui::Image> solidImage(const ui::Color& color, bool normalState) {
    if (normalState) return ui::Image::withColor(color, {1, 1})->resizable({0, 0, 0, 0});
    return ui::Image::withColor(color, {3, 3})->resizable({1, 1, 1, 1});
}

std::string mainBundleString(const std::string& key) { return QZLanguageUtil::localizedString(key, "Localizable"); }

}  // namespace qzstyle
