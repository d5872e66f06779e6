#pragma once

// The code boxes of the alternative screens. The typing, the cleaning of the
// text and the block are those of QZVerifyCodeView; what differs is the row:
// square boxes of (W - 50) / 6 points, W the view's width when the row is
// built, whatever their number (so six fill the width with gaps of 10), the
// row centred in the view, a label in each box and a cursor bar 2 points
// wide per box, a shape layer blinking under "kOpacityAnimation". A count
// below 1 builds nothing.
//
// Create it with a frame, set maxLenghth, keyBoardType and the colours, then
// call pj_verCodeViewWithMaxLenght() once. Main thread only.

#include <memory>
#include <vector>

#include "view/logIn/forgetPasswordView/getVerifySmgCodeView/QZVerifyCodeView.h"

namespace ui {
class ShapeLayer;
}

class QZVerifyCodeVeyView : public QZVerifyCodeView {
public:
    explicit QZVerifyCodeVeyView(const ui::Rect& frame = {});

    // Any count; below 1 nothing is built.
    void setMaxLenghth(long n) override { maxLenghth_ = n; }

    // Builds the container, the hidden input and the boxes; box 0 is current.
    // A second call rebuilds the row from empty arrays.
    void pj_verCodeViewWithMaxLenght();
    // Box state: idle (border viewColor, cursor hidden and still) or current
    // (border viewColorHL, cursor shown and blinking).
    void changeViewLayerIndex(long index, bool pointHidden);
    void changeViewLayerIndex(long index, bool hightLight, bool pointHidden) override;

    // The side of a box, fixed when the row is built.
    double boxSize() const { return boxSize_; }
    std::vector<std::shared_ptr<ui::ShapeLayer>>& pointlineArr() { return cursors_; }

    void layoutSubviews() override;

private:
    double boxSize_ = 0;
    std::vector<std::shared_ptr<ui::ShapeLayer>> cursors_;
};
