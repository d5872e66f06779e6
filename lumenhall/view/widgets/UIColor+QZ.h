#pragma once
// Colour texts of style dictionaries, the skin and the screens.

#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace qzcolor {

// "r,g,b[,a]" (0-255 floats) or a base-16 number RRGGBBAA ("0x" and six digits is opaque).
std::optional<ui::Color> colorWithRGBAString(const std::optional<std::string>& text);
// "#RRGGBB" / "0xRRGGBB" / "RRGGBB"; anything else the clear colour.
ui::Color colorWithHexString(const std::string& text);

}  // namespace qzcolor
