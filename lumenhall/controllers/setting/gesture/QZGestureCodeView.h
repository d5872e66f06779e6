#pragma once

// A settings row view: a label on the left and a switch on the right, on
// white. The screen that uses it sets the text, the font and the switch's
// target. Also QZGestureCodeTableViewCell, the cell that hosts one. A variant
// places the two by frames instead (placeControls) and makes its own row view
// in its cell (makeGesView).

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

protected:
    // A new row view of type V on white, its controls placed by placeControls.
    template <class V>
    static std::shared_ptr<V> make(const ui::Rect& frame) {
        auto view = std::make_shared<V>(frame);
        view->setBackgroundColor(ui::Color::white());
        static_cast<QZGestureCodeView&>(*view).placeControls();
        return view;
    }
    // Adds the label and the switch and pins them to the row's edges and middle.
    virtual void placeControls();

private:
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

protected:
    virtual std::shared_ptr<QZGestureCodeView> makeGesView(const ui::Rect& frame);

private:
    std::shared_ptr<QZGestureCodeView> gesView_;
};
