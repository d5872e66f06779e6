#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui::layout {

namespace {

constexpr double kZero = 1e-9;
constexpr double kTolerance = 1e-6;
constexpr double kDropped = 1e-12;  // a coefficient this small left by an elimination is gone

// Sparse coefficients (variable, coefficient), by variable.
using Terms = std::vector<std::pair<int, double>>;

// A linear expression, terms in the order added (a variable may come more
// than once). It holds at most two attributes of boxes, each at most a
// position and a size, so four terms: kept inline.
struct Expr {
    static constexpr std::size_t kCapacity = 4;
    std::array<std::pair<int, double>, kCapacity> slots{};
    std::size_t count = 0;
    double constant = 0;
    const std::pair<int, double>* begin() const { return slots.data(); }
    const std::pair<int, double>* end() const { return slots.data() + count; }
    void add(int var, double c) {
        if (c == 0) return;
        assert(count < kCapacity);
        slots[count++] = {var, c};
    }
    void addScaled(const Expr& e, double s) {
        for (auto [v, c] : e) add(v, c * s);
        constant += e.constant * s;
    }
};

// Equations sum(c_v * v) + k = 0 kept in reduced row echelon form: each row
// has one pivot variable that no other row contains. Rows are sparse (layout
// equations touch few variables), with a list per variable of the rows that
// may hold it so that eliminating a pivot visits only those rows (a list can
// name a row that has lost the variable since, or a row twice: such entries
// are skipped). reset() starts over and keeps every buffer.
class System {
public:
    void reset(int n) {
        const auto size = static_cast<std::size_t>(n);
        rowCount_ = 0;
        rowOfPivot_.assign(size, -1);
        if (rowsWith_.size() < size) rowsWith_.resize(size);
        for (auto& list : rowsWith_) list.clear();
        sum_.assign(size, 0.0);
        touched_.assign(size, 0);
    }

    // Adds expr == 0. false (nothing added) when it contradicts the rows.
    bool add(const Expr& e) {
        reduce(e, reduced_);
        auto& coef = reduced_.coef;
        int pivot = -1;
        double best = kZero;
        double p = 0;
        for (auto [v, c] : coef)
            if (std::abs(c) > best) {
                best = std::abs(c);
                pivot = v;
                p = c;
            }
        if (pivot < 0) return std::abs(reduced_.k) < kTolerance;
        for (auto& [v, c] : coef) c /= p;
        reduced_.k /= p;
        // Eliminate the new pivot from the rows that hold it.
        auto& holders = rowsWith_[static_cast<std::size_t>(pivot)];
        for (std::size_t h = 0; h < holders.size(); ++h) eliminate(holders[h], pivot);
        holders.clear();
        const int index = static_cast<int>(rowCount_);
        if (rowCount_ == rows_.size()) rows_.emplace_back();
        auto& row = rows_[rowCount_++];
        std::swap(row.coef, coef);
        row.k = reduced_.k;
        for (auto [v, c] : row.coef) rowsWith_[static_cast<std::size_t>(v)].push_back(index);
        rowOfPivot_[static_cast<std::size_t>(pivot)] = index;
        return true;
    }

    // The value the rows give the expression, nullopt while it is not fixed.
    std::optional<double> value(const Expr& e) {
        reduce(e, reduced_);
        if (!reduced_.coef.empty()) return std::nullopt;
        return reduced_.k;
    }

    // value() of the single variable v, read off its row.
    std::optional<double> value(int v) const {
        const int r = rowOfPivot_[static_cast<std::size_t>(v)];
        if (r < 0) return std::nullopt;
        const auto& row = rows_[static_cast<std::size_t>(r)];
        for (auto [rv, rc] : row.coef)
            if (rv != v && !(std::abs(rc) <= kZero)) return std::nullopt;
        return 0.0 - row.k;
    }

private:
    struct Row {
        Terms coef;
        double k = 0;
    };

    // Row r -= (its coefficient of pivot) * the new pivot's row (reduced_).
    void eliminate(int r, int pivot) {
        auto& other = rows_[static_cast<std::size_t>(r)];
        auto at = std::lower_bound(other.coef.begin(), other.coef.end(), pivot,
                                   [](const std::pair<int, double>& t, int v) { return t.first < v; });
        if (at == other.coef.end() || at->first != pivot) return;  // a stale entry
        const double c = at->second;
        merged_.clear();
        auto i = other.coef.begin();
        const auto iEnd = other.coef.end();
        for (auto [v, cv] : reduced_.coef) {
            for (; i != iEnd && i->first < v; ++i) merged_.push_back(*i);
            const bool was = i != iEnd && i->first == v;
            double slot = was ? i->second : 0.0;
            slot -= c * cv;
            if (was) ++i;
            if (std::abs(slot) < kDropped || v == pivot) continue;
            merged_.emplace_back(v, slot);
            if (!was) rowsWith_[static_cast<std::size_t>(v)].push_back(r);
        }
        merged_.insert(merged_.end(), i, iEnd);
        std::swap(other.coef, merged_);
        other.k -= c * reduced_.k;
    }

    // out = e with every pivot substituted by its row, coefficients within kZero of 0 dropped.
    void reduce(const Expr& e, Row& out) {
        list_.clear();
        for (auto [v, c] : e) {
            touch(v);
            sum_[static_cast<std::size_t>(v)] += c;
        }
        out.k = e.constant;
        std::sort(list_.begin(), list_.end());
        // Substitute pivots; a pivot row holds no other pivot, so one sweep suffices.
        pivots_.clear();
        for (int v : list_) {
            const double c = sum_[static_cast<std::size_t>(v)];
            if (rowOfPivot_[static_cast<std::size_t>(v)] >= 0 && c != 0) pivots_.emplace_back(v, c);
        }
        if (!pivots_.empty()) {
            for (auto [v, c] : pivots_) {
                const auto& r = rows_[static_cast<std::size_t>(rowOfPivot_[static_cast<std::size_t>(v)])];
                for (auto [rv, rc] : r.coef) {
                    touch(rv);
                    sum_[static_cast<std::size_t>(rv)] -= c * rc;
                }
                out.k -= c * r.k;
            }
            std::sort(list_.begin(), list_.end());
        }
        out.coef.clear();
        for (int v : list_) {
            auto& s = sum_[static_cast<std::size_t>(v)];
            if (!(std::abs(s) <= kZero)) out.coef.emplace_back(v, s);
            s = 0;
            touched_[static_cast<std::size_t>(v)] = 0;
        }
    }
    void touch(int v) {
        auto& t = touched_[static_cast<std::size_t>(v)];
        if (!t) {
            t = 1;
            list_.push_back(v);
        }
    }

    std::vector<Row> rows_;  // the first rowCount_ are in use
    std::size_t rowCount_ = 0;
    std::vector<int> rowOfPivot_;
    std::vector<std::vector<int>> rowsWith_;
    // Buffers: a dense sum per variable with the variables touched, the row being reduced or added.
    std::vector<double> sum_;
    std::vector<char> touched_;
    std::vector<int> list_;
    Terms pivots_, merged_;
    Row reduced_;
};

struct Item {
    Expr expr;  // the constraint holds when expr (=, <=, >=) 0
    LayoutRelation relation;
    float priority;
    std::size_t order;
    const LayoutConstraint* source;  // nullptr for intrinsic sizes
};

bool isHorizontal(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Right:
        case LayoutAttribute::Leading:
        case LayoutAttribute::Trailing:
        case LayoutAttribute::Width:
        case LayoutAttribute::CenterX: return true;
        default: return false;
    }
}

bool isEdge(LayoutAttribute a) { return a != LayoutAttribute::Width && a != LayoutAttribute::Height; }

// The attribute of a box given as position (x or y) and size expressions.
Expr attributeOf(LayoutAttribute a, const Expr& pos, const Expr& size) {
    Expr e;
    switch (a) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading:
        case LayoutAttribute::Top:
        case LayoutAttribute::FirstBaseline: e.addScaled(pos, 1); break;
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
        case LayoutAttribute::Bottom:
        case LayoutAttribute::LastBaseline:
            e.addScaled(pos, 1);
            e.addScaled(size, 1);
            break;
        case LayoutAttribute::CenterX:
        case LayoutAttribute::CenterY:
            e.addScaled(pos, 1);
            e.addScaled(size, 0.5);
            break;
        case LayoutAttribute::Width:
        case LayoutAttribute::Height: e.addScaled(size, 1); break;
        default: break;
    }
    return e;
}

Expr constantExpr(double c) {
    Expr e;
    e.constant = c;
    return e;
}
Expr varExpr(int v) {
    Expr e;
    e.add(v, 1);
    return e;
}

// Origin of a view in the coordinates of its topmost superview, by frames.
Point originInTop(const View* v, const View** top) {
    Point p;
    while (auto parent = v->superview()) {
        p.x += v->frame().x();
        p.y += v->frame().y();
        v = parent.get();
    }
    *top = v;
    return p;
}

class Solver {
public:
    explicit Solver(View& root) : root_(root) {}

    // Lets the root's height float (fitting) at the given width.
    void fitHeight(double width) {
        fitting_ = true;
        fitWidth_ = width;
    }
    double fittedHeight() const { return fittedHeight_; }

    void run() {
        collect(root_, -1);
        if (fitting_) {
            rootBase_ = 0;
            count_ = 4;
        }
        if (constraints_.empty()) return;
        indexViews();
        if (views_.empty() && !fitting_) return;
        widthHint_.resize(views_.size());
        for (std::size_t i = 0; i < views_.size(); ++i) widthHint_[i] = views_[i]->frame().width();
        std::vector<double> values;
        for (int round = 0; round < 3; ++round) {
            values = solveOnce(round == 0);
            bool again = false;
            for (std::size_t i = 0; i < views_.size(); ++i) {
                auto* v = views_[i];
                if (v->translatesAutoresizingMaskIntoConstraints() || !v->intrinsicHeightDependsOnWidth()) continue;
                double w = values[static_cast<std::size_t>(base(i) + 2)];
                if (std::abs(w - widthHint_[i]) > 0.5) {
                    widthHint_[i] = w;
                    again = true;
                }
            }
            if (!again) break;
        }
        if (fitting_) fittedHeight_ = std::max(0.0, values[static_cast<std::size_t>(rootBase_ + 3)]);
        apply(values);
    }

private:
    void collect(View& v, int parent) {
        for (const auto& child : v.subviews()) {
            const int node = static_cast<int>(nodes_.size());
            nodes_.push_back({child.get(), parent});
            for (const auto& c : child->constraints())
                if (c->isActive() && c->firstItem().get() == child.get()) {
                    constraints_.push_back(c.get());
                    firstNode_.push_back(node);
                }
            collect(*child, node);
        }
    }

    // Variables for the views the constraints name and their superviews below
    // the root, four each (x, y, width, height) in the order first met.
    void indexViews() {
        nodeOf_.reserve(nodes_.size());
        for (std::size_t n = 0; n < nodes_.size(); ++n) nodeOf_.emplace_back(nodes_[n].view, static_cast<int>(n));
        std::sort(nodeOf_.begin(), nodeOf_.end(),
                  [](const auto& a, const auto& b) { return std::less<const View*>()(a.first, b.first); });
        for (std::size_t k = 0; k < constraints_.size(); ++k) {
            ensureVars(firstNode_[k]);
            auto second = constraints_[k]->secondItem();
            if (second && second.get() != &root_) ensureVars(nodeOf(second.get()));
        }
        parentBase_.reserve(views_.size());
        for (int n : viewNode_) {
            const int parent = nodes_[static_cast<std::size_t>(n)].parent;
            parentBase_.push_back(parent < 0 ? -1 : nodes_[static_cast<std::size_t>(parent)].vars);
        }
    }

    // Gives the node and the superviews above it variables, up to one that has them.
    void ensureVars(int node) {
        while (node >= 0 && nodes_[static_cast<std::size_t>(node)].vars < 0) {
            auto& n = nodes_[static_cast<std::size_t>(node)];
            n.vars = count_;
            count_ += 4;
            views_.push_back(n.view);
            viewNode_.push_back(node);
            node = n.parent;
        }
    }

    // The place of a descendant of the root in nodes_, -1 for other views.
    int nodeOf(const View* v) const {
        auto it = std::lower_bound(nodeOf_.begin(), nodeOf_.end(), v, [](const auto& e, const View* key) {
            return std::less<const View*>()(e.first, key);
        });
        return it != nodeOf_.end() && it->first == v ? it->second : -1;
    }

    int base(std::size_t i) const { return (fitting_ ? 4 : 0) + 4 * static_cast<int>(i); }
    // The first variable of a view that has them (or the fitted root), -1 for others.
    int varsOf(const View* v) const {
        if (fitting_ && v == &root_) return rootBase_;
        const int node = nodeOf(v);
        return node < 0 ? -1 : nodes_[static_cast<std::size_t>(node)].vars;
    }

    int contentVars(View* view, ScrollView* scroll) {
        auto it = std::lower_bound(content_.begin(), content_.end(), view, [](const Content& c, const View* v) {
            return std::less<const View*>()(c.view, v);
        });
        if (it != content_.end() && it->view == view) return it->base;
        content_.insert(it, {view, scroll, count_});
        count_ += 2;
        return count_ - 2;
    }

    // Position of the i-th view in the root, from the current frames.
    Point currentOrigin(std::size_t i) const {
        Point p;
        for (int n = viewNode_[i]; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) {
            const auto& frame = nodes_[static_cast<std::size_t>(n)].view->frame();
            p.x += frame.x();
            p.y += frame.y();
        }
        return p;
    }

    // Position and size expressions of an item's box along one axis.
    // nullopt when the item cannot be related to the root (another hierarchy).
    std::optional<std::pair<Expr, Expr>> box(View* view, bool horizontal, LayoutGuide guide, bool content,
                                             LayoutAttribute attribute) {
        Expr pos, size;
        const int vars = varsOf(view);
        if (vars >= 0) {
            pos = varExpr(vars + (horizontal ? 0 : 1));
            size = varExpr(vars + (horizontal ? 2 : 3));
        } else if (view == &root_) {
            pos = constantExpr(0);
            size = constantExpr(horizontal ? root_.frame().width() : root_.frame().height());
        } else {
            const View* topA = nullptr;
            const View* topB = nullptr;
            auto a = originInTop(view, &topA);
            auto b = originInTop(&root_, &topB);
            if (topA != topB) return std::nullopt;
            pos = constantExpr(horizontal ? a.x - b.x : a.y - b.y);
            size = constantExpr(horizontal ? view->frame().width() : view->frame().height());
        }
        if (content && isEdge(attribute)) {
            if (auto* scroll = dynamic_cast<ScrollView*>(view)) {
                if (view == &root_ || vars >= 0) {
                    size = varExpr(contentVars(view, scroll) + (horizontal ? 0 : 1));
                } else {
                    size = constantExpr(horizontal ? scroll->contentSize().width : scroll->contentSize().height);
                }
            }
        }
        if (guide == LayoutGuide::SafeArea) {
            auto insets = view->safeAreaInsets();
            double lead = horizontal ? insets.left : insets.top;
            double trail = horizontal ? insets.right : insets.bottom;
            pos.constant += lead;
            size.constant -= lead + trail;
        }
        return std::make_pair(pos, size);
    }

    // The constraints, intrinsic sizes (measured at the width hints into
    // intrinsic_) and frames as items, strongest first.
    void buildItems() {
        items_.clear();
        std::size_t order = 0;
        for (auto* c : constraints_) {
            auto first = c->firstItem();
            bool horizontal = isHorizontal(c->firstAttribute());
            auto a = box(first.get(), horizontal, LayoutGuide::None, false, c->firstAttribute());
            if (!a) continue;
            Expr e = attributeOf(c->firstAttribute(), a->first, a->second);
            if (c->hasSecondItem()) {
                auto second = c->secondItem();
                if (!second) continue;  // the other view is gone
                bool content = second.get() != first.get() && first->isDescendantOfView(second.get()) &&
                               c->secondGuide() == LayoutGuide::None;
                auto b = box(second.get(), isHorizontal(c->secondAttribute()), c->secondGuide(), content,
                             c->secondAttribute());
                if (!b) {
                    PLATFORM_LOG(foundation::LogLevel::Info, "constraint between unrelated views ignored: " + c->description());
                    continue;
                }
                e.addScaled(attributeOf(c->secondAttribute(), b->first, b->second), -c->multiplier());
            }
            e.constant -= c->constant();
            items_.push_back({std::move(e), c->relation(), c->priority(), order++, c});
        }
        // Intrinsic content sizes: hugging (not larger) and compression resistance (not smaller).
        intrinsic_.assign(views_.size(), Size{-1, -1});
        for (std::size_t i = 0; i < views_.size(); ++i) {
            auto* v = views_[i];
            if (v->translatesAutoresizingMaskIntoConstraints()) continue;
            intrinsic_[i] = v->intrinsicContentSizeForWidth(widthHint_[i]);
            const int vars = base(i);
            const struct { double value; int var; LayoutAxis axis; } dims[] = {
                {intrinsic_[i].width, vars + 2, LayoutAxis::Horizontal},
                {intrinsic_[i].height, vars + 3, LayoutAxis::Vertical}};
            for (const auto& d : dims) {
                if (d.value < 0) continue;
                Expr e = varExpr(d.var);
                e.constant = -d.value;
                items_.push_back({e, LayoutRelation::LessThanOrEqual, v->contentHuggingPriority(d.axis), order++, nullptr});
                items_.push_back({std::move(e), LayoutRelation::GreaterThanOrEqual,
                                  v->contentCompressionResistancePriority(d.axis), order++, nullptr});
            }
        }
        // Views placed by their frames keep them, relative to their superview.
        for (std::size_t i = 0; i < views_.size(); ++i) {
            auto* v = views_[i];
            if (!v->translatesAutoresizingMaskIntoConstraints()) continue;
            const int vars = base(i);
            auto f = v->frame();
            for (int axis = 0; axis < 2; ++axis) {
                Expr pos = varExpr(vars + axis);
                pos.constant = -(axis == 0 ? f.x() : f.y());
                if (parentBase_[i] >= 0) pos.add(parentBase_[i] + axis, -1);
                items_.push_back({std::move(pos), LayoutRelation::Equal, LayoutPriority::Required, order++, nullptr});
                Expr size = varExpr(vars + 2 + axis);
                size.constant = -(axis == 0 ? f.width() : f.height());
                items_.push_back({std::move(size), LayoutRelation::Equal, LayoutPriority::Required, order++, nullptr});
            }
        }
        if (fitting_) {
            // The root sits at the origin with the given width; its height is as small as the rest allows.
            const double pins[] = {0, 0, fitWidth_};
            for (int k = 0; k < 3; ++k) {
                Expr e = varExpr(rootBase_ + k);
                e.constant = -pins[k];
                items_.push_back({std::move(e), LayoutRelation::Equal, LayoutPriority::Required, order++, nullptr});
            }
            items_.push_back({varExpr(rootBase_ + 3), LayoutRelation::Equal, LayoutPriority::FittingSizeLevel, order++, nullptr});
        }
        std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.priority > b.priority; });
    }

    std::vector<double> solveOnce(bool logConflicts) {
        buildItems();
        std::vector<char> binding(items_.size(), 0);
        std::vector<double> values(static_cast<std::size_t>(count_), 0.0);
        for (int iteration = 0; iteration < 64; ++iteration) {
            system_.reset(count_);
            for (std::size_t i = 0; i < items_.size(); ++i) {
                const auto& item = items_[i];
                if (item.relation != LayoutRelation::Equal && !binding[i]) continue;
                bool ok = system_.add(item.expr);
                if (!ok && logConflicts && iteration == 0 && item.source &&
                    item.priority >= LayoutPriority::Required)
                    PLATFORM_LOG(foundation::LogLevel::Info, "unable to satisfy constraint: " + item.source->description());
            }
            addFallbacks();
            for (int v = 0; v < count_; ++v) values[static_cast<std::size_t>(v)] = system_.value(v).value_or(0);
            // Every broken inequality becomes binding at its own priority, then the
            // system is solved again.
            bool added = false;
            for (std::size_t i = 0; i < items_.size(); ++i) {
                const auto& item = items_[i];
                if (item.relation == LayoutRelation::Equal || binding[i]) continue;
                double value = system_.value(item.expr).value_or(0);
                bool broken = item.relation == LayoutRelation::LessThanOrEqual ? value > kTolerance : value < -kTolerance;
                if (broken) {
                    binding[i] = 1;
                    added = true;
                }
            }
            if (!added) break;
        }
        return values;
    }

    // var == value unless the rows fix var already.
    void keep(int var, double value) {
        if (system_.value(var)) return;
        Expr e = varExpr(var);
        e.constant = -value;
        system_.add(e);
    }

    // The weakest rules: sizes, then positions, keep their current values.
    void addFallbacks() {
        for (std::size_t i = 0; i < views_.size(); ++i) {
            auto* v = views_[i];
            // A size nothing fixes is the content's size, else the current one.
            const auto& intrinsic = intrinsic_[i];
            keep(base(i) + 2, intrinsic.width >= 0 ? intrinsic.width : v->frame().width());
            keep(base(i) + 3, intrinsic.height >= 0 ? intrinsic.height : v->frame().height());
        }
        for (const auto& c : content_) {
            keep(c.base, c.scroll->contentSize().width);
            keep(c.base + 1, c.scroll->contentSize().height);
        }
        if (origins_.empty())
            for (std::size_t i = 0; i < views_.size(); ++i) origins_.push_back(currentOrigin(i));
        for (std::size_t i = 0; i < views_.size(); ++i) {
            keep(base(i), origins_[i].x);
            keep(base(i) + 1, origins_[i].y);
        }
    }

    static double clean(double v) {
        double r = std::round(v * 1e6) / 1e6;
        return r == 0 ? 0 : r;
    }

    void apply(const std::vector<double>& values) {
        auto at = [&](int var) { return values[static_cast<std::size_t>(var)]; };
        for (std::size_t i = 0; i < views_.size(); ++i) {
            auto* v = views_[i];
            if (v->translatesAutoresizingMaskIntoConstraints()) continue;
            const int vars = base(i);
            double px = 0, py = 0;
            if (parentBase_[i] >= 0) {
                px = at(parentBase_[i]);
                py = at(parentBase_[i] + 1);
            }
            Rect frame{clean(at(vars) - px), clean(at(vars + 1) - py), clean(std::max(0.0, at(vars + 2))),
                       clean(std::max(0.0, at(vars + 3)))};
            if (frame != v->frame()) v->setFrame(frame);
        }
        for (const auto& c : content_) {
            Size size{clean(at(c.base)), clean(at(c.base + 1))};
            if (size != c.scroll->contentSize()) c.scroll->setContentSize(size);
        }
    }

    // A scroll view whose content area the constraints reach, by address.
    struct Content {
        View* view;
        ScrollView* scroll;
        int base;  // its content width and height
    };

    View& root_;
    bool fitting_ = false;
    double fitWidth_ = 0, fittedHeight_ = 0;
    int rootBase_ = -1;
    // Every descendant of the root, depth first.
    struct Node {
        View* view;
        int parent;  // its superview's node, -1 for the root
        int vars = -1;
    };
    std::vector<Node> nodes_;
    std::vector<std::pair<const View*, int>> nodeOf_;  // (view, node) by address
    std::vector<const LayoutConstraint*> constraints_;
    std::vector<int> firstNode_;  // per constraint, its first item's node
    // Per view with variables, by the order of its variables.
    std::vector<View*> views_;
    std::vector<int> viewNode_;
    std::vector<int> parentBase_;     // the superview's variables, -1 for the root
    std::vector<double> widthHint_;   // the width its intrinsic size is measured at
    std::vector<Size> intrinsic_;     // of this round (-1: none)
    std::vector<Point> origins_;      // in the root, by the current frames
    std::vector<Content> content_;
    int count_ = 0;
    std::vector<Item> items_;
    System system_;
};

}  // namespace

void solve(View& root) { Solver(root).run(); }

double fittingHeight(View& root, double width) {
    Solver solver(root);
    solver.fitHeight(width);
    solver.run();
    return solver.fittedHeight();
}

}  // namespace ui::layout
