#pragma once

// The operation button of the application detail screens (the live one and
// its twins): a custom button with rounded corners in the detail's blue,
// accessibility id "operationButton", and its title by install state.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {
class Button;
class Control;
}  // namespace ui

namespace qzdetailbutton {

// A new button whose touch-up-inside runs `action`.
std::shared_ptr<ui::Button> make(double cornerRadius, std::function<void(ui::Control&)> action);

// The title key of an install state: 0 loading, 1 install, 2 open, 3 update,
// 4 installing; null for any other state.
const char* titleKey(std::uint64_t state);

// Shows the state: its title for the normal state, and touches only outside
// states 0 and 4. Any other state leaves the button as it is (false).
bool showState(ui::Button& button, std::uint64_t state);

}  // namespace qzdetailbutton
