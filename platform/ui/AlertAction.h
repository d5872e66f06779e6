#pragma once

// One button of an alert controller: title, style, handler, enabled, and a
// title colour of its own (else the style's).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

#include "platform/ui/Object.h"

namespace ui {

enum class AlertActionStyle { Default, Cancel, Destructive };

class AlertAction : public Object {
public:
    using Handler = std::function<void(AlertAction& action)>;

    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> create(std::string title, AlertActionStyle style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; didSetProperty("enabled"); }
    const std::optional<Color>& titleTextColor() const { return titleColor_; }
    void setTitleTextColor(std::optional<Color> c) { titleColor_ = std::move(c); didSetProperty("titleTextColor"); }
    // Runs the handler (the alert does this after it is dismissed).
    void run() {
        auto keep = weak_from_this().lock();
        if (handler_) handler_(*this);
    }

private:
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
    std::optional<Color> titleColor_;
};

}  // namespace ui
