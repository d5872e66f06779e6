#pragma once

// One dot of the gesture pattern: a ring that shows a filled centre once the
// dot has joined the drawing. The pattern view gives it its frame and its tag
// (0 to 8). Main thread only.

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace qzgesture {
// The pattern colour, shared by the dots, the lines and the preview.
inline ui::Color patternColor() { return ui::Color::rgb(78, 161, 255); }
}  // namespace qzgesture

class QZGUCircleView : public ui::View {
public:
    explicit QZGUCircleView(const ui::Rect& frame = {});

    bool isSelected() const { return isSelected_; }
    // Stores the flag and asks for a redraw.
    void setIsSelected(bool selected);

    // The ring (radius w / 2 - 1, line width 2) and, when selected, the centre disc (radius w / 4).
    void draw(const ui::Rect& rect) override;
    void describe(std::vector<std::string>& out) const override;

private:
    bool isSelected_ = false;
};
