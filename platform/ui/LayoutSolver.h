#pragma once

// The constraint solver behind View::layoutSubviews. For the subtree of a
// view (whose own frame stays fixed) it turns every active constraint of the
// descendants into a linear equation or inequality over the descendants'
// positions and sizes, adds the content's intrinsic sizes (hugging and
// compression resistance) and, weakest of all, the current frames, and
// solves them in priority order: a constraint that contradicts stronger ones
// is left out (a required one with a log line). Inequalities that the
// solution breaks are made binding and the system solved again. Edges of a
// scroll view seen from inside it are its content area, whose size becomes
// the content size.

namespace ui {
class View;
namespace layout {
void solve(View& root);
// The least height the root needs at the given width for its subviews'
// constraints (the root's own height is free, weakly pulled towards 0);
// also lays out the subviews at that size.
double fittingHeight(View& root, double width);
}  // namespace layout
}  // namespace ui
