#pragma once

// One icon slot of the springboard: its global index and rectangle (and the
// rectangle inset by 15 on every side, which nothing reads).

#include "platform/ui/Geometry.h"

struct QZIndexRect {
    long iconIndex = 0;
    ui::Rect iconRect;
    ui::Rect iconFolderRect;

    static QZIndexRect initWithIndex(long index, const ui::Rect& rect) {
        return {index, rect, {rect.x() + 15, rect.y() + 15, rect.width() - 30, rect.height() - 30}};
    }
};
