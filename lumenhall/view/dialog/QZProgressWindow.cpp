/*
 * Provides one shared full-screen window with a translucent backdrop and a white box holding a
 * localized tip and a progress bar. sharedInstance() makes the window on first use with the main
 * screen's bounds. show() makes it key and visible, and removeWindow() hides it and hands key
 * status to another visible window when none is key.
 */
#include "view/dialog/QZProgressWindow.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"

namespace {

// Holds the one window so that the shared-instance registry creates it with the main screen's bounds.
struct WindowHolder {
    std::shared_ptr<QZProgressWindow> window = std::make_shared<QZProgressWindow>(ui::Screen::main().bounds());
};

}  // namespace

std::shared_ptr<QZProgressWindow> QZProgressWindow::sharedInstance() {
    // Every call returns the same window, owned by the registry's holder.
    return foundation::SharedInstances::get<WindowHolder>().window;
}

QZProgressWindow::QZProgressWindow(const ui::Rect& frame) : ui::Window(frame) {
    const double W = ui::Screen::main().bounds().width();
    const double H = ui::Screen::main().bounds().height();
    setBackgroundColor(ui::Color::white(0, 0.4));

    // The box is 100 tall, centred vertically and 50 in from each side. On a 375 × 667 screen it
    // sits at x 50, y 283.5, 275 wide, leaving 255 for the label and the bar.
    auto box = std::make_shared<ui::View>(ui::Rect{50, H / 2 - 50, W - 100, 100});
    box->setBackgroundColor(ui::Color::white());
    box->layer()->setCornerRadius(8);
    box->layer()->setBorderColor(ui::Color::white());
    box->layer()->setBorderWidth(1);
    box->setClipsToBounds(true);
    addSubview(box);
    const double boxWidth = box->frame().width();

    labelTip_ = std::make_shared<ui::Label>(ui::Rect{10, 20, boxWidth - 20, 20});
    labelTip_->setFont(ui::Font::systemFont(14));
    labelTip_->setTextAlignment(ui::TextAlignment::Center);
    labelTip_->setText(QZLocalizedString("QZProgressWindow_get_new_resource"));
    box->addSubview(labelTip_);

    // The bar starts empty; its 25-tall frame is set before the 3× vertical scale thickens the
    // drawn bar.
    progressView_ = std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::Default);
    progressView_->setProgress(0);
    progressView_->setTintColor(ui::Color::rgb(78, 161, 255));
    progressView_->setFrame({10, 60, boxWidth - 20, 25});
    progressView_->setTransform(ui::AffineTransform::scale(1, 3));
    progressView_->layer()->setCornerRadius(8);
    progressView_->setClipsToBounds(true);
    box->addSubview(progressView_);
}

void QZProgressWindow::show() { makeKeyAndVisible(); }

void QZProgressWindow::removeWindow() {
    // Keeps the window alive through the calls below.
    auto keep = sharedAs<QZProgressWindow>();
    setHidden(true);  // hiding the key window also resigns it
    // When no window is key after hiding, the last of the visible windows becomes key; with none
    // visible, nothing is made key.
    if (!ui::Window::keyWindow()) {
        auto visible = ui::Window::visibleWindows();
        if (!visible.empty()) visible.back()->makeKeyWindow();
    }
}
