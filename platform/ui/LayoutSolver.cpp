#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "platform/foundation/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui::layout {

namespace {

constexpr double kZero = 1e-9;
constexpr double kTolerance = 1e-6;

struct Expr {
    std::vector<std::pair<int, double>> terms;
    double constant = 0;
    void add(int var, double c) {
        if (c != 0) terms.emplace_back(var, c);
    }
    void addScaled(const Expr& e, double s) {
        for (auto [v, c] : e.terms) add(v, c * s);
        constant += e.constant * s;
    }
};

// Equations sum(c_v * v) + k = 0 kept in reduced row echelon form: each row
// has one pivot variable that no other row contains. Rows are sparse (layout
// equations touch few variables), with an index of the rows holding each
// variable so that eliminating a pivot visits only those rows.
class System {
public:
    explicit System(int n) : rowOfPivot_(n, -1), rowsWith_(n) {}

    // Adds expr == 0. false (nothing added) when it contradicts the rows.
    bool add(const Expr& e) {
        auto row = reduce(e);
        int pivot = -1;
        double best = kZero;
        for (auto& [v, c] : row.coef)
            if (std::abs(c) > best) {
                best = std::abs(c);
                pivot = v;
            }
        if (pivot < 0) return std::abs(row.k) < kTolerance;
        double p = row.coef[pivot];
        for (auto& [v, c] : row.coef) c /= p;
        row.k /= p;
        // Eliminate the new pivot from the rows that hold it.
        auto holders = rowsWith_[pivot];
        for (int r : holders) {
            auto& other = rows_[r];
            double c = other.coef[pivot];
            for (auto& [v, cv] : row.coef) {
                double& slot = other.coef[v];
                bool was = slot != 0;
                slot -= c * cv;
                if (std::abs(slot) < 1e-12 || v == pivot) {
                    other.coef.erase(v);
                    if (was) rowsWith_[v].erase(r);
                } else if (!was) {
                    rowsWith_[v].insert(r);
                }
            }
            other.k -= c * row.k;
        }
        int index = static_cast<int>(rows_.size());
        for (auto& [v, c] : row.coef) rowsWith_[v].insert(index);
        rows_.push_back(std::move(row));
        rowOfPivot_[pivot] = index;
        return true;
    }

    // The value the rows give the expression, nullopt while it is not fixed.
    std::optional<double> value(const Expr& e) const {
        auto row = reduce(e);
        if (!row.coef.empty()) return std::nullopt;
        return row.k;
    }

private:
    struct Row {
        std::map<int, double> coef;
        double k = 0;
    };
    Row reduce(const Expr& e) const {
        Row out;
        for (auto [v, c] : e.terms) out.coef[v] += c;
        out.k = e.constant;
        // Substitute pivots; a pivot row holds no other pivot, so one sweep suffices.
        std::vector<std::pair<int, double>> pivots;
        for (auto& [v, c] : out.coef)
            if (rowOfPivot_[v] >= 0 && c != 0) pivots.emplace_back(v, c);
        for (auto [v, c] : pivots) {
            const auto& r = rows_[rowOfPivot_[v]];
            for (auto& [rv, rc] : r.coef) out.coef[rv] -= c * rc;
            out.k -= c * r.k;
        }
        for (auto it = out.coef.begin(); it != out.coef.end();) {
            if (std::abs(it->second) <= kZero) it = out.coef.erase(it);
            else ++it;
        }
        return out;
    }
    std::vector<Row> rows_;
    std::vector<int> rowOfPivot_;
    std::vector<std::set<int>> rowsWith_;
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
        collect(root_);
        if (fitting_) {
            rootBase_ = count_;
            index_[&root_] = count_;
            count_ += 4;
        }
        if (constraints_.empty()) return;
        for (auto* c : constraints_) {
            ensureVar(c->firstItem().get());
            auto second = c->secondItem();
            if (second && second.get() != &root_ && second->isDescendantOfView(&root_)) ensureVar(second.get());
        }
        if (views_.empty() && !fitting_) return;
        for (auto& [view, idx] : index_) widthHint_[view] = view->frame().width();
        std::vector<double> values;
        for (int round = 0; round < 3; ++round) {
            values = solveOnce(round == 0);
            bool again = false;
            for (auto* v : views_) {
                if (v->translatesAutoresizingMaskIntoConstraints() || !v->intrinsicHeightDependsOnWidth()) continue;
                double w = values[index_[v] + 2];
                if (std::abs(w - widthHint_[v]) > 0.5) {
                    widthHint_[v] = w;
                    again = true;
                }
            }
            if (!again) break;
        }
        if (fitting_) fittedHeight_ = std::max(0.0, values[rootBase_ + 3]);
        apply(values);
    }

private:
    void collect(View& v) {
        for (const auto& child : v.subviews()) {
            for (const auto& c : child->constraints())
                if (c->isActive() && c->firstItem().get() == child.get()) constraints_.push_back(c.get());
            collect(*child);
        }
    }

    void ensureVar(View* v) {
        if (!v || v == &root_ || index_.count(v)) return;
        index_[v] = count_;
        count_ += 4;
        views_.push_back(v);
        auto parent = v->superview();
        if (parent && parent.get() != &root_) ensureVar(parent.get());
    }

    int contentVars(View* scroll) {
        auto it = content_.find(scroll);
        if (it != content_.end()) return it->second;
        content_[scroll] = count_;
        count_ += 2;
        return content_[scroll];
    }

    // Absolute (root) position of a view from current frames.
    Point currentOrigin(View* v) const {
        Point p;
        for (View* c = v; c && c != &root_; c = c->superview().get()) {
            p.x += c->frame().x();
            p.y += c->frame().y();
        }
        return p;
    }

    // Position and size expressions of an item's box along one axis.
    // nullopt when the item cannot be related to the root (another hierarchy).
    std::optional<std::pair<Expr, Expr>> box(View* view, bool horizontal, LayoutGuide guide, bool content,
                                             LayoutAttribute attribute) {
        Expr pos, size;
        if (auto it = index_.find(view); it != index_.end()) {
            pos = varExpr(it->second + (horizontal ? 0 : 1));
            size = varExpr(it->second + (horizontal ? 2 : 3));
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
                if (view == &root_ || index_.count(view)) {
                    size = varExpr(contentVars(view) + (horizontal ? 0 : 1));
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

    std::vector<Item> buildItems() {
        std::vector<Item> items;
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
            items.push_back({std::move(e), c->relation(), c->priority(), order++, c});
        }
        // Intrinsic content sizes: hugging (not larger) and compression resistance (not smaller).
        for (auto* v : views_) {
            if (v->translatesAutoresizingMaskIntoConstraints()) continue;
            auto intrinsic = v->intrinsicContentSizeForWidth(widthHint_[v]);
            int base = index_[v];
            const struct { double value; int var; LayoutAxis axis; } dims[] = {
                {intrinsic.width, base + 2, LayoutAxis::Horizontal}, {intrinsic.height, base + 3, LayoutAxis::Vertical}};
            for (const auto& d : dims) {
                if (d.value < 0) continue;
                Expr e = varExpr(d.var);
                e.constant = -d.value;
                items.push_back({e, LayoutRelation::LessThanOrEqual, v->contentHuggingPriority(d.axis), order++, nullptr});
                items.push_back({e, LayoutRelation::GreaterThanOrEqual,
                                 v->contentCompressionResistancePriority(d.axis), order++, nullptr});
            }
        }
        // Views placed by their frames keep them, relative to their superview.
        for (auto* v : views_) {
            if (!v->translatesAutoresizingMaskIntoConstraints()) continue;
            int base = index_[v];
            auto parent = v->superview();
            auto f = v->frame();
            for (int axis = 0; axis < 2; ++axis) {
                Expr pos = varExpr(base + axis);
                pos.constant = -(axis == 0 ? f.x() : f.y());
                if (parent && parent.get() != &root_) pos.add(index_[parent.get()] + axis, -1);
                items.push_back({pos, LayoutRelation::Equal, LayoutPriority::Required, order++, nullptr});
                Expr size = varExpr(base + 2 + axis);
                size.constant = -(axis == 0 ? f.width() : f.height());
                items.push_back({size, LayoutRelation::Equal, LayoutPriority::Required, order++, nullptr});
            }
        }
        if (fitting_) {
            // The root sits at the origin with the given width; its height is as small as the rest allows.
            const double pins[] = {0, 0, fitWidth_};
            for (int k = 0; k < 3; ++k) {
                Expr e = varExpr(rootBase_ + k);
                e.constant = -pins[k];
                items.push_back({e, LayoutRelation::Equal, LayoutPriority::Required, order++, nullptr});
            }
            items.push_back({varExpr(rootBase_ + 3), LayoutRelation::Equal, LayoutPriority::FittingSizeLevel, order++, nullptr});
        }
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.priority > b.priority; });
        return items;
    }

    std::vector<double> solveOnce(bool logConflicts) {
        auto items = buildItems();
        std::set<std::size_t> binding;
        std::vector<double> values(count_, 0.0);
        for (int iteration = 0; iteration < 64; ++iteration) {
            System system(count_);
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto& item = items[i];
                if (item.relation != LayoutRelation::Equal && !binding.count(i)) continue;
                bool ok = system.add(item.expr);
                if (!ok && logConflicts && iteration == 0 && item.source &&
                    item.priority >= LayoutPriority::Required)
                    PLATFORM_LOG(foundation::LogLevel::Info, "unable to satisfy constraint: " + item.source->description());
            }
            addFallbacks(system);
            for (int v = 0; v < count_; ++v) values[v] = system.value(varExpr(v)).value_or(0);
            // Every broken inequality becomes binding at its own priority, then the
            // system is solved again.
            bool added = false;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto& item = items[i];
                if (item.relation == LayoutRelation::Equal || binding.count(i)) continue;
                double value = system.value(item.expr).value_or(0);
                bool broken = item.relation == LayoutRelation::LessThanOrEqual ? value > kTolerance : value < -kTolerance;
                if (broken) {
                    binding.insert(i);
                    added = true;
                }
            }
            if (!added) break;
        }
        return values;
    }

    // The weakest rules: sizes, then positions, keep their current values.
    void addFallbacks(System& system) {
        for (auto* v : views_) {
            int base = index_[v];
            // A size nothing fixes is the content's size, else the current one.
            Size intrinsic{-1, -1};
            if (!v->translatesAutoresizingMaskIntoConstraints()) intrinsic = v->intrinsicContentSizeForWidth(widthHint_[v]);
            const double sizes[] = {intrinsic.width >= 0 ? intrinsic.width : v->frame().width(),
                                    intrinsic.height >= 0 ? intrinsic.height : v->frame().height()};
            for (int axis = 0; axis < 2; ++axis) {
                Expr e = varExpr(base + 2 + axis);
                e.constant = -sizes[axis];
                if (!system.value(varExpr(base + 2 + axis))) system.add(e);
            }
        }
        for (auto& [view, base] : content_) {
            auto* scroll = dynamic_cast<ScrollView*>(view);
            const double sizes[] = {scroll->contentSize().width, scroll->contentSize().height};
            for (int axis = 0; axis < 2; ++axis) {
                Expr e = varExpr(base + axis);
                e.constant = -sizes[axis];
                if (!system.value(varExpr(base + axis))) system.add(e);
            }
        }
        for (auto* v : views_) {
            int base = index_[v];
            auto o = currentOrigin(v);
            const double pos[] = {o.x, o.y};
            for (int axis = 0; axis < 2; ++axis) {
                Expr e = varExpr(base + axis);
                e.constant = -pos[axis];
                if (!system.value(varExpr(base + axis))) system.add(e);
            }
        }
    }

    static double clean(double v) {
        double r = std::round(v * 1e6) / 1e6;
        return r == 0 ? 0 : r;
    }

    void apply(const std::vector<double>& values) {
        for (auto* v : views_) {
            if (v->translatesAutoresizingMaskIntoConstraints()) continue;
            int base = index_[v];
            double px = 0, py = 0;
            auto parent = v->superview();
            if (parent && parent.get() != &root_) {
                px = values[index_[parent.get()]];
                py = values[index_[parent.get()] + 1];
            }
            Rect frame{clean(values[base] - px), clean(values[base + 1] - py), clean(std::max(0.0, values[base + 2])),
                       clean(std::max(0.0, values[base + 3]))};
            if (frame != v->frame()) v->setFrame(frame);
        }
        for (auto& [view, base] : content_) {
            auto* scroll = dynamic_cast<ScrollView*>(view);
            Size size{clean(values[base]), clean(values[base + 1])};
            if (size != scroll->contentSize()) scroll->setContentSize(size);
        }
    }

    View& root_;
    bool fitting_ = false;
    double fitWidth_ = 0, fittedHeight_ = 0;
    int rootBase_ = -1;
    std::vector<const LayoutConstraint*> constraints_;
    std::vector<View*> views_;
    std::map<View*, int> index_;
    std::map<View*, int> content_;
    std::map<View*, double> widthHint_;
    int count_ = 0;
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
