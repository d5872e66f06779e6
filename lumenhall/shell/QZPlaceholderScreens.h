#pragma once

// Stand-ins for the four top-level screens that are not built yet: the login
// screen "QZLoginViewController2010", the home screen "QZHomeViewController",
// the unlock screen "QZGraphUnlockViewController" and the consent screen
// "QZAuthorizationViewController". Each shows its title and the line
// "placeholder: this screen is not built yet", and takes the delegate
// properties the root screen switch hands over.

namespace shell {

// Registers a placeholder under each of the four names that no class is
// registered under yet (a real screen, or a test's own, is left in place).
// The program calls it once before the launch. Main thread only.
void registerPlaceholderScreens();

}  // namespace shell
