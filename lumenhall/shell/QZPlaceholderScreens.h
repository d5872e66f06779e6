#pragma once

// Stand-ins for the screens that are not built yet: the account and safety
// pages of the plist-driven settings lists ("QZAccountAndSafeViewController"
// and its "Vey" twin). The
// other screens built so far are the real ones (the alternative detail and
// gesture-lock settings too). Each shows its title and the line
// "placeholder: this screen is not built yet", and takes the delegate
// properties its opener hands over.

namespace shell {

// Registers the login, home, app-center and detail screens and a placeholder under each of the other names
// that no class is registered under yet (a real screen, or a test's own, is
// left in place).
// The program calls it once before the launch. Main thread only.
void registerPlaceholderScreens();

}  // namespace shell
