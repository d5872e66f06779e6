#pragma once

// Recognizes taps: the required number of fingers lifted the required number
// of times, each within 0.35 s of the last and without moving more than 10
// points.

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

protected:
    bool isDiscrete() const override { return true; }

private:
    int tapsRequired_ = 1, touchesRequired_ = 1;
    int taps_ = 0;
    std::size_t maxTouches_ = 0;
    Point start_;
    unsigned generation_ = 0;
};

}  // namespace ui
