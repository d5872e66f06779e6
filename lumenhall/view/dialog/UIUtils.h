#pragma once

// The acknowledgement dialog of errors: the system alert with a title, a
// message and one confirming button. While such a dialog is open the shared
// flag isShowTheError of QZDatabaseOperation is YES, so the notices of the
// application (the no-network notice, for one) stay quiet.

#include <optional>
#include <string>

class UIUtils {
public:
    // Sets isShowTheError at once, on the calling thread (any thread); then,
    // on the main loop, presents the alert from the key window's root screen.
    // Its button ("alertView_sure_button_title") clears the flag. A dialog that
    // cannot be presented (no key window, no root screen, or the root screen
    // already presents another screen) clears the flag again unless a dialog
    // of this helper is still on screen, and is logged.
    static void dialogWithTitle(std::optional<std::string> title, std::optional<std::string> message);
};
