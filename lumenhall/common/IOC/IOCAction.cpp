/*
 * Turns an action's stored description into navigation. targetViewController asks the shared
 * factory to build the screen from targetInfo_, can wire the owning screen in as its delegate, and
 * can wrap it in a navigation container. handleAction then presents, dismisses, pushes or pops
 * against the owning screen according to presentationType_.
 */
#include "common/IOC/IOCAction.h"

#include "common/IOC/IOCInstanceLoader.h"
#include "common/IOC/IOCViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "utility/log/LogHelper.h"

std::shared_ptr<ui::ViewController> IOCAction::targetViewController() {
    auto screen = ioc::objectAs<ui::ViewController>(IOCInstanceLoader::sharedInstance()->instanceForInfo(targetInfo_));
    if (!screen) return nullptr;
    auto& registry = ui::ClassRegistry::shared();
    auto owner = viewController();
    // The delegate is set only when the protocol is registered and the owner conforms to it; a
    // failed set is ignored and the screen is still returned.
    if (const auto* protocol = targetInfo_["delegateProtocol"].asString(); protocol && owner) {
        if (registry.hasProtocol(*protocol) && registry.conformsTo(*owner, *protocol))
            (void)registry.setValue(*screen, "delegate", std::any(std::static_pointer_cast<ui::Object>(owner)));
    }
    if (const auto* navName = targetInfo_["navName"].asString()) {
        auto nav = registry.hasClass(*navName)
                       ? std::dynamic_pointer_cast<ui::NavigationController>(registry.create(*navName))
                       : nullptr;
        // An unknown or non-navigation class name drops the screen already built, so the caller
        // shows nothing.
        if (!nav) {
            QZLOGF("no navigation container class %s", navName->c_str());
            return nullptr;
        }
        nav->setViewControllers({screen}, false);
        return nav;
    }
    return screen;
}

void IOCAction::handleAction(const std::string& /*identifier*/, const IOCExtraInfo& /*extraInfo*/) {
    auto owner = viewController();
    if (!owner) return;
    const auto& type = presentationType_;
    if (type == "present") {
        if (auto target = targetViewController()) owner->presentViewController(target, true);
    } else if (type == "dismiss") {
        if (auto presenting = owner->presentingViewController()) presenting->dismissViewControllerAnimated(true);
    } else if (type == "dismissChild") {
        owner->dismissViewControllerAnimated(true);
    } else if (type == "push") {
        // The navigation controller is checked before the screen is built, so nothing is created
        // when the owner has none.
        auto nav = owner->navigationController();
        if (!nav) return;
        if (auto target = targetViewController()) nav->pushViewController(target, true);
    } else if (type == "pop") {
        if (auto nav = owner->navigationController()) nav->popViewControllerAnimated(true);
    }
}
