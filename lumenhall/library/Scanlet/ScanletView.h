#pragma once

// The camera view of the QR scan screen: the camera picture (the preview
// layer the screen inserts beneath), the scan window outlined in the middle,
// a 240-point square 80 points above the centre of the main screen, and four
// dimmed strips around it. The window is worked out when the view draws and
// told to the delegate. Main thread only.

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class ShapeLayer;
}

class ScanletViewDelegate {
public:
    virtual ~ScanletViewDelegate() = default;
    virtual void loadView(const ui::Rect& innerViewRect) = 0;
};

class ScanletView : public ui::View {
public:
    static constexpr double kWindowSide = 240;
    static constexpr double kWindowLift = 80;

    explicit ScanletView(const ui::Rect& frame = {});

    // The scan window for a screen of the given size.
    static ui::Rect windowForScreenSize(ui::Size size);

    const ui::Rect& innerViewRect() const { return innerViewRect_; }
    std::shared_ptr<ScanletViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ScanletViewDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<ui::ShapeLayer>& overlay() const { return overlay_; }
    const std::shared_ptr<ui::ShapeLayer>& layerTop() const { return layerTop_; }
    const std::shared_ptr<ui::ShapeLayer>& layerLeft() const { return layerLeft_; }
    const std::shared_ptr<ui::ShapeLayer>& layerRight() const { return layerRight_; }
    const std::shared_ptr<ui::ShapeLayer>& layerBottom() const { return layerBottom_; }

    void draw(const ui::Rect& rect) override;
    // Draws when asked to (setNeedsDisplay), so that the window and the strips exist before a picture is made.
    void layoutSubviews() override;
    // Replaces the four dimmed strips around the window.
    void addOtherLay(const ui::Rect& window);

private:
    void addOverlay();

    ui::Rect innerViewRect_;
    std::weak_ptr<ScanletViewDelegate> delegate_;
    std::shared_ptr<ui::ShapeLayer> overlay_, layerTop_, layerLeft_, layerRight_, layerBottom_;
};
