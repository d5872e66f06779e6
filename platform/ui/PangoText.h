#pragma once

// Text over real fonts, through Pango: fonts by name and size mapped onto the
// installed families (DejaVu Sans for Latin, WenQuanYi Micro Hei for CJK),
// measurement of single-line and wrapped text, and the line count a text
// needs. installPangoTextMeasure() makes this the toolkit's measurer. One
// point is one pixel at scale 1. Main thread only (like the views).

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

// The Pango font description for a font ("DejaVu Sans,WenQuanYi Micro Hei Bold 17px" and the like).
std::string pangoFontDescription(const Font& font);

class PangoTextMeasure {
public:
    // maxWidth <= 0: one line per paragraph; maxLines 0: any number of lines.
    static Size measure(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
    // Lines the text takes when wrapped at maxWidth (0 for the empty text).
    static int lineCount(const std::string& text, const Font& font, double maxWidth);
    // Height of one line of the font.
    static double lineHeight(const Font& font);
};

// Installs PangoTextMeasure as the measurer of ui::TextMeasure.
void installPangoTextMeasure();

}  // namespace ui
