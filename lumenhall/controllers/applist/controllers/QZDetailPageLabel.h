#pragma once

// The plain label of the detail pages laid out by frames: left-aligned text
// in the system font of `size` and `color`, on a clear background. Main
// thread only.

#include <memory>
#include <string>

#include "platform/ui/Label.h"

namespace qzdetailpage {

inline std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double size, const ui::Color& color) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    l->setTextAlignment(ui::TextAlignment::Left);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

}  // namespace qzdetailpage
