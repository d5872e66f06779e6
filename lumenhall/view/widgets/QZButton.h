/*
 * Declares a styled button whose setters mostly just store: only setUiid acts at once, by running
 * loadUI, and the other fields take effect when loadUI or applyXIBSetting next runs. Besides the
 * named style and its own fields, loadUI also applies the factory instance named by properityId.
 */
#pragma once
// A button that takes its look from a named style of the object factory,
// then from its own (interface-file) properties.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"

class QZButton : public ui::Button {
public:
    using ui::Button::Button;

    const std::string& uiid() const { return uiid_; }
    // Stores the name and restyles at once through loadUI.
    void setUiid(std::string uiid);
    const std::string& properityId() const { return properityId_; }
    // Only stored; it is used at the next loadUI, so it must be set before the uiid or before
    // loading.
    void setProperityId(std::string id) { properityId_ = std::move(id); }
    double cornerRadius() const { return cornerRadius_; }
    // Zero leaves the layer's radius as it is.
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    // Applied only together with a border colour, and only when non-zero.
    void setBorderWidth(double w) { borderWidth_ = w; }
    std::optional<ui::Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<ui::Color> c) { borderColor_ = c; }
    std::optional<ui::Color> backgroundImageColorNormal() const { return bgNormal_; }
    // Each of these three colours, when set, becomes a solid background image for its state.
    void setBackgroundImageColorNormal(std::optional<ui::Color> c) { bgNormal_ = c; }
    std::optional<ui::Color> backgroundImageColorHighlighted() const { return bgHighlighted_; }
    void setBackgroundImageColorHighlighted(std::optional<ui::Color> c) { bgHighlighted_ = c; }
    std::optional<ui::Color> backgroundImageColorSelected() const { return bgSelected_; }
    void setBackgroundImageColorSelected(std::optional<ui::Color> c) { bgSelected_ = c; }
    const std::string& titleNormalLocalizedKey() const { return titleNormalKey_; }
    // Looked up with QZLocalizedString; an empty key or an empty result keeps the current title.
    void setTitleNormalLocalizedKey(std::string k) { titleNormalKey_ = std::move(k); }
    const std::string& titleSelectedLocalizedKey() const { return titleSelectedKey_; }
    void setTitleSelectedLocalizedKey(std::string k) { titleSelectedKey_ = std::move(k); }
    const foundation::Value& extraInfo() const { return extraInfo_; }
    void setExtraInfo(foundation::Value v) { extraInfo_ = std::move(v); }

    void awakeFromNib() override;
    void loadUI();
    void applyUI(const foundation::Value& style);
    void applyXIBSetting();

private:
    std::string uiid_;
    std::string properityId_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    std::optional<ui::Color> borderColor_;
    std::optional<ui::Color> bgNormal_, bgHighlighted_, bgSelected_;
    std::string titleNormalKey_, titleSelectedKey_;
    foundation::Value extraInfo_;
};
