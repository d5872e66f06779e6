#pragma once

// A view that blurs (or lends vibrancy to) what lies behind it; subviews go
// into its content view. Headless: the effect is kept, not drawn.

#include <memory>

#include "platform/ui/View.h"

namespace ui {

enum class BlurEffectStyle { ExtraLight = 0, Light = 1, Dark = 2 };

struct VisualEffect {
    BlurEffectStyle style = BlurEffectStyle::Light;
    bool vibrancy = false;  // the vibrancy effect of the blur style
};

class VisualEffectView : public View {
public:
    explicit VisualEffectView(VisualEffect effect = {});

    const VisualEffect& effect() const { return effect_; }
    void setEffect(VisualEffect e) { effect_ = e; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

private:
    VisualEffect effect_;
    std::shared_ptr<View> contentView_;
};

}  // namespace ui
