#pragma once
// A button that names the action identifier its screen runs on a tap.

#include <string>

#include "platform/ui/Button.h"

class IOCButton : public ui::Button {
public:
    using ui::Button::Button;
    const std::string& actionIdentifier() const { return actionIdentifier_; }
    void setActionIdentifier(std::string v) { actionIdentifier_ = std::move(v); }

private:
    std::string actionIdentifier_;
};
