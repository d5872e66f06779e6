/*
 * Implements the view tree: subviews are held by shared_ptr in back-to-front order, and each child
 * keeps a raw pointer to its superview, cleared by the parent's destructor or detachChild. Layout
 * is deferred: setNeedsLayout marks the view and posts a single runLayoutPass on the main loop
 * while none is pending. That pass lays out each window top-down through layoutIfNeeded and
 * layoutSubtree. Moving a view between parents brackets the change with superview, window and tint
 * notifications in a fixed order. Coordinate conversion goes through the topmost superview, and
 * separate hierarchies are related through their roots' frames.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// Present while a layout pass is posted; the posted task holds the token, so
// a run loop that drops its tasks also ends the "scheduled" state.
std::weak_ptr<int>& scheduledPass() {
    // Only the posted task owns the token, so this stays unexpired exactly as long as that task
    // exists.
    static std::weak_ptr<int> token;
    return token;
}

void scheduleLayoutPass() {
    // Coalesces: any number of setNeedsLayout calls in one turn post one pass.
    if (!scheduledPass().expired()) return;
    auto token = std::make_shared<int>(0);
    scheduledPass() = token;
    dispatch::mainloop::post([token] { View::runLayoutPass(); });
}

// A point in the coordinates of the topmost superview.
Point toRoot(const View* v, Point p, const View** root) {
    while (true) {
        auto parent = v->superview();
        if (!parent) break;
        // Child to parent: subtract the view's bounds origin, then add its frame origin. With
        // frame origin (10,20) and bounds origin (0,5), the point (1,1) becomes (11,16).
        p = {p.x - v->bounds().origin.x + v->frame().origin.x, p.y - v->bounds().origin.y + v->frame().origin.y};
        v = parent.get();
    }
    *root = v;
    return p;
}

Point fromRoot(const View* v, Point p) {
    std::vector<const View*> chain;
    for (const View* c = v; c; c = c->superview().get()) chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The root's own frame is never applied, matching toRoot, so root coordinates are the
        // root's bounds.
        if (!(*it)->superview()) continue;  // the root itself
        // Applies the inverse of toRoot's step, from the root's child down to v.
        p = {p.x - (*it)->frame().origin.x + (*it)->bounds().origin.x,
             p.y - (*it)->frame().origin.y + (*it)->bounds().origin.y};
    }
    return p;
}
}  // namespace

View::View(const Rect& frame) : frame_(frame), layer_(std::make_shared<Layer>()) { layer_->view_ = this; }

View::~View() {
    // Children outlive their parent only through others' references; clearing their back pointers
    // keeps them from pointing at a destroyed view.
    for (auto& child : subviews_) child->superview_ = nullptr;
    if (layer_) layer_->view_ = nullptr;
    for (auto& g : recognizers_) g->attachTo(nullptr);
}

// ---- geometry -------------------------------------------------------------

namespace {

// One axis of an autoresizing: the subview's start and length inside a
// superview whose length went from `before` by `delta`.
void resizeAxis(double& start, double& length, double before, double delta, bool flexibleStart, bool flexibleLength,
                bool flexibleEnd) {
    // The margin after the subview in the old superview size; it is not stored, so it takes
    // whatever the start and length shares leave.
    const double end = before - start - length;
    const int parts = int(flexibleStart) + int(flexibleLength) + int(flexibleEnd);
    if (parts == 0 || delta == 0) return;
    const double total = (flexibleStart ? start : 0) + (flexibleLength ? length : 0) + (flexibleEnd ? end : 0);
    // Shares are proportional to the flexible parts' sizes. Example: before 100, start 10, length
    // 30, end 60, flexible start and end, delta +20: total 70, start grows by 20*10/70 ≈ 2.86, and
    // the end takes the rest.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / parts; };
    const double startShare = flexibleStart ? share(start) : 0;
    const double lengthShare = flexibleLength ? share(length) : 0;
    start += startShare;
    // A shrink never makes the length negative.
    length = std::max(0.0, length + lengthShare);
}

}  // namespace

void View::setFrame(const Rect& f) {
    // Only a size change marks layout, redraws and autoresizes; a pure move just reports the
    // property.
    bool resized = f.size != frame_.size;
    bool moved = f.origin != frame_.origin;
    // The old size must be captured before the assignment, because autoresizing needs both sizes.
    const Size before = frame_.size;
    frame_ = f;
    if (resized) {
        needsLayout_ = true;
        setNeedsDisplay();
        scheduleLayoutPass();
        autoresizeSubviews(before);
    }
    if (resized || moved) didSetProperty("frame");
}

void View::autoresizeSubviews(Size before) {
    const double dw = frame_.width() - before.width, dh = frame_.height() - before.height;
    // Iterates a copy, because a subclass setFrame on a subview may change this view's subviews.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        const unsigned mask = sub->autoresizingMask();
        if (!sub || mask == AutoresizingNone) continue;
        Rect r = sub->frame();
        double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
        resizeAxis(x, w, before.width, dw, mask & FlexibleLeftMargin, mask & FlexibleWidth, mask & FlexibleRightMargin);
        resizeAxis(y, h, before.height, dh, mask & FlexibleTopMargin, mask & FlexibleHeight, mask & FlexibleBottomMargin);
        sub->setFrame({x, y, w, h});
    }
}

void View::setBounds(const Rect& b) {
    // The bounds origin (the content offset) changes silently; only a size change goes through
    // setFrame, which keeps the center fixed.
    boundsOrigin_ = b.origin;
    if (b.size != frame_.size) {
        auto c = center();
        setFrame({c.x - b.width() / 2, c.y - b.height() / 2, b.width(), b.height()});
    }
}

void View::setCenter(Point c) { setFrame({c.x - frame_.width() / 2, c.y - frame_.height() / 2, frame_.width(), frame_.height()}); }

// ---- hierarchy ------------------------------------------------------------

std::shared_ptr<View> View::superview() const {
    // The raw link is turned into a shared_ptr through the superview's own weak_from_this; it is
    // nullptr when nothing owns the superview.
    return superview_ ? std::static_pointer_cast<View>(superview_->weak_from_this().lock()) : nullptr;
}

Window* View::windowRaw() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // The top of the chain counts as a window only when it is a Window.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::window() const {
    auto* w = windowRaw();
    return w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    // Refuses null, the view itself, and any ancestor of this view, which would make the tree a
    // cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    attachChild(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // An unknown sibling puts the view on top.
    if (it == subviews_.end()) return addSubview(view);
    insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::attachChild(const std::shared_ptr<View>& child, std::size_t index) {
    // Holds the child alive while it is out of its old superview's list.
    auto keep = child;
    Window* oldWindow = child->windowRaw();
    Window* newWindow = windowRaw();
    // Same parent: a plain reorder with no notifications. Children [A,B,C] with A moved to index
    // 3: oldIndex 0, erasing leaves [B,C], index becomes 2, giving [B,C,A].
    if (child->superview_ == this) {
        // Reordering among siblings.
        auto it = std::find(subviews_.begin(), subviews_.end(), child);
        auto oldIndex = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (index > oldIndex) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<long>(index), child);
        return;
    }
    // The order is willMoveToSuperview, then willMoveToWindow for the subtree (only if the window
    // changes), then detach, insert, relink and mark. didMoveToSuperview, the tint notice,
    // didMoveToWindow and didAddSubview follow.
    child->willMoveToSuperview(this);
    if (oldWindow != newWindow) child->notifyWindowChange(newWindow, false);
    if (child->superview_) child->superview_->detachChild(child.get());
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), child);
    child->superview_ = this;
    child->needsLayout_ = true;
    setNeedsLayout();
    child->didMoveToSuperview();
    // Only a view that inherits its tint sees a change from the new ancestors.
    if (!child->tintColor_) child->notifyTintChange();
    if (oldWindow != newWindow) child->notifyWindowChange(newWindow, true);
    didAddSubview(child.get());
}

void View::detachChild(View* child) {
    // willRemoveSubview runs before the search, so it is called even for a view that is not found.
    willRemoveSubview(child);
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [child](const auto& v) { return v.get() == child; });
    if (it == subviews_.end()) return;
    // Erasing could drop the last reference; keep delays destruction until after the back pointer
    // is cleared.
    auto keep = *it;
    subviews_.erase(it);
    child->superview_ = nullptr;
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // Keeps this view alive after its parent lets go of it.
    auto keep = sharedAs<View>();
    Window* oldWindow = windowRaw();
    willMoveToSuperview(nullptr);
    if (oldWindow) {
        notifyWindowChange(nullptr, false);
        if (auto fr = Responder::currentFirstResponder()) {
            auto frView = std::dynamic_pointer_cast<View>(fr);
            // A responder leaving the window gives the role up, whatever its delegate says.
            if (frView && (frView.get() == this || frView->isDescendantOfView(this))) frView->Responder::resignFirstResponder();
        }
    }
    // Saved because detachChild clears superview_.
    auto* parent = superview_;
    parent->detachChild(this);
    parent->setNeedsLayout();
    didMoveToSuperview();
    if (!tintColor_) notifyTintChange();
    if (oldWindow) notifyWindowChange(nullptr, true);
}

// Before the move the subtree hears willMoveToWindow, after it didMoveToWindow.
void View::notifyWindowChange(Window* newWindow, bool after) {
    // Callbacks may release the last outside reference; this keeps the view alive through the
    // walk.
    auto keep = weak_from_this().lock();
    if (after) {
        didMoveToWindow();
        // The owning controller learns whether the view now sits in a shown window.
        if (auto vc = owningViewController()) vc->rootViewDidMoveToWindow(newWindow && !newWindow->isHidden());
    } else {
        willMoveToWindow(newWindow);
    }
    // A copy, because callbacks may change the subviews.
    auto children = subviews_;
    for (auto& c : children) c->notifyWindowChange(newWindow, after);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    // The end of the list is the front: it is drawn last and hit-tested first.
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

bool View::isDescendantOfView(const View* view) const {
    // Starts at this view, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // Depth-first pre-order: the view itself first, then each subtree in back-to-front order.
    if (tag_ == tag) return sharedAs<View>();
    for (auto& c : subviews_)
        if (auto found = c->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- appearance -------------------------------------------------------------

void View::setHidden(bool h) {
    hidden_ = h;
    didSetProperty("hidden");
}

void View::setAlpha(double a) {
    const double next = std::clamp(a, 0.0, 1.0);
    // Outside an animated block any fade is forgotten. Inside one, an actual change records the
    // alpha shown so far and the block's end time for shownAlpha.
    if (const double end = runningAnimationEnd(); end <= 0) {
        fadeEnds_ = 0;
    } else if (next != alpha_) {
        fadeFrom_ = shownAlpha();
        fadeEnds_ = end;
    }
    alpha_ = next;
    didSetProperty("alpha");
}

void View::setBackgroundColor(std::optional<Color> c) {
    backgroundColor_ = c;
    setNeedsDisplay();
}

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    // Reached only when neither the view nor any ancestor has its own tint.
    return Color::systemBlue();
}

void View::setTintColor(std::optional<Color> c) {
    tintColor_ = c;
    setNeedsDisplay();
    notifyTintChange();
}

void View::notifyTintChange() {
    tintColorDidChange();
    auto children = subviews_;  // a view that hears it may change its subviews
    // A child with its own tint stops the notice for its whole subtree.
    for (auto& child : children)
        if (!child->tintColor_) child->notifyTintChange();
}

// Clipping lives on the layer, not in a view field.
bool View::clipsToBounds() const { return layer_->masksToBounds(); }
void View::setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }

bool View::isVisibleInHierarchy() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_ || v->alpha_ <= 0.01) return false;
    return true;
}

// ---- layout -------------------------------------------------------------------

void View::setNeedsLayout() {
    needsLayout_ = true;
    scheduleLayoutPass();
}

void View::setNeedsLayoutOfSuperviews() {
    // Marks every ancestor, because a constraint change can move views the ancestors lay out.
    for (View* v = this; v; v = v->superview_) v->needsLayout_ = true;
    scheduleLayoutPass();
}

void View::layoutIfNeeded() {
    View* top = this;
    while (top->superview_ && top->superview_->needsLayout_) top = top->superview_;
    auto keep = top->weak_from_this().lock();
    top->layoutSubtree();
}

void View::layoutSubtree() {
    if (needsLayout_) {
        // Cleared before layoutSubviews runs, so a layoutSubviews that marks the view again leaves
        // it for the next pass.
        needsLayout_ = false;
        auto vc = owningViewController();
        if (vc) vc->rootViewWillLayout();
        layoutSubviews();
        if (vc) vc->rootViewDidLayout();
    }
    // Children are laid out after their parent has placed them; the copy guards against subview
    // changes during layout.
    auto children = subviews_;
    for (auto& c : children) c->layoutSubtree();
}

void View::layoutSubviews() { layout::solve(*this); }

Size View::sizeThatFits(Size size) const {
    // The argument is not used; a missing intrinsic component keeps the current frame size.
    auto intrinsic = intrinsicContentSize();
    return {intrinsic.width >= 0 ? intrinsic.width : frame_.width(),
            intrinsic.height >= 0 ? intrinsic.height : frame_.height()};
}

void View::sizeToFit() {
    auto s = sizeThatFits(frame_.size);
    setFrame({frame_.origin, s});
}

Size View::systemLayoutSizeFittingSize(Size target) {
    return {target.width, layout::fittingHeight(*this, target.width)};
}

void View::runLayoutPass() {
    // Reset first, so a setNeedsLayout during the pass schedules another pass.
    scheduledPass().reset();
    for (auto& w : Window::allWindows()) w->layoutIfNeeded();
}

// ---- constraints -----------------------------------------------------------------

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    if (!c) return;
    // A duplicate is not added twice, but it is still reactivated and marked.
    if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
    c->active_ = true;
    c->markForLayout();
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    auto it = std::find(constraints_.begin(), constraints_.end(), c);
    if (it == constraints_.end()) return;
    constraints_.erase(it);
    c->active_ = false;
    setNeedsLayoutOfSuperviews();
}

std::vector<std::shared_ptr<LayoutConstraint>> View::makeConstraints(const std::function<void(ConstraintMaker&)>& block) {
    ConstraintMaker maker(sharedAs<View>());
    block(maker);
    auto made = maker.constraints();
    // Constraints are taken to position the view, so its frame is no longer turned into
    // constraints.
    translatesMask_ = false;
    for (auto& c : made) addConstraint(c);
    return made;
}

std::vector<std::shared_ptr<LayoutConstraint>> View::updateConstraints(
    const std::function<void(ConstraintMaker&)>& block) {
    ConstraintMaker maker(sharedAs<View>());
    block(maker);
    std::vector<std::shared_ptr<LayoutConstraint>> result;
    translatesMask_ = false;
    for (auto& c : maker.constraints()) {
        // Matches on everything but the constant. A match gets the new constant in place and keeps
        // its identity; anything else is added.
        auto same = std::find_if(constraints_.begin(), constraints_.end(), [&](const auto& o) {
            return o->firstAttribute() == c->firstAttribute() && o->secondAttribute() == c->secondAttribute() &&
                   o->secondItem() == c->secondItem() && o->secondGuide() == c->secondGuide() &&
                   o->relation() == c->relation() && o->multiplier() == c->multiplier() &&
                   o->priority() == c->priority();
        });
        if (same != constraints_.end()) {
            (*same)->setConstant(c->constant());
            result.push_back(*same);
        } else {
            addConstraint(c);
            result.push_back(c);
        }
    }
    return result;
}

std::vector<std::shared_ptr<LayoutConstraint>> View::remakeConstraints(
    const std::function<void(ConstraintMaker&)>& block) {
    // Every old constraint is deactivated before the list is rebuilt from the block.
    for (auto& c : constraints_) c->active_ = false;
    constraints_.clear();
    setNeedsLayoutOfSuperviews();
    return makeConstraints(block);
}

EdgeInsets View::safeAreaInsets() const {
    const View* root = nullptr;
    // The view's own top-left in root coordinates; it is compared with a safe rect also kept in
    // root coordinates.
    auto selfOrigin = toRoot(this, bounds().origin, &root);
    Rect self{selfOrigin, frame_.size};
    Rect safe = root->bounds();
    if (auto* w = dynamic_cast<const Window*>(root)) safe = safe.insetBy(w->windowSafeAreaInsets());
    // Each view up the chain with additional insets shrinks the safe rect to its intersection with
    // that view's inset rect.
    for (const View* v = this; v; v = v->superview_) {
        if (v->additionalSafeArea_ == EdgeInsets{}) continue;
        const View* r = nullptr;
        auto o = toRoot(v, v->bounds().origin, &r);
        Rect inner = Rect{o, v->frame_.size}.insetBy(v->additionalSafeArea_);
        double minX = std::max(safe.minX(), inner.minX()), minY = std::max(safe.minY(), inner.minY());
        double maxX = std::min(safe.maxX(), inner.maxX()), maxY = std::min(safe.maxY(), inner.maxY());
        safe = {minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY)};
    }
    // Insets are the overlap on each side, clamped at 0. A view at root (0,0,100,200) with safe
    // (0,44,100,122) gets top 44 and bottom 200−166 = 34.
    return {std::max(0.0, safe.minY() - self.minY()), std::max(0.0, safe.minX() - self.minX()),
            std::max(0.0, self.maxY() - safe.maxY()), std::max(0.0, self.maxX() - safe.maxX())};
}

void View::setAdditionalSafeAreaInsets(EdgeInsets i) {
    // An equal value causes no layout.
    if (i == additionalSafeArea_) return;
    additionalSafeArea_ = i;
    setNeedsLayout();
}

// ---- drawing ---------------------------------------------------------------------

void View::setNeedsDisplay() {
    needsDisplay_ = true;
    // Counts every mark, including repeats before a draw.
    ++displayCount_;
}

void View::displayIfNeeded() {
    if (!needsDisplay_) return;
    // Cleared before draw, so draw can mark the view again.
    needsDisplay_ = false;
    draw(bounds());
}

// ---- coordinates -----------------------------------------------------------------

Point View::convertPointTo(Point p, const View* to) const {
    const View* root = nullptr;
    auto r = toRoot(this, p, &root);
    if (!to) return r;
    const View* toRootView = nullptr;
    toRoot(to, {}, &toRootView);
    // Separate hierarchies are related through their roots' frames.
    if (toRootView != root) {
        // Different hierarchies: windows share screen coordinates.
        r = {r.x + root->frame().x() - toRootView->frame().x(), r.y + root->frame().y() - toRootView->frame().y()};
    }
    return fromRoot(to, r);
}

Point View::convertPointFrom(Point p, const View* from) const {
    // A null view stands for root coordinates.
    if (!from) return fromRoot(this, p);
    return from->convertPointTo(p, this);
}

// Only the origin moves; the size is kept as is.
Rect View::convertRectTo(const Rect& r, const View* to) const { return {convertPointTo(r.origin, to), r.size}; }

Rect View::convertRectFrom(const Rect& r, const View* from) const {
    if (!from) return {fromRoot(this, r.origin), r.size};
    return from->convertRectTo(r, this);
}

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
    // A hidden, non-interactive or nearly transparent view hides its whole subtree from touches.
    if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    auto children = subviews_;
    // Front-most children are asked first; the copy survives subview changes made by overrides.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& c = *it;
        // The point in the child's coordinates, the inverse of toRoot's step.
        Point local{p.x - c->frame_.x() + c->boundsOrigin_.x, p.y - c->frame_.y() + c->boundsOrigin_.y};
        if (auto hit = c->hitTest(local, event)) return hit;
    }
    // No child took the point, so this view does.
    return sharedAs<View>();
}

// ---- gestures, responders ------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g || std::find(recognizers_.begin(), recognizers_.end(), g) != recognizers_.end()) return;
    // A recognizer lives on one view at a time, so it leaves its old one.
    if (auto old = g->view()) old->removeGestureRecognizer(g);
    recognizers_.push_back(g);
    g->attachTo(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), g);
    if (it == recognizers_.end()) return;
    recognizers_.erase(it);
    g->attachTo(nullptr);
}

bool View::endEditing(bool force) {
    auto fr = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    // With no first responder inside this view there is nothing to end.
    if (!fr || !fr->isDescendantOfView(this)) return true;
    // The normal resign may be refused by the responder's own rules.
    if (fr->resignFirstResponder()) return true;
    if (!force) return false;
    // Forced: the role goes even when the responder would keep it.
    return fr->Responder::resignFirstResponder();
}

std::shared_ptr<Responder> View::nextResponder() const {
    // A screen's root view passes events to its controller before its superview.
    if (viewController_) {
        if (auto vc = viewController_->weak_from_this().lock()) return std::static_pointer_cast<Responder>(vc);
    }
    return superview();
}

std::shared_ptr<ViewController> View::owningViewController() const {
    return viewController_ ? std::static_pointer_cast<ViewController>(viewController_->weak_from_this().lock())
                           : nullptr;
}

// Only a view in a window may become first responder.
bool View::mayBecomeFirstResponderNow() const { return windowRaw() != nullptr; }

void View::describe(std::vector<std::string>& out) const {
    // Only values that differ from the defaults are listed.
    if (tag_ != 0) out.push_back("tag=" + std::to_string(tag_));
    if (!accessibilityIdentifier_.empty()) out.push_back("id=" + accessibilityIdentifier_);
    if (hidden_) out.push_back("hidden");
    if (alpha_ < 1) out.push_back("alpha=" + formatNumber(alpha_));
}

}  // namespace ui
