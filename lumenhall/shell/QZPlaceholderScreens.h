#pragma once

// Stand-ins for the screens that are not built yet: the home screen
// "QZHomeViewController", and the language and about
// screens the login screen opens ("QZSetLanguageSwitchViewController",
// "QZAboutViewController"). Each shows its title and the line "placeholder:
// this screen is not built yet", and takes the delegate properties the root
// screen switch hands over. The login screen itself is the real one.

namespace shell {

// Registers the login screen and a placeholder under each of the other names
// that no class is registered under yet (a real screen, or a test's own, is
// left in place).
// The program calls it once before the launch. Main thread only.
void registerPlaceholderScreens();

}  // namespace shell
