#pragma once

// Folding of the long texts of the application detail screens: how many
// characters a few lines of a text view hold, the height the view needs, the
// cut that keeps a text's start, and the look the folded texts share.

#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"

namespace ui {
class View;
}

class QZFoldText {
public:
    // How many characters `lines` lines of the view hold: the view's width ×
    // lines ÷ (size + kern), computed in floating point and truncated toward
    // zero. 0 when that is not a positive finite number (a zero-wide view, a
    // size and kern that add up to nothing).
    static long judge(const ui::View& view, float size, float kern, int lines = 4);

    // The height that the view needs at `width`: the height of its fitting size
    // for that width and an unbounded height.
    static float heightForString(const ui::View& view, float width);

    // The first `count` characters of the text, counted in UTF-16 units and
    // bounded to [0, length]: a negative count gives the empty text, a count at
    // or past the length the whole text. The cut never splits a character: a
    // count that falls inside one keeps the text before it.
    static std::string cut(std::string_view text, long count);

    // Length of the text in UTF-16 units, the unit of `judge` and `cut`.
    static long length(std::string_view text);

    // The text in the folded texts' look: system font of `fontSize` over the
    // whole text, paragraph line spacing 5 and kern 0.
    static ui::AttributedString styled(std::string text, float fontSize = 14);
};
