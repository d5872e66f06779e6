/*
 * Declares an image view whose radius and border live in optional fields, which loadUI, run by
 * setUiid and by awakeFromNib, copies to the layer.
 */
#pragma once
// An image view that takes its look from a named style, then from its own properties.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"

class QZImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;

    const std::string& uiid() const { return uiid_; }
    // Stores the name and restyles at once.
    void setUiid(std::string uiid);
    // Absent means not set.
    std::optional<double> cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(std::optional<double> r) { cornerRadius_ = r; }
    std::optional<double> borderWidth() const { return borderWidth_; }
    // The border reaches the layer only when both width and colour are set; a width of 0 still
    // counts as set.
    void setBorderWidth(std::optional<double> w) { borderWidth_ = w; }
    std::optional<ui::Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<ui::Color> c) { borderColor_ = c; }

    void awakeFromNib() override;
    void loadUI();
    void applyUI(const foundation::Value& style);
    void applyXIBSetting();

private:
    std::string uiid_;
    std::optional<double> cornerRadius_, borderWidth_;
    std::optional<ui::Color> borderColor_;
};
