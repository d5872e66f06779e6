#pragma once

// Screen facts that the gesture screens and the biometric prompts size and word by.

#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace qzgesture {

// The pad idiom takes the pad sizes; every other device the phone sizes.
inline bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

// A screen of exactly 375 x 812 or 414 x 896 points: Face ID wording and the lower return button.
inline bool isTallScreen() {
    const auto size = ui::Screen::main().bounds().size;
    return (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
}

}  // namespace qzgesture
