#pragma once

// The alternative screen set's gesture pattern view: the landed pattern view
// (capture, setting, checking, wrong count, reset) with its parts placed by
// frames on every layout pass from the view's height H and width W:
// s = 0.07 H - 14 for the top row, the dot square of side W from
// A = 0.41 H - 60 with the nine 60-point dots centred on its quarter lines,
// the preview (r = 0.12 H, fed but kept off screen) and the buttons under
// the square. Its buttons act on touch down, the Touch ID panel shows the
// "fingerprint" image, a Touch ID success counts as a right drawing, and the
// fifth wrong drawing ends the session without an alert (the unlock tip for
// the login screen, "notigicationPushToLogin", the alternative unlock window
// taken away when key). QZGUCircleVeyView and QZGUResultVeyView are the
// landed dot and preview. Main thread only.

#include <memory>

#include "controllers/setting/gesture/QZGUCircleView.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "controllers/setting/gesture/QZGUResultView.h"

using QZGUCircleVeyView = QZGUCircleView;
using QZGUResultVeyView = QZGUResultView;

class QZGULoginGestureCodeVeyView : public QZGULoginGestureCodeView {
public:
    static constexpr double kDotSide = 60;

    static std::shared_ptr<QZGULoginGestureCodeVeyView> create(const ui::Rect& frame = {});
    using QZGULoginGestureCodeView::QZGULoginGestureCodeView;

    // The top-row side s, the top of the dot square A and the preview's side r for a view height.
    static double topRowSide(double height);
    static double squareTop(double height);
    static double previewSide(double height);
    // The dot square in the view, as the last layout pass placed it.
    const ui::Rect& viewGestureAreaFrame() const { return viewGestureAreaFrame_; }

    void layoutSubviews() override;

protected:
    void qz_addConstraints() override {}  // frames on every layout pass instead
    ui::ControlEvents buttonEvent() const override { return ui::ControlEventTouchDown; }
    std::string fingerImageName() const override { return "fingerprint"; }
    std::string loginByPasswordTitle() const override;
    std::function<void()> touchIDSuccessAction() override;
    std::function<void()> touchIDFallbackAction() override;
    void lockOut() override;

private:
    ui::Rect viewGestureAreaFrame_;
};
