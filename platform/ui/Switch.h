#pragma once

// An on/off switch (51 × 31). A tap flips it and sends value-changed;
// setOn from code sends nothing.

#include "platform/ui/Control.h"

namespace ui {

class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});

    // The switch keeps its own size; only the origin of a frame counts.
    void setFrame(const Rect& frame) override { Control::setFrame({frame.origin, {51, 31}}); }

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> c) { onTint_ = c; }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> c) { thumbTint_ = c; }

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size intrinsicContentSize() const override { return {51, 31}; }
    Size sizeThatFits(Size) const override { return {51, 31}; }
    void describe(std::vector<std::string>& out) const override;

private:
    bool on_ = false;
    std::optional<Color> onTint_, thumbTint_;
};

}  // namespace ui
