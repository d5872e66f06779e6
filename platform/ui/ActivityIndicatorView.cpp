/*
 * Tracks whether the spinner is animating and ties that to its visibility and accessibility label.
 * startAnimating shows the view, stopAnimating hides it only when hidesWhenStopped is set, and the
 * style alone picks the size.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : View(Rect{}), style_(style) {
    // The frame comes from the style's size, so a WhiteLarge spinner starts at 37 by 37 and the
    // others at 20 by 20.
    auto s = intrinsicContentSize();
    setFrame({0, 0, s.width, s.height});
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle s) {
    style_ = s;
    invalidateIntrinsicContentSize();
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setAccessibilityLabel(kAnimatingLabel);
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    setAccessibilityLabel({});
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // While animating, the flag only takes effect at the next stopAnimating.
    if (!animating_) setHidden(h);
}

Size ActivityIndicatorView::intrinsicContentSize() const {
    return style_ == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::describe(std::vector<std::string>& out) const {
    out.push_back(animating_ ? "animating" : "stopped");
    View::describe(out);
}

}  // namespace ui
