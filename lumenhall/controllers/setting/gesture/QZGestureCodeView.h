#pragma once

// A settings row view: a label on the left and a switch on the right, on
// white. The screen that uses it sets the text, the font and the switch's
// target. Also QZGestureCodeTableViewCell, the cell that hosts one.

#include <memory>

#include "platform/ui/View.h"
#include "view/QZSmallViews.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

class QZGestureCodeView : public ui::View {
public:
    // A new row view laid out inside `frame` (the constraints need the view shared).
    static std::shared_ptr<QZGestureCodeView> create(const ui::Rect& frame = {});
    using ui::View::View;

    std::shared_ptr<ui::Label> labelGes();
    std::shared_ptr<ui::Switch> switchBtn();

private:
    void commonInit();

    std::shared_ptr<ui::Label> labelGes_;
    std::shared_ptr<ui::Switch> switchBtn_;
};

class QZGestureCodeTableViewCell : public QZDividedLineTableViewCell {
public:
    static std::shared_ptr<QZGestureCodeTableViewCell> create(std::string reuseIdentifier = {});
    using QZDividedLineTableViewCell::QZDividedLineTableViewCell;

    std::shared_ptr<QZGestureCodeView> gesView() const { return gesView_; }
    // Makes the row view with `frame` the first time; adds it to the content view and redraws it.
    void cellConfig(const ui::Rect& frame);

private:
    std::shared_ptr<QZGestureCodeView> gesView_;
};
