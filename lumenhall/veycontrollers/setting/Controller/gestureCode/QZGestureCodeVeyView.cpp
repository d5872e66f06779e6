/*
 * Gives the alternative switch row a view whose label and switch are placed by frames inside draw,
 * plus the cell that hosts it. placeControls is empty, so nothing is placed until draw runs.
 * layoutSubviews runs the base layout, then calls displayIfNeeded so that any pending draw happens
 * at once.
 */
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

std::shared_ptr<QZGestureCodeVeyView> QZGestureCodeVeyView::create(const ui::Rect& frame) {
    return make<QZGestureCodeVeyView>(frame);
}

void QZGestureCodeVeyView::layoutSubviews() {
    QZGestureCodeView::layoutSubviews();
    displayIfNeeded();
}

void QZGestureCodeVeyView::draw(const ui::Rect&) {
    const auto size = frame().size;
    // For a 44-point row: y = 6.6 and height = 37.4; at a width of 375 the switch lands at x 320,
    // 40 wide, and the label at x 15, 190 wide.
    const double y = size.height * 0.15;
    const double height = size.height * 0.85;
    auto label = labelGes();
    auto lockSwitch = switchBtn();
    label->setFrame({15, y, 190, height});
    lockSwitch->setFrame({size.width - 55, y, 40, height});
    // Input on the switch is turned on again at every draw.
    lockSwitch->setUserInteractionEnabled(true);
    // Each control is added only when this view is not already its parent, so repeated draws do
    // not add it twice.
    if (label->superview().get() != this) addSubview(label);
    if (lockSwitch->superview().get() != this) addSubview(lockSwitch);
}

std::shared_ptr<QZGestureCodeVeyTableViewCell> QZGestureCodeVeyTableViewCell::create(std::string reuseIdentifier) {
    return std::make_shared<QZGestureCodeVeyTableViewCell>(ui::TableViewCellStyle::Default, std::move(reuseIdentifier));
}

std::shared_ptr<QZGestureCodeView> QZGestureCodeVeyTableViewCell::makeGesView(const ui::Rect& frame) {
    // The cell's row view is always this alternative view.
    return QZGestureCodeVeyView::create(frame);
}
