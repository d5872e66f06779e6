/*
 * Creates, places and hides the platform's progress overlays, either over one screen's view or on
 * the application's key window. The key-window helpers share overlayOnKeyWindow, which builds a
 * fixed-size overlay and centres it when there is a key window; when there is none, the overlay is
 * returned without being attached. The hiding helpers look only at direct children and match them
 * by dynamic type, so overlays nested deeper are left alone.
 */
#include "view/hud/ProgressOverlay+QZ.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "view/hud/ProgressHUD.h"

namespace qzoverlay {

namespace {
// A new overlay of the size on the key window (when there is one), at its centre.
std::shared_ptr<ui::ProgressOverlay> overlayOnKeyWindow(ui::Size size) {
    // The frame starts at the origin and only the centre moves afterwards, so the size stays as
    // passed, e.g. 80 x 80.
    auto overlay = std::make_shared<ui::ProgressOverlay>(ui::Rect{{0, 0}, size});
    if (auto window = ui::Application::shared().keyWindow()) {
        window->addSubview(overlay);
        overlay->setCenter(window->center());
    }
    return overlay;
}
}  // namespace

std::shared_ptr<ui::ProgressOverlay> showOverlay(ui::ViewController& screen) {
    if (!screen.isViewLoaded()) return nullptr;
    auto overlay = std::make_shared<ui::ProgressOverlay>(screen.view()->bounds());
    // This is set before showing, so hideOverlays, which only hides, still takes the overlay out
    // of the view.
    overlay->setRemoveFromSuperViewOnHide(true);
    screen.view()->addSubview(overlay);
    overlay->show(true);
    return overlay;
}

void hideOverlays(ui::ViewController& screen) {
    if (!screen.isViewLoaded()) return;
    for (const auto& sub : screen.view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(sub)) overlay->hide(true);
}

std::shared_ptr<ui::ProgressOverlay> showHUDText(const std::string& text, bool animated) {
    auto overlay = overlayOnKeyWindow({80, 80});
    overlay->setOpacity(0.8);
    overlay->setLabelText(text);
    overlay->setLabelFont(ui::Font::systemFont(14));
    overlay->show(animated);
    return overlay;
}

void displayHudError(const std::string& message) {
    auto overlay = overlayOnKeyWindow({165, 105});
    overlay->setDetailsLabelText(message);
    overlay->setMode(ui::ProgressOverlayMode::CustomView);  // no custom view: text only
    overlay->setRemoveFromSuperViewOnHide(true);
    // The show is animated only when takePlaceOfBoxes returns false for this overlay.
    overlay->show(!ProgressHUD::takePlaceOfBoxes(*overlay));
    overlay->hide(true, 1);
}

bool hideHUDanimated(bool animated) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return false;
    bool found = false;
    auto children = window->subviews();  // hiding may remove them
    for (const auto& child : children) {
        auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(child);
        if (!overlay) continue;
        // This is set on every match, including overlays from showHUDText that never set it, so
        // each hidden overlay leaves the window.
        overlay->setRemoveFromSuperViewOnHide(true);
        overlay->hide(animated);
        found = true;
    }
    return found;
}

std::shared_ptr<ui::ImageView> rotate360DegreeWithImageView(const std::shared_ptr<ui::ImageView>& imageView) {
    return ProgressHUD::rotate360DegreeWithImageView(imageView);
}

}  // namespace qzoverlay
