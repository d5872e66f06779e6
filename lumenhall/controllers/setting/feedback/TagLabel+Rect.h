#pragma once

// The label class the feedback screen's tag list draws each tag with. It
// places the text itself: the plain label's text rectangle, moved to start at
// least 5 points in (keeping its centre) and always 7 points from the top.

#include "platform/ui/Label.h"

class QZRectTagLabel : public ui::Label {
public:
    using ui::Label::Label;

    void drawTextInRect(const ui::Rect& rect) override;
    // Where drawTextInRect puts the text for `rect`.
    ui::Rect placedTextRect(const ui::Rect& rect) const;
    // The rule itself, for a plain text rectangle.
    static ui::Rect placedTextRectFor(const ui::Rect& textRect);
};
