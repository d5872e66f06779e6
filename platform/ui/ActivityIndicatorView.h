#pragma once

// A spinner: animating or not; hidden while stopped when hidesWhenStopped.

#include <optional>

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    // The accessibility label while it spins, as the system's own spinner has it.
    static constexpr const char* kAnimatingLabel = "In progress";

    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

    ActivityIndicatorViewStyle style() const { return style_; }
    void setStyle(ActivityIndicatorViewStyle s);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> c) { color_ = c; }

    Size intrinsicContentSize() const override;
    void describe(std::vector<std::string>& out) const override;

private:
    ActivityIndicatorViewStyle style_;
    bool animating_ = false, hidesWhenStopped_ = true;
    std::optional<Color> color_;
};

}  // namespace ui
