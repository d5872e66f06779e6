#pragma once

// ui::AlertController: an alert or action sheet with a title, a message,
// actions and (alerts only) text fields. The message may be styled
// (attributedMessage), so may the title (attributedTitle), and each action's
// title may have its own colour. Presented modally over the screen
// (which stays appeared). Tapping an action's button dismisses the alert and
// runs the action's handler once the dismissal has finished.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class Label;
class TextField;

enum class AlertControllerStyle { ActionSheet, Alert };

class AlertController : public ViewController {
public:
    AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> create(std::optional<std::string> title, std::optional<std::string> message,
                                                   AlertControllerStyle style) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), style);
    }

    AlertControllerStyle preferredStyle() const { return style_; }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> m);
    // A styled message, shown in place of the plain one while set (setting it
    // on an alert on screen replaces the message shown).
    const std::optional<AttributedString>& attributedMessage() const { return attributedMessage_; }
    void setAttributedMessage(std::optional<AttributedString> m);
    std::optional<std::string> alertTitle() const { return alertTitle_; }
    void setAlertTitle(std::optional<std::string> t);
    // A styled title, shown in place of the plain one while set (its runs
    // without a font take the plain title's bold 17 points).
    const std::optional<AttributedString>& attributedTitle() const { return attributedTitle_; }
    void setAttributedTitle(std::optional<AttributedString> t);
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction() const { return preferred_; }
    void setPreferredAction(std::shared_ptr<AlertAction> a) { preferred_ = std::move(a); }
    // Alerts only (ignored with a log line for action sheets).
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // What a tap on the action's button does: dismiss, then run the handler.
    void tapAction(const std::shared_ptr<AlertAction>& action);
    // The button that shows an action (after the view has loaded).
    std::shared_ptr<Button> buttonForAction(const std::shared_ptr<AlertAction>& action);

    void loadView() override;

private:
    void rebuild();

    std::optional<std::string> alertTitle_, message_;
    std::optional<AttributedString> attributedTitle_, attributedMessage_;
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::shared_ptr<AlertAction> preferred_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool dismissing_ = false;
};

}  // namespace ui
