#pragma once

// QZInfoView: an information row: a title on the left, a detail text on the
// right, an optional arrow, a separator line along the bottom and an optional
// tap target. Make it with initWithFrame (the constructor), call viewSetUp
// once, then the setters. The tap button is hidden until a target is added;
// it then covers the row less 5 points on each side, unless the caller lays it
// out anew (currentButton). With copying on, a long press on the detail offers
// the Copy menu item. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QZInfoView : public ui::View {
public:
    explicit QZInfoView(const ui::Rect& frame = {});

    // Adds the five subviews and lays them out.
    void viewSetUp();
    void textLabelText(const std::string& text);
    void detailLabelText(const std::string& text);
    std::string detailLableText() const;
    void detailLabelColor(const ui::Color& color);
    void arrowHidden(bool hidden);
    void bottomLineHidden(bool hidden);
    // Shows the tap button and sends its touch up inside to the action.
    void handleAddTarget(const std::shared_ptr<const void>& owner, ui::Control::Action action);
    template <class T>
    void handleAddTarget(const std::shared_ptr<T>& target, void (T::*action)(ui::Control&)) {
        std::weak_ptr<T> weak = target;
        handleAddTarget(std::static_pointer_cast<const void>(target), [weak, action](ui::Control& sender) {
            if (auto t = weak.lock()) ((*t).*action)(sender);
        });
    }
    const std::shared_ptr<ui::Button>& currentButton() const { return button_; }
    // Long-press copying of the detail text.
    void copyEnable(bool enable);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrow_; }
    const std::shared_ptr<ui::View>& lineView() const { return line_; }

private:
    std::shared_ptr<ui::Label> titleLabel_, detailLabel_;
    std::shared_ptr<ui::ImageView> arrow_;
    std::shared_ptr<ui::View> line_;
    std::shared_ptr<ui::Button> button_;
};
