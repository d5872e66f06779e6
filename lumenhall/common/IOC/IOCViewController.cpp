/*
 * Routes an action identifier through the screen hierarchy. A screen runs its own matching
 * actions, then forwards the identifier once, so each IOCViewController reached also runs its
 * matches. touchUpInside starts this for button taps.
 */
#include "common/IOC/IOCViewController.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"

void IOCViewController::handleAction(const std::string& identifier, const IOCExtraInfo& extraInfo) {
    for (const auto& action : std::vector(actions_)) {
        if (action && action->actionIdentifier() == identifier) action->handleAction(identifier, extraInfo);
    }
    // Pass the identifier on: back through the navigation stack, else up the containers.
    auto parent = parentViewController();
    auto nav = navigationController();
    // In a navigation stack the identifier goes to the screen below; a screen outside the stack
    // sends it to the top screen. The bottom screen falls through to the nearest IOCViewController
    // ancestor.
    if (nav && parent == nav) {
        const auto& stack = nav->viewControllers();
        auto it = std::find_if(stack.begin(), stack.end(), [this](const auto& vc) { return vc.get() == this; });
        if (it == stack.end()) {
            if (auto top = std::dynamic_pointer_cast<IOCViewController>(nav->topViewController())) {
                top->handleAction(identifier, extraInfo);
                return;
            }
        } else if (it != stack.begin()) {
            if (auto previous = std::dynamic_pointer_cast<IOCViewController>(*(it - 1)))
                previous->handleAction(identifier, extraInfo);
            return;
        }
    }
    for (auto up = parent; up; up = up->parentViewController()) {
        if (auto handler = std::dynamic_pointer_cast<IOCViewController>(up)) {
            handler->handleAction(identifier, extraInfo);
            return;
        }
    }
}

void IOCViewController::touchUpInside(const std::shared_ptr<ui::Button>& sender) {
    if (!sender) return;
    // A sender without a readable actionIdentifier is handled as the empty identifier.
    auto identifier = ui::convertAny<std::string>(ui::ClassRegistry::shared().valueForKey(*sender, "actionIdentifier"));
    handleAction(identifier.value_or(""), {{"sender", std::any(sender)}});
}
