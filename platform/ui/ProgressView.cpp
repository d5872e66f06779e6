/*
 * A flat progress bar that stores a value clamped to 0 to 1 and draws its track and a fill from
 * the left each time it is drawn.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : View({0, 0, 150, 2}), style_(style) {}

// The animated flag is unused; the value is set at once and a redraw is requested.
void ProgressView::setProgress(float p, bool) {
    progress_ = std::clamp(p, 0.0f, 1.0f);
    setNeedsDisplay();
    didSetProperty("progress");
}

void ProgressView::draw(const Rect&) {
    auto* context = currentGraphicsContext();
    if (!context) return;
    auto b = bounds();
    if (trackTint_) context->fillRect({0, 0, b.width(), b.height()}, *trackTint_);
    // The fill width is the bounds width times the progress: 0.25 on a 150-wide bar fills 37.5
    // points.
    context->fillRect({0, 0, b.width() * progress_, b.height()}, progressTint_.value_or(tintColor()));
}

void ProgressView::describe(std::vector<std::string>& out) const {
    out.push_back("progress=" + formatNumber(progress_));
    View::describe(out);
}

}  // namespace ui
