#pragma once

// ui::ScrollView: a view whose bounds origin (the content offset) moves over a
// larger content. Dragged by its pan recognizer, which leaves a move along an
// axis it cannot scroll to the views around it; with paging it settles on
// whole pages. Settling and animated scrolls end on the run-loop clock.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PanGestureRecognizer;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // May change where the scroll settles.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity, Point& targetContentOffset) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

// Follows a scroll view beside its delegate: what pull-to-refresh and
// load-more views need. A drag may pull the content past the top (or the end)
// only while an observer asks for it; it then moves half as far as the finger.
class ScrollViewObserver {
public:
    virtual ~ScrollViewObserver() = default;
    virtual void observedScrollViewDidScroll(ScrollView& scrollView) {}
    virtual void observedScrollViewDidChangeContentSize(ScrollView& scrollView) {}
    // The finger lifted: the observer may change the insets before the view settles.
    virtual void observedScrollViewWillEndDragging(ScrollView& scrollView) {}
    virtual bool pullsPastTop() const { return false; }
    virtual bool pullsPastBottom() const { return false; }
};

// What a drag does to the keyboard of a field inside the scroll view.
enum class ScrollViewKeyboardDismissMode { None, OnDrag };

class ScrollView : public View {
public:
    ~ScrollView() override;
    // Settling and animated scrolls take this long on the run-loop clock.
    static constexpr double kScrollAnimationSeconds = 0.3;

    explicit ScrollView(const Rect& frame = {});

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    // Animated: the offset is set now, scrollViewDidEndScrollingAnimation follows.
    void setContentOffset(Point p, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets i) { contentInset_ = i; }
    // Scrolls the least so that the rectangle (content coordinates) shows.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // Offsets the content can take (from -inset to content size + inset - bounds).
    Point minContentOffset() const;
    Point maxContentOffset() const;

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool p) { paging_ = p; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return bounceVertical_; }
    void setAlwaysBounceVertical(bool b) { bounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return bounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { bounceHorizontal_ = b; }
    // The content is larger than the view along that axis, or always bounces.
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool isDragging() const { return dragging_; }
    // OnDrag: the first responder inside the view gives up the keyboard when a drag begins.
    ScrollViewKeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(ScrollViewKeyboardDismissMode m) { keyboardDismissMode_ = m; }
    bool isDecelerating() const { return decelerating_; }
    // From the start of a drag until the content settles (the end of the drag,
    // or of the deceleration after it) the main loop runs in its tracking mode.
    bool isTracking() const { return tracking_; }

    // Observers are held weakly and told after the delegate.
    void addObserver(std::weak_ptr<ScrollViewObserver> observer);
    void removeObserver(const ScrollViewObserver* observer);

    std::weak_ptr<ScrollViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    // The recognizer that drags the content (created with the view's first use of it).
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();

    void describe(std::vector<std::string>& out) const override;

protected:
    void didMoveToWindow() override;
    virtual void contentOffsetDidChange() {}

private:
    void handlePan(PanGestureRecognizer& pan);
    void setTracking(bool tracking);
    Point clamp(Point p) const;
    // The drag's offset: clamped, but past the top or the end when an observer pulls there.
    Point dragged(Point p) const;
    std::vector<std::shared_ptr<ScrollViewObserver>> liveObservers() const;

    Size contentSize_;
    EdgeInsets contentInset_;
    bool paging_ = false, scrollEnabled_ = true, bounces_ = true, bounceVertical_ = false, bounceHorizontal_ = false;
    bool showsVertical_ = true, showsHorizontal_ = true, dragging_ = false, decelerating_ = false;
    ScrollViewKeyboardDismissMode keyboardDismissMode_ = ScrollViewKeyboardDismissMode::None;
    Point dragStartOffset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewObserver>> observers_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    unsigned settleGeneration_ = 0;
    bool tracking_ = false;
};

}  // namespace ui
