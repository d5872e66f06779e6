/*
 * Prints a view tree as indented lines through a recursive write over subviews, after the root is
 * laid out. The visible form hands write a Sight, which it checks before each view; a view out of
 * sight returns before printing, so its whole subtree is skipped. The sight area is the root's
 * bounds, or the window's bounds converted into the root's coordinates when the root sits in a
 * window other than itself.
 */
#include "platform/ui/Dump.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// What a visible dump keeps: views in sight, within `area` (root coordinates).
struct Sight {
    // Compared by address only, so the root is never culled by area.
    const View* root;
    Rect area;
};

bool inSight(const View& view, const Sight& sight) {
    // An alpha at or below 0.01 counts as transparent; a hidden root also prints nothing.
    if (view.isHidden() || view.alpha() <= 0.01) return false;
    if (&view == sight.root) return true;
    // Converted into root coordinates so it can be compared with the area, which is in the same
    // space.
    const Rect r = view.convertRectTo(view.bounds(), sight.root);
    const Rect& a = sight.area;
    const double ax1 = a.x() + a.width(), ay1 = a.y() + a.height();
    // Inclusive point test: a 0 x 0 view at (375, 0), with an area 375 wide starting at 0, still
    // counts.
    if (r.width() <= 0 || r.height() <= 0)  // a view without size: in sight when its place is
        return r.x() >= a.x() && r.x() <= ax1 && r.y() >= a.y() && r.y() <= ay1;
    // Strict overlap: a view that only touches the area along an edge (x from 375 when the area
    // ends at 375) is out.
    return r.x() < ax1 && r.x() + r.width() > a.x() && r.y() < ay1 && r.y() + r.height() > a.y();
}

void write(const View& view, int depth, std::string& out, const Sight* sight = nullptr) {
    if (sight && !inSight(view, *sight)) return;
    // Two spaces for each level of depth.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += view.className();
    out += ' ';
    out += toString(view.frame());
    std::vector<std::string> details;
    view.describe(details);
    for (const auto& d : details) {
        out += ' ';
        out += d;
    }
    out += '\n';
    const auto* button = dynamic_cast<const Button*>(&view);
    for (const auto& child : view.subviews()) {
        // A button's own title label and image view are described by the button's line, so they
        // are skipped along with their subviews.
        if (button && button->isPartOfButton(child.get())) continue;
        write(*child, depth + 1, out, sight);
    }
}
}  // namespace

std::string dump(View& view) {
    view.layoutIfNeeded();
    std::string out;
    write(view, 0, out);
    return out;
}

// A null pointer prints a placeholder line instead of nothing.
std::string dump(const std::shared_ptr<View>& view) { return view ? dump(*view) : std::string("(no view)\n"); }

std::string dump(ViewController& screen) { return dump(screen.view()); }

std::string dumpVisible(View& view) {
    view.layoutIfNeeded();
    Sight sight{&view, view.bounds()};
    // When the root is the window itself, the area stays as its bounds.
    if (auto window = view.window(); window && window.get() != &view)
        sight.area = window->convertRectTo(window->bounds(), &view);
    std::string out;
    write(view, 0, out, &sight);
    return out;
}

std::string dumpVisible(const std::shared_ptr<View>& view) {
    return view ? dumpVisible(*view) : std::string("(no view)\n");
}

std::string dumpVisible(ViewController& screen) { return dumpVisible(screen.view()); }

}  // namespace ui
