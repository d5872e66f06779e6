#pragma once

// Text measurement. Until real font metrics are wired in, sizes come from a
// fixed estimate (narrow characters half the font size wide, wide East Asian
// characters the full size, lines 1.2 times the size high), which keeps
// layouts deterministic. The measurer can be replaced as a whole.

#include <functional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

class TextMeasure {
public:
    // maxWidth <= 0: no wrapping; maxLines 0: any number of lines.
    using Measurer = std::function<Size(const std::string& text, const Font& font, double maxWidth, int maxLines)>;

    // The size that the text takes in the font, wrapped at maxWidth, cut at maxLines.
    static Size measure(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
    // Height of one line of the font.
    static double lineHeight(const Font& font);
    // Installs a measurer; nullptr puts the estimate back.
    static void setMeasurer(Measurer measurer);
    // The built-in estimate.
    static Size estimate(const std::string& text, const Font& font, double maxWidth, int maxLines);
};

}  // namespace ui
