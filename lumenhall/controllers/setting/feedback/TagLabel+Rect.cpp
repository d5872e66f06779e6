/*
 * Draws a tag label's text at a fixed top offset of 7 points. A text rectangle that starts less
 * than 5 points in is shifted right and narrowed, keeping its centre.
 */
#include "controllers/setting/feedback/TagLabel+Rect.h"

#include "utility/log/LogHelper.h"

ui::Rect QZRectTagLabel::placedTextRectFor(const ui::Rect& r) {
    double x = r.x(), width = r.width();
    if (x < 5) {
        // For example, x = 2 and width 100 become x = 5 and width 100 + 4 - 10 = 94; the centre
        // stays at 52.
        width = width + 2 * x - 10;
        x = 5;
    }
    return {x, 7, width, r.height()};
}

ui::Rect QZRectTagLabel::placedTextRect(const ui::Rect& rect) const {
    return placedTextRectFor(textRectForBounds(rect, numberOfLines()));
}

void QZRectTagLabel::drawTextInRect(const ui::Rect& rect) {
    const auto r = textRectForBounds(rect, numberOfLines());
    // Logs each computed text rectangle before drawing.
    QZLOGF("nnn = %s", ui::toString(r).c_str());
    ui::Label::drawTextInRect(placedTextRectFor(r));
}
