#pragma once

// The constraint builder of code-built screens:
//
//   view->makeConstraints([&](ui::ConstraintMaker& make) {
//       make.top().equalTo(superview->safeAreaAnchor(ui::LayoutAttribute::Top)).offset(10);
//       make.left().right().equalTo(superview).insets({0, 15, 0, 15});
//       make.height().equalTo(44).priority(ui::LayoutPriority::DefaultHigh);
//       make.centerX().equalTo(other);
//   });
//
// equalTo(view) relates each attribute to the same attribute of the view;
// equalTo(number) is a constant for width and height and an offset from the
// superview's same attribute otherwise. offset/insets/multipliedBy/priority
// adjust the constraints the chain made. The constraints are installed when
// the block returns. updateConstraints changes the constant of an installed
// constraint with the same items, attributes and relation (installing the
// others); remakeConstraints removes the view's constraints first.

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraint.h"

namespace ui {

class View;
enum class LayoutAxis;

class ConstraintChain {
public:
    ConstraintChain& left() { return add(LayoutAttribute::Left); }
    ConstraintChain& right() { return add(LayoutAttribute::Right); }
    ConstraintChain& top() { return add(LayoutAttribute::Top); }
    ConstraintChain& bottom() { return add(LayoutAttribute::Bottom); }
    ConstraintChain& leading() { return add(LayoutAttribute::Leading); }
    ConstraintChain& trailing() { return add(LayoutAttribute::Trailing); }
    ConstraintChain& width() { return add(LayoutAttribute::Width); }
    ConstraintChain& height() { return add(LayoutAttribute::Height); }
    ConstraintChain& centerX() { return add(LayoutAttribute::CenterX); }
    ConstraintChain& centerY() { return add(LayoutAttribute::CenterY); }
    ConstraintChain& lastBaseline() { return add(LayoutAttribute::LastBaseline); }
    ConstraintChain& edges();
    ConstraintChain& size();
    ConstraintChain& center();

    ConstraintChain& equalTo(const std::shared_ptr<View>& view) { return relate(LayoutRelation::Equal, view); }
    ConstraintChain& equalTo(const LayoutAnchor& anchor) { return relate(LayoutRelation::Equal, anchor); }
    ConstraintChain& equalTo(double constant) { return relate(LayoutRelation::Equal, constant); }
    ConstraintChain& equalTo(Size size);
    ConstraintChain& greaterThanOrEqualTo(const std::shared_ptr<View>& v) {
        return relate(LayoutRelation::GreaterThanOrEqual, v);
    }
    ConstraintChain& greaterThanOrEqualTo(const LayoutAnchor& a) { return relate(LayoutRelation::GreaterThanOrEqual, a); }
    ConstraintChain& greaterThanOrEqualTo(double c) { return relate(LayoutRelation::GreaterThanOrEqual, c); }
    ConstraintChain& lessThanOrEqualTo(const std::shared_ptr<View>& v) { return relate(LayoutRelation::LessThanOrEqual, v); }
    ConstraintChain& lessThanOrEqualTo(const LayoutAnchor& a) { return relate(LayoutRelation::LessThanOrEqual, a); }
    ConstraintChain& lessThanOrEqualTo(double c) { return relate(LayoutRelation::LessThanOrEqual, c); }

    // Adds to the constant of every constraint of the chain.
    ConstraintChain& offset(double value);
    // Edge insets: left and top move in, right and bottom move in (negative constants).
    ConstraintChain& insets(EdgeInsets insets);
    ConstraintChain& inset(double value) { return insets({value, value, value, value}); }
    ConstraintChain& sizeOffset(Size offset);
    ConstraintChain& centerOffset(Point offset);
    ConstraintChain& multipliedBy(double m);
    ConstraintChain& dividedBy(double d) { return multipliedBy(d != 0 ? 1 / d : 1); }
    ConstraintChain& priority(float p);
    ConstraintChain& priorityLow() { return priority(LayoutPriority::DefaultLow); }
    ConstraintChain& priorityMedium() { return priority(LayoutPriority::Medium); }
    ConstraintChain& priorityHigh() { return priority(LayoutPriority::DefaultHigh); }

    // The constraints the chain made (after a relation), the first of them.
    std::shared_ptr<LayoutConstraint> constraint() const { return made_.empty() ? nullptr : made_.front(); }
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return made_; }

private:
    friend class ConstraintMaker;
    explicit ConstraintChain(std::shared_ptr<View> view) : view_(std::move(view)) {}
    ConstraintChain& add(LayoutAttribute a) {
        attributes_.push_back(a);
        return *this;
    }
    ConstraintChain& relate(LayoutRelation r, const std::shared_ptr<View>& view);
    ConstraintChain& relate(LayoutRelation r, const LayoutAnchor& anchor);
    ConstraintChain& relate(LayoutRelation r, double constant);

    std::shared_ptr<View> view_;
    std::vector<LayoutAttribute> attributes_;
    std::vector<std::shared_ptr<LayoutConstraint>> made_;
};

class ConstraintMaker {
public:
    explicit ConstraintMaker(std::shared_ptr<View> view) : view_(std::move(view)) {}
    ConstraintChain& left() { return chain().left(); }
    ConstraintChain& right() { return chain().right(); }
    ConstraintChain& top() { return chain().top(); }
    ConstraintChain& bottom() { return chain().bottom(); }
    ConstraintChain& leading() { return chain().leading(); }
    ConstraintChain& trailing() { return chain().trailing(); }
    ConstraintChain& width() { return chain().width(); }
    ConstraintChain& height() { return chain().height(); }
    ConstraintChain& centerX() { return chain().centerX(); }
    ConstraintChain& centerY() { return chain().centerY(); }
    ConstraintChain& lastBaseline() { return chain().lastBaseline(); }
    ConstraintChain& edges() { return chain().edges(); }
    ConstraintChain& size() { return chain().size(); }
    ConstraintChain& center() { return chain().center(); }

    // Every constraint made so far.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints() const;

private:
    ConstraintChain& chain();
    std::shared_ptr<View> view_;
    std::vector<std::unique_ptr<ConstraintChain>> chains_;
};

// Spreads sibling views along an axis of their superview, each as long as the
// others: `leadSpacing` from the superview's leading edge to the first,
// `fixedSpacing` between neighbours, `tailSpacing` from the last to the
// trailing edge. Installs and returns the constraints; fewer than one view, or
// views without a shared superview, get none. The other axis is the caller's.
std::vector<std::shared_ptr<LayoutConstraint>> distributeViewsAlongAxis(const std::vector<std::shared_ptr<View>>& views,
                                                                        LayoutAxis axis, double fixedSpacing,
                                                                        double leadSpacing, double tailSpacing);

}  // namespace ui
