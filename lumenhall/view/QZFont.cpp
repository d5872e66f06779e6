/*
 * Fixed font sizes, plus sizes scaled by the main screen's width over 375. For example, a 414-wide
 * screen gives 14 × 414 ÷ 375 ≈ 15.46.
 */
#include "view/QZFont.h"

#include "platform/ui/Screen.h"

namespace {
double screenFactor() { return ui::Screen::main().bounds().width() / 375.0; }
}  // namespace

double QZFont::fontFour() { return 14; }
double QZFont::fontSix() { return 16; }
double QZFont::fontFourScale() { return 14 * screenFactor(); }
double QZFont::fontSixScale() { return 16 * screenFactor(); }
double QZFont::fontSizeCommon() { return 16; }
double QZFont::slideFontSize() { return 14; }
