#include "platform/ui/ProgressView.h"

#include <algorithm>

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : View({0, 0, 150, 2}), style_(style) {}

void ProgressView::setProgress(float p, bool) {
    progress_ = std::clamp(p, 0.0f, 1.0f);
    setNeedsDisplay();
    didSetProperty("progress");
}

void ProgressView::describe(std::vector<std::string>& out) const {
    out.push_back("progress=" + formatNumber(progress_));
    View::describe(out);
}

}  // namespace ui
