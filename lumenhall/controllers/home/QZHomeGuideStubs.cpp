// Least forms of the home screen's two first-use guides: a dimmed cover of
// the key window with one button that dismisses it.
#include "controllers/home/QZHomeGuideStubs.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "utility/log/LogHelper.h"

namespace {

// Lays a dimmed cover over the whole key window, with the text and an OK button near its middle,
// and adds the guide to that window; the button's tap ends in `dismiss`.
template <class Guide>
void cover(Guide& guide, const std::string& text) {
    auto window = ui::Application::shared().keyWindow();
    // Without a key window the guide is never shown, so its delegate is never told.
    if (!window) return;
    guide.setFrame(window->bounds());
    guide.setBackgroundColor(ui::Color{0, 0, 0, 0.6});
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setTextColor(ui::Color::white());
    // For a 375×812 window, the label is at x 20, y 366, width 335, and the button is at x 137.5,
    // y 406, size 100×40.
    label->setFrame({20, window->bounds().size.height / 2 - 40, window->bounds().size.width - 40, 21});
    guide.addSubview(label);
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityIdentifier("teachDismiss");
    button->setTitle("OK", ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->setFrame({window->bounds().size.width / 2 - 50, window->bounds().size.height / 2, 100, 40});
    // A weak pointer means the button's action holds no owning reference back to the guide that
    // contains the button.
    std::weak_ptr<Guide> weak = guide.template sharedAs<Guide>();
    button->addTarget(
        button, [weak](ui::Control&) { if (auto self = weak.lock()) self->dismiss(); }, ui::ControlEventTouchUpInside);
    guide.addSubview(button);
    window->addSubview(guide.template sharedAs<Guide>());
}

}  // namespace

void QZTeachAppCenterView::show() { cover(*this, "App center: all of your company's applications"); }

void QZTeachAppCenterView::dismiss() {
    // Holds a reference so that the guide outlives its removal from the window, which may drop the
    // last other owner, until the delegate has been told.
    auto keep = sharedAs<QZTeachAppCenterView>();
    removeFromSuperview();
    if (auto d = delegate_.lock()) d->appCenterTeachViewFinishedShowing(*this);
}

void QZTeachRcmdAppView::show(const std::string& iconFid, double iconCenterY) {
    iconFid_ = iconFid;
    iconCenterY_ = iconCenterY;
    cover(*this, "Recommended applications are marked on your pages");
}

void QZTeachRcmdAppView::dismiss() {
    auto keep = sharedAs<QZTeachRcmdAppView>();
    removeFromSuperview();
    if (auto d = delegate_.lock()) d->teachRcmdAppViewFinishedShowing(*this);
}
