/*
 * Lays out icons downloaded by file identifier, five to a row, with the column spacing recomputed
 * from the panel's width at each layout. createTheInterfaceOfPolicyDisplayNameView adds the icon
 * views once and grows the height rule; layoutSubviews then places every subview by its index and
 * remasks the panel with 15-point rounded corners.
 */
#include "view/home/leftSlideVey/QZBezierPathView.h"

#include <algorithm>

#include "platform/ui/BezierPath.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/URLImageView.h"
#include "view/home/QZScreenIconView.h"

namespace {
constexpr std::size_t kPerRow = 5;
constexpr double kIcon = 40, kRowPitch = 49.5, kLeading = 14, kTrailing = 10, kTop = 18;

// The top of icon k's row: rows are 49.5 apart from 18 down, so icon 7 (row 1) sits at y 67.5.
double rowTop(std::size_t k) { return kTop + kRowPitch * static_cast<double>(k / kPerRow); }
}  // namespace

QZBezierPathView::QZBezierPathView() = default;

double QZBezierPathView::columnPitch(double panelWidth) {
    // A 300-wide panel gives (300 - 14 - 10 - 40) / 4 = 59, placing columns at x 14, 73, 132, 191
    // and 250; the last icon ends at 290, 10 before the edge.
    return std::max(0.0, (panelWidth - kLeading - kTrailing - kIcon) / static_cast<double>(kPerRow - 1));
}

void QZBezierPathView::createTheInterfaceOfPolicyDisplayNameView() {
    // Folded, two rows: the icons after the tenth would lie on top of the first ten.
    const std::size_t count = isShowAll_ ? btnImageArray_.size() : std::min(btnImageArray_.size(), 2 * kPerRow);
    for (std::size_t k = 0; k < count; ++k) {
        auto icon = std::make_shared<ui::URLImageView>(ui::Rect{kLeading, rowTop(k), kIcon, kIcon});
        icon->setBackgroundColor(ui::Color::clear());
        icon->layer()->setCornerRadius(6);
        icon->setClipsToBounds(true);
        addSubview(icon);
        QZScreenIconView::loadIconWithFid(*icon, btnImageArray_[k]);
        // Each pass overwrites the height, so the last icon decides it: seven icons give 67.5 + 40
        // + 18 = 125.5. With no icons no height rule is set.
        updateConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(rowTop(k) + kIcon + kTop); });
    }
}

void QZBezierPathView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double pitch = columnPitch(bounds().width());
    const auto& icons = subviews();
    // Every subview is treated as an icon by its position in the subview list.
    for (std::size_t k = 0; k < icons.size(); ++k) {
        const double column = static_cast<double>(k % kPerRow);
        icons[k]->setFrame({kLeading + column * pitch, rowTop(k), kIcon, kIcon});
    }
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->setPath(ui::BezierPath::roundedRect(bounds(), ui::CornerAll, {15, 15}));
    // The mask is rebuilt at every layout because it is cut to the current bounds.
    layer()->setMask(mask);
}
