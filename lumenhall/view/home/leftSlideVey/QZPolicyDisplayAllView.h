#pragma once

// One restriction of the alternative side panel's policy section: its
// title, the count of applications it applies to, and a button that opens
// the icon panel of those applications under the row (0.4 s, pushing the
// rest of the panel down) and closes it again. A new row is closed. Main
// thread only.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
class Label;
class LayoutConstraint;
}  // namespace ui

class QZBezierPathView;

class QZPolicyDisplayAllView : public ui::View {
public:
    static std::shared_ptr<QZPolicyDisplayAllView> initWithFrame(const ui::Rect& frame);
    explicit QZPolicyDisplayAllView(const ui::Rect& frame = {});

    const std::shared_ptr<QZBezierPathView>& backView() const { return backView_; }
    // Set the icon panel's identifiers before this: styles, adds and lays out the parts, then data.
    void commonInit();
    void titleText(const std::string& title);
    void detailText(const std::string& detail);
    void lineHidden(bool hidden);
    // Builds the panel's icons and closes it.
    void data();
    // The button's action: opens or closes the icon panel.
    void handleOpenAction(ui::Control& sender);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<ui::Button>& openButton() const { return openButton_; }
    const std::shared_ptr<ui::View>& lineView() const { return lineView_; }

private:
    void setPanelHeight(double height);

    std::shared_ptr<ui::Label> titleLabel_, detailLabel_;
    std::shared_ptr<ui::Button> openButton_;
    std::shared_ptr<QZBezierPathView> backView_;
    std::shared_ptr<ui::View> lineView_;
};
