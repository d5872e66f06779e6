/*
 * Static helpers for folding long texts. judge estimates how many UTF-16 units a few lines hold,
 * cut trims a text to that many without splitting a character, length counts in the same unit, and
 * styled gives the shared look.
 */
#include "view/QZFoldText.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/View.h"

long QZFoldText::judge(const ui::View& view, float size, float kern, int lines) {
    // A 300-wide view, 4 lines, size 14 and kern 1 gives 1200 ÷ 15 = 80.
    const double count = view.frame().width() * lines / (static_cast<double>(size) + kern);
    if (!std::isfinite(count) || count <= 0) return 0;
    // The clamp keeps the conversion to long defined when the count is too large for it.
    if (count >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    return static_cast<long>(count);
}

float QZFoldText::heightForString(const ui::View& view, float width) {
    return static_cast<float>(view.sizeThatFits({width, std::numeric_limits<float>::max()}).height);
}

std::string QZFoldText::cut(std::string_view text, long count) {
    if (count <= 0) return {};
    // wholeCharacterPrefix backs off to a character boundary, so the result is never longer than
    // count units.
    return std::string(text.substr(0, foundation::text::wholeCharacterPrefix(text, static_cast<std::size_t>(count))));
}

long QZFoldText::length(std::string_view text) { return static_cast<long>(ui::utf16::length(text)); }

ui::AttributedString QZFoldText::styled(std::string text, float fontSize) {
    ui::TextAttributes look;
    look.font = ui::Font::systemFont(fontSize);
    look.lineSpacing = 5;
    look.kern = 0;
    return ui::AttributedString(std::move(text), look);
}
