#pragma once

// ui::dump prints a screen as indented text, one view a line: class name,
// frame, then what the view shows (text, title, state):
//
//   Window {{0, 0}, {375, 667}}
//     View {{0, 0}, {375, 667}}
//       Label {{20, 80}, {60, 21}} text="Hello"
//       Button {{20, 120}, {80, 44}} title="OK" disabled
//
// The view is laid out first. A button's own title label and image view are
// not printed apart. dumpVisible prints only what is in sight (below).

#include <memory>
#include <string>

namespace ui {

class View;
class ViewController;

std::string dump(View& view);
std::string dump(const std::shared_ptr<View>& view);
// The screen's view (loaded if needed).
std::string dump(ViewController& screen);

// The same lines for what the screen shows: views that are hidden (or
// transparent) and views that lie wholly outside the window (or, for a view
// in no window, outside the dumped view's bounds) are left out with their
// subviews, so a scrolled page of icons prints as the page in sight.
std::string dumpVisible(View& view);
std::string dumpVisible(const std::shared_ptr<View>& view);
std::string dumpVisible(ViewController& screen);

}  // namespace ui
