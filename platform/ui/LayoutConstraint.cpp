/*
 * Builds constraints from anchors or explicit items, always inactive at first, and installs or
 * removes them on their first item's view through addConstraint and removeConstraint. Setters for
 * multiplier, constant and priority mark the views involved for layout, but only while the
 * constraint is active. description renders the equation as text for logs.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

namespace ui {

namespace {
const char* attributeName(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::Left: return "left";
        case LayoutAttribute::Right: return "right";
        case LayoutAttribute::Top: return "top";
        case LayoutAttribute::Bottom: return "bottom";
        case LayoutAttribute::Leading: return "leading";
        case LayoutAttribute::Trailing: return "trailing";
        case LayoutAttribute::Width: return "width";
        case LayoutAttribute::Height: return "height";
        case LayoutAttribute::CenterX: return "centerX";
        case LayoutAttribute::CenterY: return "centerY";
        case LayoutAttribute::FirstBaseline: return "firstBaseline";
        case LayoutAttribute::LastBaseline: return "lastBaseline";
        // NotAnAttribute and any unlisted value print as "none".
        default: return "none";
    }
}

std::shared_ptr<LayoutConstraint> fromAnchors(const LayoutAnchor& a, LayoutRelation r, const LayoutAnchor* b,
                                              double multiplier, double constant) {
    // A view that is already gone locks to null; such a constraint can never be installed, as
    // setActive shows. Without a second anchor the result is a constant constraint.
    return LayoutConstraint::create(a.view.lock(), a.attribute, r, b ? b->view.lock() : nullptr,
                                    b ? b->attribute : LayoutAttribute::NotAnAttribute, multiplier, constant,
                                    b ? b->guide : LayoutGuide::None);
}
}  // namespace

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& o, double c) const {
    return fromAnchors(*this, LayoutRelation::Equal, &o, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& o, double m, double c) const {
    return fromAnchors(*this, LayoutRelation::Equal, &o, m, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& o, double c) const {
    return fromAnchors(*this, LayoutRelation::GreaterThanOrEqual, &o, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& o, double c) const {
    return fromAnchors(*this, LayoutRelation::LessThanOrEqual, &o, 1, c);
}
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double c) const {
    return fromAnchors(*this, LayoutRelation::Equal, nullptr, 1, c);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(const std::shared_ptr<View>& item1, LayoutAttribute a1,
                                                           LayoutRelation relation, const std::shared_ptr<View>& item2,
                                                           LayoutAttribute a2, double multiplier, double constant,
                                                           LayoutGuide guide2) {
    auto c = std::make_shared<LayoutConstraint>();
    c->first_ = item1;
    c->second_ = item2;
    // A second view given with NotAnAttribute still yields a constant-only constraint, and attr2_
    // is forced to NotAnAttribute.
    c->hasSecond_ = item2 != nullptr && a2 != LayoutAttribute::NotAnAttribute;
    c->attr1_ = a1;
    c->attr2_ = c->hasSecond_ ? a2 : LayoutAttribute::NotAnAttribute;
    c->guide2_ = guide2;
    c->relation_ = relation;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    return c;
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    // Null entries are skipped.
    for (auto& c : cs)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs)
        if (c) c->setActive(false);
}

void LayoutConstraint::setActive(bool active) {
    auto view = firstItem();
    // With no live first item the constraint is marked inactive and nothing is installed; on the
    // other paths this method does not set active_ itself.
    if (!view) {
        active_ = false;
        return;
    }
    auto self = sharedAs<LayoutConstraint>();
    if (!self) return;
    if (active) {
        // Activation switches the view to constraint placement; the solver otherwise pins such a
        // view to its current frame. Deactivating does not switch it back.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        view->addConstraint(self);
    } else {
        view->removeConstraint(self);
    }
}

void LayoutConstraint::setMultiplier(double m) {
    multiplier_ = m;
    markForLayout();
}

void LayoutConstraint::setConstant(double c) {
    constant_ = c;
    markForLayout();
    // Only the constant reports a property change; multiplier and priority do not.
    didSetProperty("constant");
}

void LayoutConstraint::setPriority(float p) {
    priority_ = p;
    markForLayout();
}

void LayoutConstraint::markForLayout() const {
    // An inactive constraint does not affect layout, so nothing is marked.
    if (!active_) return;
    if (auto v = firstItem()) v->setNeedsLayoutOfSuperviews();
    // Superviews of both items are marked, since both may move; a missing second item is skipped.
    if (auto v = secondItem()) v->setNeedsLayoutOfSuperviews();
}

std::string LayoutConstraint::description() const {
    auto name = [](const std::shared_ptr<View>& v) { return v ? v->className() : std::string("nil"); };
    std::string s = name(firstItem()) + "." + attributeName(attr1_);
    // Any relation other than Equal or LessThanOrEqual prints as " >= ".
    s += relation_ == LayoutRelation::Equal ? " == " : relation_ == LayoutRelation::LessThanOrEqual ? " <= " : " >= ";
    if (hasSecond_) {
        s += name(secondItem()) + (guide2_ == LayoutGuide::SafeArea ? ".safeArea." : ".") + attributeName(attr2_);
        if (multiplier_ != 1) s += " * " + formatNumber(multiplier_);
        // A negative constant prints its size after " - ": item Label.top, safe-area top of View,
        // constant -8, priority 750 gives "Label.top == View.safeArea.top - 8 @750".
        if (constant_ != 0) s += (constant_ > 0 ? " + " : " - ") + formatNumber(constant_ > 0 ? constant_ : -constant_);
    } else {
        // A constant-only constraint prints just the number, e.g. "Label.width == 120".
        s += formatNumber(constant_);
    }
    // Required (1000) is left unprinted.
    if (priority_ < LayoutPriority::Required) s += " @" + formatNumber(priority_);
    return s;
}

}  // namespace ui
