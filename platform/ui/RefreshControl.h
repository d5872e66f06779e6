#pragma once

// Pull-to-refresh and load-more on a scroll view (a table, a collection):
//
//   auto header = ui::RefreshHeader::attach(table);
//   header->setRefreshingTarget(screen, &Screen::reload);      // held weakly
//   header->setTitle(localised("..."), ui::RefreshState::Idle);
//   auto footer = ui::RefreshFooter::attach(table);
//   footer->setRefreshingTarget(screen, &Screen::loadMore);
//   ... when the reply is in: header->endRefreshing(); footer->endRefreshing();
//
// The header sits above the content: a drag that pulls the content more than
// the header's height past the top and lets go begins refreshing, and the
// header stays in sight (the top inset grows by its height) until
// endRefreshing. The footer sits below the end of the content and does the
// same for a drag past the end; while it is hidden it takes no pulls. Each
// shows one line of text per state, which the application gives (nothing by
// default). The action runs at once when refreshing begins, by a pull or by
// beginRefreshing, and not again until the refreshing has ended.
//
// The scroll view holds its header and footer as subviews; they hold the
// scroll view weakly and their action's receiver weakly. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"

namespace ui {

class Label;

enum class RefreshState { Idle, Pulling, Refreshing };

class RefreshView : public View, public ScrollViewObserver {
public:
    using Action = std::function<void()>;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    // Shows the view refreshing and runs the action (nothing when it already refreshes).
    void beginRefreshing();
    // Back to idle: the inset it added goes again.
    void endRefreshing();

    void setRefreshingAction(Action action) { action_ = std::move(action); }
    // The receiver is held weakly: once it is gone the action does nothing.
    template <class T>
    void setRefreshingTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> weak = target;
        action_ = [weak, method] {
            if (auto t = weak.lock()) ((*t).*method)();
        };
    }
    // The line shown in a state.
    void setTitle(std::string title, RefreshState state);
    std::string title(RefreshState state) const;
    const std::shared_ptr<Label>& stateLabel() const { return label_; }

    std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }

    void describe(std::vector<std::string>& out) const override;

protected:
    explicit RefreshView(double height);
    // A new view of kind V on the scroll view (which then always bounces vertically).
    template <class V>
    static std::shared_ptr<V> attachNew(const std::shared_ptr<ScrollView>& scrollView) {
        auto view = std::make_shared<V>();
        install(view, scrollView);
        return view;
    }
    static void install(const std::shared_ptr<RefreshView>& view, const std::shared_ptr<ScrollView>& scrollView);

    // How far the content is pulled past this view's edge now (points, 0 when not).
    virtual double pulledDistance(const ScrollView& scrollView) const = 0;
    // Adds (sign 1) or removes (sign -1) this view's height to the inset of its edge.
    virtual void changeInset(ScrollView& scrollView, double sign) = 0;
    virtual void place(ScrollView& scrollView) = 0;
    virtual bool takesPulls() const { return true; }

    void observedScrollViewDidScroll(ScrollView& scrollView) override;
    void observedScrollViewDidChangeContentSize(ScrollView& scrollView) override { place(scrollView); }
    void observedScrollViewWillEndDragging(ScrollView& scrollView) override;

    double height_;

private:
    void setState(RefreshState state);

    std::weak_ptr<ScrollView> scrollView_;
    RefreshState state_ = RefreshState::Idle;
    std::map<RefreshState, std::string> titles_;
    std::shared_ptr<Label> label_;
    Action action_;
    bool insetAdded_ = false;
};

// Above the content; pulled down past the top.
class RefreshHeader : public RefreshView {
public:
    static constexpr double kHeight = 54;
    // A header on the scroll view (which then always bounces vertically).
    static std::shared_ptr<RefreshHeader> attach(const std::shared_ptr<ScrollView>& scrollView) {
        return attachNew<RefreshHeader>(scrollView);
    }
    RefreshHeader() : RefreshView(kHeight) {}

    bool pullsPastTop() const override { return true; }

protected:
    double pulledDistance(const ScrollView& scrollView) const override;
    void changeInset(ScrollView& scrollView, double sign) override;
    void place(ScrollView& scrollView) override;
};

// Below the end of the content; pulled up past the end while shown.
class RefreshFooter : public RefreshView {
public:
    static constexpr double kHeight = 44;
    static std::shared_ptr<RefreshFooter> attach(const std::shared_ptr<ScrollView>& scrollView) {
        return attachNew<RefreshFooter>(scrollView);
    }
    RefreshFooter() : RefreshView(kHeight) {}

    bool pullsPastBottom() const override { return !isHidden(); }

protected:
    double pulledDistance(const ScrollView& scrollView) const override;
    void changeInset(ScrollView& scrollView, double sign) override;
    void place(ScrollView& scrollView) override;
    bool takesPulls() const override { return !isHidden(); }
};

}  // namespace ui
