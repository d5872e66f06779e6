#pragma once

// The white strip of the server information page: a label inside a white
// background view. The background view takes the info view's own frame
// rectangle, origin included, in the info view's coordinates; the label sits
// in it with a 10-point margin on each side. Main thread only.

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Label;
}

class QZServerInfoView : public ui::View {
public:
    explicit QZServerInfoView(const ui::Rect& frame = {});

    std::shared_ptr<ui::Label> labelServerInfo();
    std::shared_ptr<ui::View> viewBackground();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> labelServerInfo_;
    std::shared_ptr<ui::View> viewBackground_;
};
