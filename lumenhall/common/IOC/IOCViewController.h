#pragma once
// A screen that owns navigation actions and passes action identifiers back
// through its navigation stack and up its containers.

#include <memory>
#include <string>
#include <vector>

#include "common/IOC/IOCAction.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
}

class IOCViewController : public ui::ViewController {
public:
    using ui::ViewController::ViewController;

    std::vector<std::shared_ptr<IOCAction>>& actions() { return actions_; }
    const std::vector<std::shared_ptr<IOCAction>>& actions() const { return actions_; }
    void setActions(std::vector<std::shared_ptr<IOCAction>> a) { actions_ = std::move(a); }

    virtual void handleAction(const std::string& identifier, const IOCExtraInfo& extraInfo);
    // Target of buttons that carry an action identifier.
    void touchUpInside(const std::shared_ptr<ui::Button>& sender);

private:
    std::vector<std::shared_ptr<IOCAction>> actions_;
};
