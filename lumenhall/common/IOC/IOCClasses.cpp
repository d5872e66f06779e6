// The application's classes as the object factory and interface files know them.
#include <mutex>

#include "common/IOC/IOCAction.h"
#include "common/IOC/IOCButton.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "common/IOC/IOCViewController.h"
#include "platform/ui/ClassRegistry.h"

namespace ioc {

void registerClasses() {
    static std::once_flag once;
    // std::call_once registers everything once per process, even when several threads call in; the
    // factory's constructor is one caller.
    std::call_once(once, [] {
        auto& r = ui::ClassRegistry::shared();
        r.registerClass<IOCAction>("IOCAction", "Object");
        r.property("IOCAction", "actionIdentifier", &IOCAction::setActionIdentifier, &IOCAction::actionIdentifier);
        r.property("IOCAction", "presentationType", &IOCAction::setPresentationType, &IOCAction::presentationType);
        r.property("IOCAction", "transitionType", &IOCAction::setTransitionType, &IOCAction::transitionType);
        // Lets a factory info set the action's owning screen, for example through a reverseRef of
        // "viewController" on an action built inside a screen's "actions" list.
        r.property("IOCAction", "viewController", &IOCAction::setViewController, &IOCAction::viewController);
        r.property("IOCAction", "targetViewControllerInfo", &IOCAction::setTargetViewControllerInfo,
                   &IOCAction::targetViewControllerInfo);

        r.registerClass<IOCViewController>("IOCViewController", "ViewController");
        // "actions" has a setter and an appender but an empty middle slot, so factory lists add
        // actions one at a time through the appender.
        r.registerProperty("IOCViewController", "actions",
                           {ui::ClassRegistry::setter(&IOCViewController::setActions), {},
                            ui::ClassRegistry::appender<IOCViewController, std::shared_ptr<IOCAction>>(
                                &IOCViewController::actions)});

        r.registerClass<IOCButton>("IOCButton", "Button");
        r.property("IOCButton", "actionIdentifier", &IOCButton::setActionIdentifier, &IOCButton::actionIdentifier);

        // The shell's classes are registered inside the same once-only block.
        registerShellClasses();
    });
}

}  // namespace ioc
