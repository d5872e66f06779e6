/*
 * Holds what the factory injects into an action: its identifier, its presentation type, its owning
 * screen and the factory info of the screen to show. The owning screen runs it through
 * handleAction.
 */
#pragma once
// A navigation action of a screen, run when its identifier reaches the screen.

#include <any>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Object.h"

namespace ui {
class ViewController;
}
class IOCViewController;

using IOCExtraInfo = std::map<std::string, std::any>;

class IOCAction : public ui::Object {
public:
    const std::string& actionIdentifier() const { return actionIdentifier_; }
    void setActionIdentifier(std::string v) { actionIdentifier_ = std::move(v); }
    // Read by handleAction as "present", "dismiss", "dismissChild", "push" or "pop"; any other
    // text makes the action do nothing.
    const std::string& presentationType() const { return presentationType_; }
    void setPresentationType(std::string v) { presentationType_ = std::move(v); }
    const std::string& transitionType() const { return transitionType_; }
    void setTransitionType(std::string v) { transitionType_ = std::move(v); }
    std::shared_ptr<IOCViewController> viewController() const { return viewController_.lock(); }
    void setViewController(std::shared_ptr<IOCViewController> vc) { viewController_ = vc; }
    const foundation::Value& targetViewControllerInfo() const { return targetInfo_; }
    void setTargetViewControllerInfo(foundation::Value info) { targetInfo_ = std::move(info); }

    // The screen to show, built from targetViewControllerInfo (nullptr: none).
    std::shared_ptr<ui::ViewController> targetViewController();
    void handleAction(const std::string& identifier, const IOCExtraInfo& extraInfo);

private:
    std::string actionIdentifier_;
    std::string presentationType_;
    std::string transitionType_;
    // Weak, so an action does not keep its owning screen alive; once that screen is gone,
    // handleAction returns at once.
    std::weak_ptr<IOCViewController> viewController_;
    foundation::Value targetInfo_;
};
