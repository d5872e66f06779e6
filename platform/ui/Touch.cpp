/*
 * Keeps a touch's current and previous positions in window coordinates and converts them to a
 * view's coordinates on request. begin starts a touch with both positions equal, and each update
 * moves the current position into previous.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

Point Touch::locationInView(const View* view) const { return view ? view->convertPointFrom(location_, nullptr) : location_; }

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

void Touch::update(Phase phase, Point windowLocation, double timestamp) {
    phase_ = phase;
    // previous_ must take the old location before location_ is overwritten; reversing these lines
    // would make both equal.
    previous_ = location_;
    location_ = windowLocation;
    timestamp_ = timestamp;
}

void Touch::begin(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& view, Point windowLocation,
                  double timestamp, int tapCount) {
    window_ = window;
    view_ = view;
    phase_ = Phase::Began;
    location_ = previous_ = windowLocation;
    timestamp_ = timestamp;
    tapCount_ = tapCount;
}

}  // namespace ui
