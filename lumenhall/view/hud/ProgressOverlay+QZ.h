#pragma once

// The application's helpers over the platform's progress overlay: the busy
// box of request flows, a short notice, and hiding them again, on the
// application's key window; and the busy overlay over one screen's view while
// its request is under way. They find and hide only overlays, never a
// ProgressHUD (see ProgressHUD.h). Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressOverlay.h"

namespace ui {
class ViewController;
}

namespace qzoverlay {

// A busy overlay over the screen's whole view, shown animated; it leaves the
// view once hidden. Nothing when the view is not loaded.
std::shared_ptr<ui::ProgressOverlay> showOverlay(ui::ViewController& screen);
// Hides, animated, every overlay that is a direct child of the screen's view
// (each leaves the view). Nothing when the view is not loaded.
void hideOverlays(ui::ViewController& screen);

// An 80 x 80 busy box at the key window's centre: box opacity 0.8, the text
// as title in system font 14, the default spinner. Shown with the flag; stays
// until hidden. Returned to the caller.
std::shared_ptr<ui::ProgressOverlay> showHUDText(const std::string& text, bool animated);
// A 165 x 105 text-only notice at the key window's centre with the message as
// detail text, in the place of the boxes it covers (ProgressHUD::takePlaceOfBoxes);
// shown animated, hides itself animated after 1 s and leaves the window.
void displayHudError(const std::string& message);
// Hides, and removes once hidden, every overlay that is a direct child of the
// key window. false when there was none.
bool hideHUDanimated(bool animated);
// The same as ProgressHUD::rotate360DegreeWithImageView.
std::shared_ptr<ui::ImageView> rotate360DegreeWithImageView(const std::shared_ptr<ui::ImageView>& imageView);

}  // namespace qzoverlay
