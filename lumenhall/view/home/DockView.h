#pragma once

// The springboard's dock background: a light blur with its vibrancy inside,
// both filling the dock.

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class VisualEffectView;
}

class DockView : public ui::View {
public:
    explicit DockView(const ui::Rect& frame = {});

    const std::shared_ptr<ui::VisualEffectView>& effectView() const { return effectView_; }
    const std::shared_ptr<ui::VisualEffectView>& effectViewA() const { return effectViewA_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::VisualEffectView> effectView_, effectViewA_;
};
