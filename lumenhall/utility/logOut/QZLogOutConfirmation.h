#pragma once

// The settings screens' log out: the confirmation, and what its log-out
// button does, in this order: the logout request to the server (not waited
// for; it signs itself as it starts, with the ending session), the screen's
// own clearing of the signed-in state (skipped once the screen is gone), and
// "logOut", after which the root screen shows the login screen. Cancelling
// changes nothing. Main thread only.

#include <functional>
#include <memory>

namespace ui {
class ViewController;
}

class QZLogOutConfirmation {
public:
    // Presents the confirmation on `host`: its title in the 16-point system
    // font, "cancel" and "log out". `logOutClearInfo` holds the screen weakly
    // and does nothing once it is gone.
    static void popAlertViewControllerLogOut(ui::ViewController& host, std::function<void()> logOutClearInfo);
};
