#include "view/home/leftSlideVey/QZBezierPathView.h"

#include <algorithm>

#include "platform/ui/BezierPath.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/URLImageView.h"
#include "view/home/QZScreenIconView.h"

namespace {
constexpr std::size_t kPerRow = 5;
constexpr double kIcon = 40, kRowPitch = 49.5, kEdge = 14, kTop = 18;
}  // namespace

QZBezierPathView::QZBezierPathView() = default;

void QZBezierPathView::createTheInterfaceOfPolicyDisplayNameView() {
    auto self = sharedAs<ui::View>();
    const double pitch = columnPitch(ui::Screen::main().bounds().width());
    // Folded, two rows: the icons after the tenth would lie on top of the first ten.
    const std::size_t count = isShowAll_ ? btnImageArray_.size() : std::min(btnImageArray_.size(), 2 * kPerRow);
    for (std::size_t k = 0; k < count; ++k) {
        const double column = static_cast<double>(k % kPerRow), row = static_cast<double>(k / kPerRow);
        auto icon = std::make_shared<ui::URLImageView>();
        icon->setBackgroundColor(ui::Color::clear());
        icon->layer()->setCornerRadius(6);
        icon->setClipsToBounds(true);
        addSubview(icon);
        const double top = kTop + kRowPitch * row;
        icon->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().equalTo(self).offset(kEdge + column * pitch);
            make.top().equalTo(self).offset(top);
            make.width().height().equalTo(kIcon);
        });
        QZScreenIconView::loadIconWithFid(*icon, btnImageArray_[k]);
        updateConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(top + kIcon + kTop); });
    }
}

void QZBezierPathView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->setPath(ui::BezierPath::roundedRect(bounds(), ui::CornerAll, {15, 15}));
    layer()->setMask(mask);
}
