/*
 * Stores three optional layer settings that only awakeFromNib reads.
 */
#pragma once
// A view that takes border and corner settings from its interface file.

#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

class QZView : public ui::View {
public:
    using ui::View::View;

    // The setters only store, so a value set after loading never reaches the layer.
    std::optional<double> borderWidth() const { return borderWidth_; }
    void setBorderWidth(std::optional<double> w) { borderWidth_ = w; }
    std::optional<ui::Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<ui::Color> c) { borderColor_ = c; }
    std::optional<double> cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(std::optional<double> r) { cornerRadius_ = r; }

    void awakeFromNib() override;

private:
    // An empty value leaves that setting off; the border is drawn only when both width and colour
    // are set.
    std::optional<double> borderWidth_, cornerRadius_;
    std::optional<ui::Color> borderColor_;
};
