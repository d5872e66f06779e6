#pragma once

// The switch row of the alternative settings screens: the landed row view
// with its label and switch placed by frames on every draw (label 15 points
// in, 190 wide; switch 55 points from the right, 40 wide, though a switch keeps its own size; both from 15 % of
// the height down), and QZGestureCodeVeyTableViewCell, a plain cell without
// divider lines that hosts one. Main thread only.

#include <memory>
#include <string>

#include "controllers/setting/gesture/QZGestureCodeView.h"

class QZGestureCodeVeyView : public QZGestureCodeView {
public:
    static std::shared_ptr<QZGestureCodeVeyView> create(const ui::Rect& frame = {});
    using QZGestureCodeView::QZGestureCodeView;

    // Draws (places the label and the switch) whenever a redraw is pending.
    void layoutSubviews() override;
    void draw(const ui::Rect& rect) override;

protected:
    // Nothing is placed before the first draw.
    void placeControls() override {}
};

class QZGestureCodeVeyTableViewCell : public QZGestureCodeTableViewCell {
public:
    // A plain cell; the row view comes with the first cellConfig.
    static std::shared_ptr<QZGestureCodeVeyTableViewCell> create(std::string reuseIdentifier = {});
    using QZGestureCodeTableViewCell::QZGestureCodeTableViewCell;

protected:
    std::shared_ptr<QZGestureCodeView> makeGesView(const ui::Rect& frame) override;
};
