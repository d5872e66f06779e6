#pragma once

// Colours and the text-format helper shared by the side panel's views.

#include <string>

#include "platform/ui/Color.h"

namespace qzslide {

// The pale grey-blue of the panel's secondary texts.
inline ui::Color grey() { return ui::Color::rgb(169, 185, 186); }
// The blue of the message dot.
inline ui::Color dotBlue() { return ui::Color::rgb(1, 141, 238); }

// The format with its first "%@" replaced by `value` (the format as it is when it has none).
inline std::string fillFormat(std::string format, const std::string& value) {
    if (auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
    return format;
}

}  // namespace qzslide
