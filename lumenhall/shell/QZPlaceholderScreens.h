#pragma once

// The screens the program opens by name that no other part registers: the
// login, home, app-center and detail screens. Every screen named so far is a
// real one; no stand-ins are left.

namespace shell {

// Registers the login, home, app-center and detail screens under their names,
// unless a class is registered under a name already (a test's own is left in
// place). The program calls it once before the launch. Main thread only.
void registerPlaceholderScreens();

}  // namespace shell
