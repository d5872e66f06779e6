#pragma once

// Stand-ins for the screens that are not built yet: the screens the
// alternative home screen opens: the alternative application detail
// ("QZAppDetailVeyViewController", with "appInfoModel" and "appState"). Each shows its title, the line
// "placeholder: this screen is not built yet" and what it was given, and
// takes the delegate properties its opener hands over. The login, home,
// app-center (both) and detail screens themselves are the real ones.

namespace shell {

// Registers the login, home, app-center and detail screens and a placeholder under each of the other names
// that no class is registered under yet (a real screen, or a test's own, is
// left in place).
// The program calls it once before the launch. Main thread only.
void registerPlaceholderScreens();

}  // namespace shell
