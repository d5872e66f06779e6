#pragma once
// A view that draws a translucent card, rounded at the bottom, behind its content.

#include <memory>

#include "platform/ui/View.h"

class QZRYNBaseView : public ui::View {
public:
    explicit QZRYNBaseView(const ui::Rect& frame = {});

    const std::shared_ptr<ui::View>& backgroudView() const { return backgroudView_; }

    void createTheInterfaceOfBaseViewWithFrame(const ui::Rect& frame);
    void layoutSubviews() override;
    void updateBackground();

private:
    std::shared_ptr<ui::View> backgroudView_;
};
