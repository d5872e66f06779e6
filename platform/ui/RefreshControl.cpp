/*
 * Runs pull-to-refresh views that observe a scroll view. Each scroll moves the view to its edge
 * and switches it between Idle and Pulling by how far the content is pulled past that edge, and
 * letting go past the view's height begins refreshing. Refreshing grows the scroll view's inset at
 * that edge by the view's height and runs the action; endRefreshing takes the inset back and pulls
 * the offset into range. The header and footer supply only the distance, inset and placement for
 * their own edge.
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>

#include "platform/ui/Label.h"

namespace ui {

RefreshView::RefreshView(double height) : height_(height) {
    // The label starts zero wide; place gives it the scroll view's width.
    label_ = std::make_shared<Label>(Rect{0, 0, 0, height});
    label_->setFont(Font::systemFont(14));
    label_->setTextColor(Color::white(0.4));
    label_->setTextAlignment(TextAlignment::Center);
    setBackgroundColor(Color::clear());
}

void RefreshView::install(const std::shared_ptr<RefreshView>& view, const std::shared_ptr<ScrollView>& scrollView) {
    view->addSubview(view->label_);
    // The scroll view is held weakly; with a null scroll view the label is still added, but the
    // view goes nowhere and gets no scroll events.
    view->scrollView_ = scrollView;
    if (!scrollView) return;
    scrollView->setAlwaysBounceVertical(true);
    scrollView->addSubview(view);
    // Registering as an observer is what delivers scrolls, content size changes and drag ends to
    // this view.
    scrollView->addObserver(std::static_pointer_cast<ScrollViewObserver>(view));
    view->place(*scrollView);
}

void RefreshView::setTitle(std::string title, RefreshState state) {
    titles_[state] = std::move(title);
    // Titles for other states are stored and shown once the view enters that state.
    if (state == state_) label_->setText(titles_[state]);
}

std::string RefreshView::title(RefreshState state) const {
    auto it = titles_.find(state);
    // A state with no title shows an empty line.
    return it == titles_.end() ? std::string() : it->second;
}

void RefreshView::setState(RefreshState state) {
    state_ = state;
    label_->setText(title(state));
}

void RefreshView::beginRefreshing() {
    // A second call while refreshing does nothing, so the action runs once per refresh.
    if (isRefreshing()) return;
    // Holds the view for the whole call, since the action may release the last other reference to
    // it.
    auto keep = sharedAs<RefreshView>();
    setState(RefreshState::Refreshing);
    // insetAdded_ makes the inset grow only once per refresh, and not at all when the scroll view
    // is gone.
    if (auto scroll = scrollView(); scroll && !insetAdded_) {
        insetAdded_ = true;
        changeInset(*scroll, 1);
    }
    // The action is copied first, so replacing it from inside the call does not destroy the
    // running function.
    if (auto action = action_) action();
}

void RefreshView::endRefreshing() {
    auto scroll = scrollView();
    if (scroll && insetAdded_) {
        insetAdded_ = false;
        changeInset(*scroll, -1);
        // Once the inset shrinks, the old offset may lie outside the new range, for example still
        // 54 points above the top; it is clamped back unless a drag is under way.
        const auto mn = scroll->minContentOffset(), mx = scroll->maxContentOffset();
        auto o = scroll->contentOffset();
        if (!scroll->isDragging())
            scroll->setContentOffset({std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)});
    }
    setState(RefreshState::Idle);
}

void RefreshView::observedScrollViewDidScroll(ScrollView& scrollView) {
    // Placement runs before the early returns, so the view follows the scroll view even while it
    // refreshes.
    place(scrollView);  // the scroll view may have been laid out anew
    if (isRefreshing() || !takesPulls()) return;
    if (!scrollView.isDragging()) {
        // A Pulling state left over from a drag falls back to Idle once the finger is off.
        if (state_ == RefreshState::Pulling) setState(RefreshState::Idle);
        return;
    }
    const auto pulled = pulledDistance(scrollView);
    // The pull must be strictly more than the height: for the 54-point header, a pull of 54 stays
    // Idle and 55 becomes Pulling.
    const auto next = pulled > height_ ? RefreshState::Pulling : RefreshState::Idle;
    if (next != state_) setState(next);
}

void RefreshView::observedScrollViewWillEndDragging(ScrollView& scrollView) {
    if (isRefreshing() || !takesPulls()) return;
    // Letting go past the height starts the refresh; otherwise any Pulling state is cleared.
    if (pulledDistance(scrollView) > height_) beginRefreshing();
    else if (state_ != RefreshState::Idle) setState(RefreshState::Idle);
}

void RefreshView::describe(std::vector<std::string>& out) const {
    out.push_back(state_ == RefreshState::Refreshing ? "refreshing"
                  : state_ == RefreshState::Pulling  ? "pulling"
                                                     : "idle");
    View::describe(out);
}

// ---- header

double RefreshHeader::pulledDistance(const ScrollView& scrollView) const {
    // With a 54-point top inset the minimum y is -54; an offset of -120 gives a pull of 66, and
    // offsets at or beyond the minimum give 0.
    return std::max(0.0, scrollView.minContentOffset().y - scrollView.contentOffset().y);
}

void RefreshHeader::changeInset(ScrollView& scrollView, double sign) {
    auto inset = scrollView.contentInset();
    inset.top += sign * height_;
    scrollView.setContentInset(inset);
    // When refreshing starts without a drag, the content is scrolled to the new minimum so the
    // header comes into sight; during a drag the offset is left to the finger.
    if (sign > 0 && !scrollView.isDragging())
        scrollView.setContentOffset({scrollView.contentOffset().x, scrollView.minContentOffset().y});
}

void RefreshHeader::place(ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // The header sits its own height above the content origin, in the area the top inset reveals.
    setFrame({0, -height_, width, height_});
    stateLabel()->setFrame({0, 0, width, height_});
}

// ---- footer

double RefreshFooter::pulledDistance(const ScrollView& scrollView) const {
    // Measured from the maximum offset: an offset 50 past it is a 50-point pull, enough for the
    // 44-point footer to begin refreshing.
    return std::max(0.0, scrollView.contentOffset().y - scrollView.maxContentOffset().y);
}

void RefreshFooter::changeInset(ScrollView& scrollView, double sign) {
    auto inset = scrollView.contentInset();
    inset.bottom += sign * height_;
    scrollView.setContentInset(inset);
}

void RefreshFooter::place(ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    const auto inset = scrollView.contentInset();
    // Visible height inside the insets; while refreshing, the footer's own height is added back so
    // that the grown bottom inset does not move it.
    const double shownHeight = scrollView.bounds().height() - inset.top - inset.bottom + (isRefreshing() ? height_ : 0);
    // The footer goes below the content, or at the bottom of the visible area when the content is
    // shorter.
    setFrame({0, std::max(scrollView.contentSize().height, shownHeight), width, height_});
    stateLabel()->setFrame({0, 0, width, height_});
}

}  // namespace ui
