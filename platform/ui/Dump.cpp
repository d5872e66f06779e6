#include "platform/ui/Dump.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
void write(const View& view, int depth, std::string& out) {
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
        if (button && button->isPartOfButton(child.get())) continue;
        write(*child, depth + 1, out);
    }
}
}  // namespace

std::string dump(View& view) {
    view.layoutIfNeeded();
    std::string out;
    write(view, 0, out);
    return out;
}

std::string dump(const std::shared_ptr<View>& view) { return view ? dump(*view) : std::string("(no view)\n"); }

std::string dump(ViewController& screen) { return dump(screen.view()); }

}  // namespace ui
