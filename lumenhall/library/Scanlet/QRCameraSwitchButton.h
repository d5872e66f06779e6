#pragma once

// A self-drawn camera-switch button: a camera body with its lens and
// viewfinder between two arrows, in the fill and edge colours of its state
// (the highlighted pair while a finger is down). Main thread only.

#include <optional>

#include "platform/ui/Button.h"

class QRCameraSwitchButton : public ui::Button {
public:
    explicit QRCameraSwitchButton(const ui::Rect& frame = {});

    ui::Color edgeColor, fillColor, edgeHighlightedColor, fillHighlightedColor;

    void draw(const ui::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
};
