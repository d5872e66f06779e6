/*
 * Builds the gesture settings row and the table cell that hosts it. `create` goes through `make`,
 * which sets the white background and then calls the virtual `placeControls`, so a subclass of the
 * row chooses its own layout. The label and switch are built lazily by their accessors. The cell
 * builds its row through the virtual `makeGesView` on the first `cellConfig` and reuses that row
 * on later calls.
 */
#include "controllers/setting/gesture/QZGestureCodeView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

std::shared_ptr<QZGestureCodeView> QZGestureCodeView::create(const ui::Rect& frame) {
    return make<QZGestureCodeView>(frame);
}

void QZGestureCodeView::placeControls() {
    // The constraint blocks need the row as a shared pointer, so this only works once `make` has
    // created the view under shared ownership.
    auto self = sharedAs<ui::View>();
    // The accessors create the controls on first use, and both must already be subviews of the row
    // before the constraints below pin them to it.
    addSubview(labelGes());
    addSubview(switchBtn());
    labelGes_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(15);
        make.centerY().equalTo(self);
        make.height().equalTo(20);
    });
    switchBtn_->setUserInteractionEnabled(true);
    // Only the trailing edge and the vertical centre are pinned, so the switch keeps its own
    // natural size.
    switchBtn_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing().equalTo(self).offset(-15);
        make.centerY().equalTo(self);
    });
}

std::shared_ptr<ui::Label> QZGestureCodeView::labelGes() {
    if (!labelGes_) {
        labelGes_ = std::make_shared<ui::Label>();
        labelGes_->setAccessibilityIdentifier("labelGes");
    }
    return labelGes_;
}

std::shared_ptr<ui::Switch> QZGestureCodeView::switchBtn() {
    if (!switchBtn_) {
        switchBtn_ = std::make_shared<ui::Switch>();
        switchBtn_->setAccessibilityIdentifier("switchBtn");
    }
    return switchBtn_;
}

std::shared_ptr<QZGestureCodeTableViewCell> QZGestureCodeTableViewCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<QZGestureCodeTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->addSubview(cell->topLine());
    cell->addSubview(cell->bottomLine());
    cell->setLineType(0);
    return cell;
}

void QZGestureCodeTableViewCell::cellConfig(const ui::Rect& frame) {
    // The frame is used only when the row view is first made; later calls ignore it and re-add and
    // redraw the same view.
    if (!gesView_) gesView_ = makeGesView(frame);
    contentView()->addSubview(gesView_);
    gesView_->setNeedsDisplay();
}

std::shared_ptr<QZGestureCodeView> QZGestureCodeTableViewCell::makeGesView(const ui::Rect& frame) {
    return QZGestureCodeView::create(frame);
}
