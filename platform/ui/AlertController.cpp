/*
 * Builds the view of an alert or action sheet from its titles, message, text fields and actions,
 * and turns a button tap into dismissing the alert and then running the handler. Each content
 * setter calls rebuild once the view is loaded, and rebuild tears down and redraws the whole box.
 * Before that, loadView does the first build. rebuild also refills buttons_ in the order of
 * actions_, which buttonForAction reads by index. tapAction blocks further taps until the
 * dismissal's completion runs.
 */
#include "platform/ui/AlertController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace ui {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    if (alertTitle_) ViewController::setTitle(*alertTitle_);
}

void AlertController::setMessage(std::optional<std::string> m) {
    message_ = std::move(m);
    if (isViewLoaded()) rebuild();
}

void AlertController::setAttributedMessage(std::optional<AttributedString> m) {
    attributedMessage_ = std::move(m);
    if (isViewLoaded()) rebuild();
}

void AlertController::setAttributedTitle(std::optional<AttributedString> t) {
    attributedTitle_ = std::move(t);
    if (isViewLoaded()) rebuild();
}

void AlertController::setAlertTitle(std::optional<std::string> t) {
    alertTitle_ = std::move(t);
    if (isViewLoaded()) rebuild();
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    // A second Cancel action is refused with a log line, so actions_ holds at most one Cancel
    // action.
    if (action->style() == AlertActionStyle::Cancel) {
        for (auto& a : actions_)
            if (a->style() == AlertActionStyle::Cancel) {
                PLATFORM_LOG(foundation::LogLevel::Warning, "an alert takes one cancel action; ignored " + action->title());
                return;
            }
    }
    actions_.push_back(action);
    if (isViewLoaded()) rebuild();
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (style_ != AlertControllerStyle::Alert) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "text fields belong to alerts, not action sheets");
        return;
    }
    // The 238-point width is the 270-point alert box less its two 16-point margins, which is the
    // same width rebuild sets.
    auto field = std::make_shared<TextField>(Rect{0, 0, 238, 24});
    field->setBorderStyle(TextBorderStyle::Line);
    if (configure) configure(*field);
    textFields_.push_back(field);
    if (isViewLoaded()) rebuild();
}

void AlertController::loadView() {
    // The dimmed root covers the main screen's bounds, and rebuild places the box inside it.
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::black().withAlpha(0.4));
    setView(v);
    rebuild();
}

std::shared_ptr<Button> AlertController::buttonForAction(const std::shared_ptr<AlertAction>& action) {
    // The view is requested first so that rebuild has filled buttons_ before the lookup.
    view();
    // buttons_ runs in step with actions_, not with the order shown on screen.
    for (std::size_t i = 0; i < actions_.size() && i < buttons_.size(); ++i)
        if (actions_[i] == action) return buttons_[i];
    return nullptr;
}

void AlertController::rebuild() {
    auto root = viewIfLoaded();
    auto children = root->subviews();
    for (auto& c : children) c->removeFromSuperview();
    buttons_.clear();
    auto b = root->bounds();
    // An alert is 270 points wide, and an action sheet spans the root less 8 points on each side.
    double width = style_ == AlertControllerStyle::Alert ? 270 : b.width() - 16;
    auto box = std::make_shared<View>(Rect{0, 0, width, 0});
    box->setBackgroundColor(Color::white());
    box->layer()->setCornerRadius(13);
    double y = 16;
    // Each label spans the box less 16 points on each side, with unlimited lines. Its height comes
    // from sizeThatFits. For example, a title 20 points high placed at y 16 leaves y at 40.
    auto addLabel = [&](const std::string& text, Font font, const AttributedString* styled = nullptr) {
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        if (styled) label->setAttributedText(*styled);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        auto s = label->sizeThatFits({width - 32, 0});
        label->setFrame({16, y, width - 32, s.height});
        box->addSubview(label);
        y += s.height + 4;
    };
    // A styled title or message is used only when it is non-empty, and otherwise the plain text is
    // shown.
    if (attributedTitle_ && !attributedTitle_->empty())
        addLabel(attributedTitle_->string(), Font::boldSystemFont(17), &*attributedTitle_);
    else if (alertTitle_ && !alertTitle_->empty())
        addLabel(*alertTitle_, Font::boldSystemFont(17));
    if (attributedMessage_ && !attributedMessage_->empty())
        addLabel(attributedMessage_->string(), Font::systemFont(13), &*attributedMessage_);
    else if (message_ && !message_->empty())
        addLabel(*message_, Font::systemFont(13));
    for (auto& field : textFields_) {
        // Each field gets a 32-point slot: 4 points above a 24-point field, and 4 below.
        field->setFrame({16, y + 4, width - 32, 24});
        box->addSubview(field);
        y += 32;
    }
    y += 12;
    // Cancel goes last in action sheets, as the platform shows it.
    std::vector<std::shared_ptr<AlertAction>> order = actions_;
    if (style_ == AlertControllerStyle::ActionSheet)
        std::stable_partition(order.begin(), order.end(), [](const auto& a) { return a->style() != AlertActionStyle::Cancel; });
    std::vector<std::shared_ptr<Button>> byAction(actions_.size());
    // Exactly two alert actions share one row at half width each. With a width of 270, the second
    // button starts at x 135, and y grows by one row after the loop.
    bool sideBySide = style_ == AlertControllerStyle::Alert && order.size() == 2;
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto& action = order[i];
        auto button = std::make_shared<Button>(ButtonType::System);
        button->setTitle(action->title(), ControlStateNormal);
        if (action->titleTextColor()) button->setTitleColor(*action->titleTextColor(), ControlStateNormal);
        else if (action->style() == AlertActionStyle::Destructive) button->setTitleColor(Color::red(), ControlStateNormal);
        button->setEnabled(action->isEnabled());
        // The button's target holds the controller and the action weakly, so a tap after either is
        // gone does nothing.
        std::weak_ptr<AlertController> weak = sharedAs<AlertController>();
        std::weak_ptr<AlertAction> weakAction = action;
        button->addTarget(nullptr, [weak, weakAction](Control&) {
            auto self = weak.lock();
            auto a = weakAction.lock();
            if (self && a) self->tapAction(a);
        }, ControlEventTouchUpInside);
        if (sideBySide) button->setFrame({i * width / 2, y, width / 2, 44});
        else {
            button->setFrame({0, y, width, 44});
            y += 44;
        }
        box->addSubview(button);
        // pos maps the displayed order back to the action's index in actions_.
        auto pos = std::find(actions_.begin(), actions_.end(), action) - actions_.begin();
        byAction[static_cast<std::size_t>(pos)] = button;
    }
    if (sideBySide) y += 44;
    buttons_ = byAction;
    // An alert is centred vertically, and a sheet sits 8 points above the bottom. For example,
    // with a height of 800 and y of 200, the alert box lands at 300 and the sheet at 592.
    double boxY = style_ == AlertControllerStyle::Alert ? (b.height() - y) / 2 : b.height() - y - 8;
    box->setFrame({(b.width() - width) / 2, boxY, width, y});
    root->addSubview(box);
}

void AlertController::tapAction(const std::shared_ptr<AlertAction>& action) {
    // Disabled actions are ignored, and so are taps that arrive while a dismissal is in flight.
    if (!action || !action->isEnabled() || dismissing_) return;
    dismissing_ = true;
    // Holding self keeps the controller alive until the completion clears dismissing_ and runs the
    // handler.
    auto self = sharedAs<AlertController>();
    auto run = [self, action] {
        self->dismissing_ = false;
        action->run();
    };
    // With no presenting controller, the handler runs at once.
    if (presentingViewController()) dismissViewControllerAnimated(true, run);
    else run();
}

}  // namespace ui
