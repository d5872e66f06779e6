#pragma once
// Helpers of the tests of the root screen switch, the launch and the life
// cycle: a signed-in session in the settings store, the top-level screens
// (the program's placeholders, one class per name), and which of them shows.

#include <memory>
#include <string>

#include "QZHomeControlleriPhone.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "shell/QZPlaceholderScreens.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/time/QZTimeCalculate.h"

namespace shelltest {

inline void registerTopScreens() {
    ioc::registerClasses();
    shell::registerPlaceholderScreens();
}

// A session that the first-launch test accepts: user id, session token,
// password and the phone step of the first sign-in.
inline void signIn() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setClientUserId("42");
    store.setSessionToken("session-token");
    store.setClientPassword("secret");
    store.setIsFirstLoginFinishedSetPhoneForLogin(true);
}

// The time of leaving `seconds` ago.
inline void leftSecondsAgo(double seconds) {
    QZLocalPersistenceUtil::sharedInstance().setGestureLockTimeRecord(
        QZTimeCalculate::sharedInstance().getTheTimeBeforeCurrentTime(seconds));
}

// The registered class name of the top-level screen installed now; empty for none.
inline std::string shownScreen(QZHomeControlleriPhone& home) {
    std::shared_ptr<ui::ViewController> screen = home.loginViewController();
    if (!screen && home.navigationController()) screen = home.navigationController()->topViewController();
    return screen ? screen->className() : std::string();
}

}  // namespace shelltest
