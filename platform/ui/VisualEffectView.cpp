/*
 * Keeps a blur or vibrancy effect without drawing it and hosts subviews in one content view, which
 * layout stretches over the bounds; describe adds the effect before the inherited lines.
 */
#include "platform/ui/VisualEffectView.h"

namespace ui {

VisualEffectView::VisualEffectView(VisualEffect effect) : View(Rect{}), effect_(effect) {
    contentView_ = std::make_shared<View>();
    addSubview(contentView_);
}

void VisualEffectView::layoutSubviews() {
    View::layoutSubviews();
    contentView_->setFrame(bounds());
}

void VisualEffectView::describe(std::vector<std::string>& out) const {
    // Indexed by the style's integer value, so the order must match the enum: 0, 1 and 2.
    static const char* names[] = {"extraLight", "light", "dark"};
    out.push_back(std::string(effect_.vibrancy ? "vibrancy=" : "blur=") + names[static_cast<int>(effect_.style)]);
    View::describe(out);
}

}  // namespace ui
