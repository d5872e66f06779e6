#pragma once

// Steps that many screens take alike: opening a screen by its registered
// class name (its next screen may be built by another part of the program,
// or not yet at all), pinning a screen's main view to the safe area, and
// titling the back item of the screens pushed after it. Main thread only.

#include <memory>
#include <string>

namespace ui {
class Object;
class View;
class ViewController;
}  // namespace ui

namespace qzscreen {

// Creates the screen registered as `className`, gives it `delegate` (when
// one is given and the class has a "delegate" property) and pushes it
// (animated unless told otherwise) onto the navigation controller of
// `screen`. Without such a class it is logged ("<logPrefix>: no screen class
// ...") and nothing opens. The pushed screen, or nothing.
std::shared_ptr<ui::ViewController> pushScreenNamed(ui::ViewController& screen, const std::string& className,
                                                    const char* logPrefix,
                                                    const std::shared_ptr<ui::Object>& delegate = nullptr,
                                                    bool animated = true);

// Pins `view`, a subview of `root`, to the root's safe area from system
// version 11 on, and to the root's edges before.
void pinToSafeArea(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& root);

// Gives `screen` a plain back item (no action) titled with the text of `key`:
// the back button of the screens pushed after it. The text is looked up each
// time a bar shows it, so after a change of language it reads in the new one.
void setBackTitle(ui::ViewController& screen, std::string key);

}  // namespace qzscreen
