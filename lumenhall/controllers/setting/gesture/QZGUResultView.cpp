/*
 * Shows a drawn pattern in miniature as nine round 10-point points on a white square. A point
 * takes the pattern colour when its number (tag + 1) is in the given array, and stays grey-blue
 * otherwise. The points are laid out once, from the frame width at construction.
 */
#include "controllers/setting/gesture/QZGUResultView.h"

#include <algorithm>

#include "controllers/setting/gesture/QZGUCircleView.h"
#include "platform/ui/Layer.h"

namespace {
const ui::Color kIdle = ui::Color::rgb(213, 219, 232);
}

QZGUResultView::QZGUResultView(const ui::Rect& frame) : ui::View(frame) { drawUI(); }

void QZGUResultView::drawUI() {
    setBackgroundColor(ui::Color::white());
    const double w = frame().width();
    for (int i = 0; i < 9; ++i) {
        const int column = i % 3, row = i / 3;
        auto point = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
        // Centres sit at quarters of the width. With width 80, column 1 and row 2 give a centre of
        // (40, 60).
        point->setCenter({w * (column + 1) / 4, w * (row + 1) / 4});
        point->setTag(i);
        point->layer()->setCornerRadius(5);
        point->setBackgroundColor(kIdle);
        addSubview(point);
    }
}

void QZGUResultView::setArrResult(foundation::Value::Array result) {
    arrResult_ = std::move(result);
    for (const auto& point : subviews()) {
        const auto number = point->tag() + 1;
        // Only integer entries light a point, and an empty array leaves all nine idle.
        const bool used = std::any_of(arrResult_.begin(), arrResult_.end(), [&](const foundation::Value& entry) {
            return entry.isInteger() && entry.intValue() == number;
        });
        point->setBackgroundColor(used ? qzgesture::patternColor() : kIdle);
    }
}
