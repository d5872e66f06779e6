#pragma once
// A text field that takes its look from a named style; its placeholder is
// drawn in `placeholderColor` and its tint is always white.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/TextField.h"

class QZTextField : public ui::TextField {
public:
    using ui::TextField::TextField;

    const std::string& uiid() const { return uiid_; }
    void setUiid(std::string uiid);
    std::optional<ui::Color> placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(std::optional<ui::Color> c) { placeholderColor_ = c; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }

    void awakeFromNib() override;
    void loadUI();
    void applyUI(const foundation::Value& style);

private:
    std::string uiid_;
    std::optional<ui::Color> placeholderColor_;
    double cornerRadius_ = 0;
};
