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
// not printed apart.

#include <memory>
#include <string>

namespace ui {

class View;
class ViewController;

std::string dump(View& view);
std::string dump(const std::shared_ptr<View>& view);
// The screen's view (loaded if needed).
std::string dump(ViewController& screen);

}  // namespace ui
