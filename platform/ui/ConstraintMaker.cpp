/*
 * Builds layout constraints for one view through chains. Each attribute call on the maker starts a
 * new chain that collects attributes. A relation call then creates one constraint per collected
 * attribute, and the modifier calls rewrite the constants, multipliers or priorities of whatever
 * that chain has made so far. constraints() only gathers them, in chain order, without installing
 * anything. distributeViewsAlongAxis stands apart and activates its own constraints.
 */
#include "platform/ui/ConstraintMaker.h"

#include "platform/ui/View.h"

namespace ui {

ConstraintChain& ConstraintChain::edges() {
    for (auto a : {LayoutAttribute::Top, LayoutAttribute::Left, LayoutAttribute::Bottom, LayoutAttribute::Right})
        add(a);
    return *this;
}
ConstraintChain& ConstraintChain::size() { return add(LayoutAttribute::Width).add(LayoutAttribute::Height); }
ConstraintChain& ConstraintChain::center() { return add(LayoutAttribute::CenterX).add(LayoutAttribute::CenterY); }

ConstraintChain& ConstraintChain::relate(LayoutRelation r, const std::shared_ptr<View>& view) {
    // Each attribute is tied to the same attribute of the other view, so left().right().equalTo(v)
    // yields two constraints.
    for (auto a : attributes_) made_.push_back(LayoutConstraint::create(view_, a, r, view, a));
    return *this;
}

ConstraintChain& ConstraintChain::relate(LayoutRelation r, const LayoutAnchor& anchor) {
    // If the anchor's view has gone, lock gives null and the constraints are made with no second
    // view.
    auto other = anchor.view.lock();
    for (auto a : attributes_) {
        // A size chain against one anchor, or edges against a guide: each attribute to its own kind.
        auto target = (attributes_.size() > 1 || anchor.attribute == LayoutAttribute::NotAnAttribute) ? a : anchor.attribute;
        made_.push_back(LayoutConstraint::create(view_, a, r, other, target, 1, 0, anchor.guide));
    }
    return *this;
}

ConstraintChain& ConstraintChain::relate(LayoutRelation r, double constant) {
    for (auto a : attributes_) {
        if (a == LayoutAttribute::Width || a == LayoutAttribute::Height) {
            // Width and height become absolute sizes with no second item. Every other attribute is
            // offset by the constant from the superview's same attribute, or from no view when
            // this chain's view is null.
            made_.push_back(LayoutConstraint::create(view_, a, r, nullptr, LayoutAttribute::NotAnAttribute, 1, constant));
        } else {
            made_.push_back(LayoutConstraint::create(view_, a, r, view_ ? view_->superview() : nullptr, a, 1, constant));
        }
    }
    return *this;
}

ConstraintChain& ConstraintChain::equalTo(Size size) {
    for (auto a : attributes_) {
        double c = a == LayoutAttribute::Width ? size.width : size.height;
        made_.push_back(
            LayoutConstraint::create(view_, a, LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute, 1, c));
    }
    return *this;
}

ConstraintChain& ConstraintChain::offset(double value) {
    // Applies to every constraint the chain has made, so calling it before a relation changes
    // nothing and calling it twice adds the value twice.
    for (auto& c : made_) c->setConstant(c->constant() + value);
    return *this;
}

ConstraintChain& ConstraintChain::insets(EdgeInsets i) {
    for (auto& c : made_) {
        switch (c->firstAttribute()) {
            case LayoutAttribute::Top: c->setConstant(c->constant() + i.top); break;
            case LayoutAttribute::Left:
            case LayoutAttribute::Leading: c->setConstant(c->constant() + i.left); break;
            // Bottom and right subtract so that a positive inset pulls the edge inward: insets
            // with left 15 and right 15 give a left constant of 15 and a right constant of -15.
            case LayoutAttribute::Bottom: c->setConstant(c->constant() - i.bottom); break;
            case LayoutAttribute::Right:
            case LayoutAttribute::Trailing: c->setConstant(c->constant() - i.right); break;
            default: break;
        }
    }
    return *this;
}

ConstraintChain& ConstraintChain::sizeOffset(Size o) {
    for (auto& c : made_) {
        if (c->firstAttribute() == LayoutAttribute::Width) c->setConstant(c->constant() + o.width);
        if (c->firstAttribute() == LayoutAttribute::Height) c->setConstant(c->constant() + o.height);
    }
    return *this;
}

ConstraintChain& ConstraintChain::centerOffset(Point o) {
    for (auto& c : made_) {
        if (c->firstAttribute() == LayoutAttribute::CenterX) c->setConstant(c->constant() + o.x);
        if (c->firstAttribute() == LayoutAttribute::CenterY) c->setConstant(c->constant() + o.y);
    }
    return *this;
}

ConstraintChain& ConstraintChain::multipliedBy(double m) {
    // Replaces the multiplier rather than scaling it, so multipliedBy(2) followed by
    // multipliedBy(3) leaves 3.
    for (auto& c : made_) c->setMultiplier(m);
    return *this;
}

ConstraintChain& ConstraintChain::priority(float p) {
    for (auto& c : made_) c->setPriority(p);
    return *this;
}

ConstraintChain& ConstraintMaker::chain() {
    // Chains are held by unique_ptr so the returned reference stays valid when later chains grow
    // the vector. The constructor is private and reachable here only as a friend, hence new.
    chains_.push_back(std::unique_ptr<ConstraintChain>(new ConstraintChain(view_)));
    return *chains_.back();
}

std::vector<std::shared_ptr<LayoutConstraint>> ConstraintMaker::constraints() const {
    std::vector<std::shared_ptr<LayoutConstraint>> all;
    for (const auto& c : chains_) all.insert(all.end(), c->made_.begin(), c->made_.end());
    return all;
}

std::vector<std::shared_ptr<LayoutConstraint>> distributeViewsAlongAxis(const std::vector<std::shared_ptr<View>>& views,
                                                                        LayoutAxis axis, double fixedSpacing,
                                                                        double leadSpacing, double tailSpacing) {
    std::vector<std::shared_ptr<LayoutConstraint>> made;
    // Every view must be non-null and share the first view's superview; otherwise nothing is made
    // or installed.
    if (views.empty() || !views.front()) return made;
    auto superview = views.front()->superview();
    if (!superview) return made;
    for (const auto& v : views)
        if (!v || v->superview() != superview) return made;
    const bool horizontal = axis == LayoutAxis::Horizontal;
    const auto lead = horizontal ? LayoutAttribute::Left : LayoutAttribute::Top;
    const auto tail = horizontal ? LayoutAttribute::Right : LayoutAttribute::Bottom;
    const auto length = horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;
    made.push_back(LayoutConstraint::create(views.front(), lead, LayoutRelation::Equal, superview, lead, 1, leadSpacing));
    for (std::size_t i = 1; i < views.size(); ++i) {
        made.push_back(
            LayoutConstraint::create(views[i], lead, LayoutRelation::Equal, views[i - 1], tail, 1, fixedSpacing));
        // Each view's length is set equal to the first view's, so all views come out the same
        // size; three views give 1 + 2×2 + 1 = 6 constraints.
        made.push_back(LayoutConstraint::create(views[i], length, LayoutRelation::Equal, views.front(), length));
    }
    // The tail spacing is negated because the last view's trailing edge sits inside the
    // superview's. A single view gets only this constraint and the lead one.
    made.push_back(LayoutConstraint::create(views.back(), tail, LayoutRelation::Equal, superview, tail, 1, -tailSpacing));
    LayoutConstraint::activate(made);
    return made;
}

}  // namespace ui
