// The screens' side of QZUserNotice: each notice as the HUD, the overlays,
// the dialog helper, the platform's alerts and the progress window draw it.
#include "common/QZUserNotice.h"

#include "common/QZUnlockWindowProtocol.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Window.h"
#include "view/dialog/QZProgressWindow.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

// Default leaves the switch and shares the final return.
ui::AlertActionStyle styleOf(QZAnswer::Style style) {
    switch (style) {
        case QZAnswer::Style::Cancel: return ui::AlertActionStyle::Cancel;
        case QZAnswer::Style::Destructive: return ui::AlertActionStyle::Destructive;
        case QZAnswer::Style::Default: break;
    }
    return ui::AlertActionStyle::Default;
}

// Builds a modern alert from the question. The title font is applied only when both a size and a
// title are given, and it covers the whole title.
std::shared_ptr<ui::AlertController> alertOf(const QZQuestion& question) {
    auto alert = ui::AlertController::create(question.title, question.message, ui::AlertControllerStyle::Alert);
    if (question.titleFontSize && question.title) {
        ui::TextAttributes font;
        font.font = ui::Font::systemFont(*question.titleFontSize);
        ui::AttributedString styled(*question.title);
        styled.addAttributes(font, {0, styled.length()});
        alert->setAttributedTitle(styled);
    }
    for (const auto& answer : question.answers) {
        ui::AlertAction::Handler handler;
        // An answer without an action gets an empty handler. The captured copy of the action
        // outlives the question.
        if (answer.action) handler = [action = answer.action](ui::AlertAction&) { action(); };
        auto button = ui::AlertAction::create(answer.title, styleOf(answer.style), std::move(handler));
        const auto blue = ui::Color::rgb(78, 161, 255, 1);
        // Blue sets the title colour through the action's own setter, while BlueKept stores the
        // same colour as the "titleTextColor" associated value.
        if (answer.tint == QZAnswer::Tint::Blue) button->setTitleTextColor(blue);
        if (answer.tint == QZAnswer::Tint::BlueKept) button->setAssociatedValue("titleTextColor", blue);
        alert->addAction(button);
    }
    // arrange gets the alert's view after all the buttons have been added.
    if (question.arrange) question.arrange(alert->view());
    return alert;
}

// The older alert's delegate: a click runs the answer of its button.
class AnswerClicks final : public ui::AlertViewDelegate {
public:
    explicit AnswerClicks(std::vector<QZAnswer> answers) : answers_(std::move(answers)) {}
    void alertViewClickedButtonAtIndex(ui::AlertView&, long index) override {
        // Out-of-range indices and answers without an action do nothing.
        if (index < 0 || static_cast<std::size_t>(index) >= answers_.size()) return;
        if (const auto& action = answers_[static_cast<std::size_t>(index)].action) action();
    }

private:
    std::vector<QZAnswer> answers_;
};

std::shared_ptr<ui::AlertView> olderAlertOf(const QZQuestion& question, bool answering) {
    std::vector<std::string> others;
    // The first answer becomes the cancel button, and the rest become the other buttons in order.
    for (std::size_t i = 1; i < question.answers.size(); ++i) others.push_back(question.answers[i].title);
    std::optional<std::string> cancel;
    if (!question.answers.empty()) cancel = question.answers.front().title;
    std::shared_ptr<AnswerClicks> clicks;
    // Without answering, no delegate exists, so a click runs nothing.
    if (answering) clicks = std::make_shared<AnswerClicks>(question.answers);
    auto view = std::make_shared<ui::AlertView>(question.title.value_or(""), question.message.value_or(""),
                                                std::weak_ptr<ui::AlertViewDelegate>(clicks), std::move(cancel),
                                                std::move(others));
    if (clicks) view->setAssociatedValue("answers", clicks);  // lives as long as the alert
    // A tag of 0 is left unset.
    if (question.tag) view->setTag(question.tag);
    view->show();
    return view;
}

// Null when there is no key window or it has no root controller.
std::shared_ptr<ui::ViewController> keyRoot() {
    auto window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

class QZScreenNotice final : public QZUserNotice {
public:
    void showMessage(const std::string& message) override { ProgressHUD::displayHudError(message); }
    void showBriefMessage(const std::string& message) override { qzoverlay::displayHudError(message); }
    void showBusy() override { qzoverlay::showHUDText("", true); }
    bool hideBusy(bool animated) override { return qzoverlay::hideHUDanimated(animated); }

    void showDialog(std::optional<std::string> title, std::optional<std::string> message) override {
        UIUtils::dialogWithTitle(std::move(title), std::move(message));
    }

    QZAsked ask(QZQuestion question) override {
        QZAsked asked;
        // KeyWindow questions use the older alert, which shows itself. shown reports its
        // visibility straight after that.
        if (question.over == QZQuestion::Over::KeyWindow) {
            asked.view = olderAlertOf(question, true);
            asked.shown = asked.view->isVisible();
            return asked;
        }
        asked.alert = alertOf(question);
        std::shared_ptr<ui::ViewController> over;
        switch (question.over) {
            case QZQuestion::Over::Screen:
                if (question.screen) question.screen->presentViewController(asked.alert, true);
                // With no screen given, nothing is presented and shown stays false.
                asked.shown = question.screen != nullptr;
                return asked;
            case QZQuestion::Over::KeyRootUnlessUnlocking:
                // While the key window is an unlock window, a non-answering older alert is shown
                // instead, so its buttons run no actions.
                if (QZUnlockWindowProtocol::from(ui::Window::keyWindow())) {
                    asked.view = olderAlertOf(question, false);
                    asked.shown = asked.view->isVisible();
                    return asked;
                }
                over = keyRoot();
                break;
            case QZQuestion::Over::KeyRoot:
                over = keyRoot();
                break;
            case QZQuestion::Over::KeyTop:
                over = keyRoot();
                while (over && over->presentedViewController()) over = over->presentedViewController();
                break;
            // Already handled before the switch; listed only to cover every case.
            case QZQuestion::Over::KeyWindow:
                break;
        }
        if (over) over->presentViewController(asked.alert, true);
        // shown means a presenter was found and presentation was requested.
        asked.shown = over != nullptr;
        return asked;
    }

    void close(const QZAsked& asked) override {
        // This closes whichever of the two ask filled in, and both when both were set.
        if (asked.alert) asked.alert->dismissViewControllerAnimated(true);
        if (asked.view) asked.view->dismissWithClickedButtonIndex(5, true);
    }

    void showProgress(double progress) override {
        auto window = QZProgressWindow::sharedInstance();
        window->show();
        window->progressView()->setProgress(static_cast<float>(progress));
        // The tip is centred once progress reaches 1 or more; below that its alignment is left as
        // it was.
        if (progress >= 1) window->labelTip()->setTextAlignment(ui::TextAlignment::Center);
    }
    void hideProgress() override { QZProgressWindow::sharedInstance()->removeWindow(); }
};

}  // namespace

// Every caller gets the one screen-backed instance that SharedInstances holds.
QZUserNotice& QZUserNotice::shared() { return foundation::SharedInstances::get<QZScreenNotice>(); }
