#pragma once

// Text over real fonts, through Pango: fonts by name and size mapped onto the
// installed families (DejaVu Sans for Latin, WenQuanYi Micro Hei for CJK), and
// the one place where a text is laid out, for its measure (TextMeasure) and
// for its drawing (Graphics) alike: one shared context (72 dpi, so one point
// is one pixel at scale 1, and unhinted metrics, so a layout does not depend
// on the scale it is drawn at). Main thread only (like the views).

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextMeasure.h"

typedef struct _PangoLayout PangoLayout;  // NOLINT: Pango's own name

namespace ui {

// The Pango font description for a font ("DejaVu Sans,WenQuanYi Micro Hei Bold 17px" and the like).
std::string pangoFontDescription(const Font& font);

// A layout of the text set as `setting` says, in the shared context; the caller
// unrefs it. Wrapped at the setting's width (at words, or at characters for
// CharWrapping); with truncating line breaks, at most maxLines lines, and no
// more than fit in maxHeight, the last one shown ending in "…" where text was
// left out. Attributes' colours and underlines come along, for the drawing.
// `cut`, when given, tells whether any of the text is left out, truncated or
// runs past the width.
PangoLayout* newPangoLayout(const std::string& text, const TextSetting& setting, bool* cut = nullptr);

// Where the lines the setting shows lie in the layout (logical extents, in
// points): all of them, or, for line breaks that do not truncate, the first
// maxLines and those that fit in maxHeight (at least one).
Rect shownTextExtents(PangoLayout* layout, const TextSetting& setting);

class PangoTextMeasure {
public:
    // The shown extents of the text set as `setting` says, rounded up to whole points.
    static Size measure(const std::string& text, const TextSetting& setting);
    // maxWidth <= 0: one line per paragraph; maxLines 0: any number of lines.
    static Size measure(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
    // Lines the text takes when wrapped at maxWidth (0 for the empty text).
    static int lineCount(const std::string& text, const Font& font, double maxWidth);
    // Height of one line of the font.
    static double lineHeight(const Font& font);
    // What measured sizes depend on besides the text and its setting: the Pango
    // version and the font files with their sizes and times. Read without loading
    // Pango or the font configuration.
    static std::string fontsStamp();
};

}  // namespace ui
