/*
 * Scrolls content by moving the view's bounds origin, which serves as the content offset, within
 * limits set by the content size and insets. Each change is reported to a weakly held delegate and
 * to weakly held observers. A pan recogniser, made on demand, drives handlePan. handlePan follows
 * the finger, drags at half speed past an edge when an observer asks for it, and on release
 * settles on a clamped or paged target. A generation counter makes only the latest settle report
 * the end of deceleration.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace ui {

namespace {
// Converts fractional seconds to the run loop's nanoseconds: 0.3 becomes 300 000 000.
std::chrono::nanoseconds seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

// The scroll view's drag: it does not begin for a move mainly along an axis
// the content cannot scroll, so that the touches go on to an enclosing scroll
// view (a vertical list inside horizontal pages leaves sideways swipes to the
// pages).
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
public:
    explicit ScrollPanGestureRecognizer(std::weak_ptr<ScrollView> scrollView) : scrollView_(std::move(scrollView)) {}

    void touchesBegan(const TouchSet& touches, const Event& event) override {
        const bool first = numberOfTouches() == 0;
        PanGestureRecognizer::touchesBegan(touches, event);
        // Only the first finger records the start point, in window coordinates, and later moves
        // are judged against it.
        if (first) start_ = locationInView(nullptr);
    }

    void touchesMoved(const TouchSet& touches, const Event& event) override {
        if (state() == State::Possible && !touches.empty()) {
            const Point at = touches.front()->locationInView(nullptr);
            const double dx = std::abs(at.x - start_.x), dy = std::abs(at.y - start_.y);
            auto scrollView = scrollView_.lock();
            // After 10 points of movement, a move mostly along an axis the view cannot scroll
            // fails the gesture: dx 12 and dy 3 on a vertical-only list fail it, while dx 3 and dy
            // 12 go on.
            if (scrollView && std::hypot(dx, dy) >= 10 &&
                ((dx > dy && !scrollView->canScrollHorizontally()) || (dy > dx && !scrollView->canScrollVertically()))) {
                setState(State::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesMoved(touches, event);
    }

private:
    std::weak_ptr<ScrollView> scrollView_;
    Point start_;
};
}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    didSetProperty("contentSize");
    // Observers are copied to strong pointers first, so one that removes itself or others during
    // the call does not disturb the loop.
    for (const auto& o : liveObservers()) o->observedScrollViewDidChangeContentSize(*this);
}

void ScrollView::addObserver(std::weak_ptr<ScrollViewObserver> observer) { observers_.push_back(std::move(observer)); }

void ScrollView::removeObserver(const ScrollViewObserver* observer) {
    std::erase_if(observers_, [observer](const std::weak_ptr<ScrollViewObserver>& o) {
        auto live = o.lock();
        // Expired entries are pruned in the same pass.
        return !live || live.get() == observer;
    });
}

std::vector<std::shared_ptr<ScrollViewObserver>> ScrollView::liveObservers() const {
    std::vector<std::shared_ptr<ScrollViewObserver>> live;
    for (const auto& o : observers_)
        if (auto l = o.lock()) live.push_back(std::move(l));
    return live;
}

void ScrollView::setContentOffset(Point p) {
    // An unchanged offset still reports the property but skips the delegate and the observers.
    if (p == contentOffset()) {
        didSetProperty("contentOffset");
        return;
    }
    setBounds({p, bounds().size});
    contentOffsetDidChange();
    didSetProperty("contentOffset");
    // Keeps the scroll view alive while the delegate and observers, which may release it, are
    // called.
    auto keep = sharedAs<ScrollView>();
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
    for (const auto& o : liveObservers()) o->observedScrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point p, bool animated) {
    // The offset changes at once; animated only schedules the end-of-animation callback after
    // kScrollAnimationSeconds, which is skipped if the view is gone by then.
    setContentOffset(p);
    if (!animated) return;
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    dispatch::mainloop::after(seconds(kScrollAnimationSeconds), [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

// A 20-point top inset allows an offset of -20, which shows the inset area above the content.
Point ScrollView::minContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maxContentOffset() const {
    auto mn = minContentOffset();
    // Never less than the minimum: content 1000 high with no bottom inset in a 600-high view gives
    // a maximum y of 400, while content 300 high gives the minimum.
    return {std::max(mn.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(mn.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

bool ScrollView::canScrollHorizontally() const {
    // Bouncing counts as scrollable even when the content fits.
    return bounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
    return bounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

Point ScrollView::clamp(Point p) const {
    auto mn = minContentOffset(), mx = maxContentOffset();
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

Point ScrollView::dragged(Point p) const {
    auto mn = minContentOffset(), mx = maxContentOffset();
    Point out = clamp(p);
    bool top = false, bottom = false;
    for (const auto& o : liveObservers()) {
        // Any single observer that allows it turns on rubber-banding at that edge.
        top |= o->pullsPastTop();
        bottom |= o->pullsPastBottom();
    }
    // Past the edge the content moves half as far as the finger: dragging 40 points beyond a
    // minimum of 0 gives -20.
    if (top && p.y < mn.y) out.y = mn.y - (mn.y - p.y) / 2;
    if (bottom && p.y > mx.y) out.y = mx.y + (p.y - mx.y) / 2;
    return out;
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    auto o = contentOffset();
    auto b = bounds();
    // Moves the offset only as far as needed to bring the rect into view; the leading edge wins
    // when the rect is larger than the view.
    if (r.minX() < o.x) o.x = r.minX();
    else if (r.maxX() > o.x + b.width()) o.x = r.maxX() - b.width();
    if (r.minY() < o.y) o.y = r.minY();
    else if (r.maxY() > o.y + b.height()) o.y = r.maxY() - b.height();
    setContentOffset(clamp(o), animated);
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    if (pan_) pan_->setEnabled(e);
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    if (!pan_) {
        std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
        // Made on first request and kept by the view; the recogniser and its target refer back
        // only weakly.
        pan_ = std::make_shared<ScrollPanGestureRecognizer>(weak);
        pan_->addTarget(nullptr, [weak](GestureRecognizer& g) {
            if (auto self = weak.lock()) self->handlePan(static_cast<PanGestureRecognizer&>(g));
        });
        pan_->setEnabled(scrollEnabled_);
        addGestureRecognizer(pan_);
    }
    return pan_;
}

void ScrollView::didMoveToWindow() {
    // The recogniser is created once the view is in a window, so touches there can start a drag.
    if (window()) panGestureRecognizer();
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    auto keep = sharedAs<ScrollView>();
    auto d = delegate_.lock();
    auto t = pan.translationInView(this);
    switch (pan.state()) {
        case GestureRecognizer::State::Began:
            // A new drag invalidates any pending settle callback from an earlier release.
            ++settleGeneration_;
            decelerating_ = false;
            dragging_ = true;
            setTracking(true);
            dragStartOffset_ = contentOffset();
            if (keyboardDismissMode_ == ScrollViewKeyboardDismissMode::OnDrag) (void)endEditing(true);
            if (d) d->scrollViewWillBeginDragging(*this);
            // Began falls through, so the first translation also moves the content.
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            // The offset is the start offset minus the translation: moving the finger 30 points
            // down from an offset of 100 gives 70.
            Point p{dragStartOffset_.x - t.x, dragStartOffset_.y - t.y};
            // Content no wider than the view, and without horizontal bounce, keeps its x.
            if (contentSize_.width <= bounds().width() && !bounceHorizontal_) p.x = contentOffset().x;
            setContentOffset(dragged(p));
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            dragging_ = false;
            // Observers hear of the release before the target is computed, so a refresh view can
            // begin refreshing and grow the inset that clamp then uses.
            for (const auto& o : liveObservers()) o->observedScrollViewWillEndDragging(*this);
            auto velocity = pan.velocityInView(this);
            Point target = contentOffset();
            if (paging_) {
                double w = bounds().width(), h = bounds().height();
                if (w > 0) {
                    double page = std::round(target.x / w);
                    // A page change needs more than a tenth of the width or 300 points per second:
                    // on a 320-wide view starting at offset 320, a 40-point leftward swipe goes to
                    // page 2, offset 640.
                    if (t.x < -w * 0.1 || velocity.x < -300) page = std::floor(dragStartOffset_.x / w) + 1;
                    else if (t.x > w * 0.1 || velocity.x > 300) page = std::ceil(dragStartOffset_.x / w) - 1;
                    target.x = page * w;
                }
                // Vertically, paging only rounds to the nearest page, and only when the content is
                // taller than the view.
                if (h > 0 && contentSize_.height > h) target.y = std::round(target.y / h) * h;
            }
            target = clamp(target);
            if (d) d->scrollViewWillEndDragging(*this, velocity, target);
            // decelerate is true only when the settled target differs from where the finger left
            // the content.
            bool decelerate = target != contentOffset();
            if (d) d->scrollViewDidEndDragging(*this, decelerate);
            if (!decelerate) {
                setTracking(false);
                break;
            }
            decelerating_ = true;
            setContentOffset(target);
            // Only the callback with the latest generation ends the deceleration and the tracking.
            auto generation = ++settleGeneration_;
            std::weak_ptr<ScrollView> weak = keep;
            dispatch::mainloop::after(seconds(kScrollAnimationSeconds), [weak, generation] {
                auto self = weak.lock();
                if (!self || self->settleGeneration_ != generation) return;
                self->decelerating_ = false;
                self->setTracking(false);
                if (auto del = self->delegate_.lock()) del->scrollViewDidEndDecelerating(*self);
            });
            break;
        }
        default: break;
    }
}

void ScrollView::setTracking(bool tracking) {
    // Repeated calls with the same value do nothing, so begin and end calls on the run loop stay
    // paired.
    if (tracking == tracking_) return;
    tracking_ = tracking;
    if (tracking) dispatch::mainloop::beginTracking();
    else dispatch::mainloop::endTracking();
}

// A view destroyed mid-drag still leaves the run loop's tracking mode.
ScrollView::~ScrollView() { setTracking(false); }

void ScrollView::describe(std::vector<std::string>& out) const {
    if (contentOffset() != Point{}) out.push_back("offset=" + toString(contentOffset()));
    if (contentSize_ != Size{}) out.push_back("contentSize=" + toString(contentSize_));
    View::describe(out);
}

}  // namespace ui
