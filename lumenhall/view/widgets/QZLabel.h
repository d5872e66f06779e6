/*
 * Declares a label whose radius, border and localized-text keys are plain stores until loadUI
 * reads them; setUiid runs loadUI at once.
 */
#pragma once
// A label that takes its look from a named style, then from its own properties.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

class QZLabel : public ui::Label {
public:
    using ui::Label::Label;

    const std::string& uiid() const { return uiid_; }
    void setUiid(std::string uiid);
    double cornerRadius() const { return cornerRadius_; }
    // 0 means unset: no radius and no clipping are applied.
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    // A border is drawn only when a colour is also set.
    void setBorderWidth(double w) { borderWidth_ = w; }
    std::optional<ui::Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<ui::Color> c) { borderColor_ = c; }
    const std::string& textStringLocalizedKey() const { return textKey_; }
    // Used only together with languageTableNameKey; if either is empty, no lookup happens.
    void setTextStringLocalizedKey(std::string k) { textKey_ = std::move(k); }
    const std::string& languageTableNameKey() const { return tableKey_; }
    void setLanguageTableNameKey(std::string k) { tableKey_ = std::move(k); }

    void awakeFromNib() override;
    void loadUI();
    void applyUI(const foundation::Value& style);
    void applyXIBSetting();

private:
    std::string uiid_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    std::optional<ui::Color> borderColor_;
    std::string textKey_, tableKey_;
};
