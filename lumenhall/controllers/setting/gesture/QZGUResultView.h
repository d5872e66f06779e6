#pragma once

// A small 3 by 3 preview of which dots a pattern uses: nine round points of
// 10 points at quarter steps of the width, coloured when the pattern holds
// their number (tag + 1). The order of the pattern plays no part. Built once
// at creation; a later frame change does not move the points. Main thread only.

#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

class QZGUResultView : public ui::View {
public:
    explicit QZGUResultView(const ui::Rect& frame = {});

    const foundation::Value::Array& arrResult() const { return arrResult_; }
    // Keeps the pattern and recolours the points.
    void setArrResult(foundation::Value::Array result);

    // White background and the nine idle points.
    void drawUI();

private:
    foundation::Value::Array arrResult_;
};
