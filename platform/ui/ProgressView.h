#pragma once

// A progress bar from 0 to 1 (2 points high). Drawn as the track (its track
// tint, when set) with the filled part from the left in the progress tint,
// else the tint colour.

#include <optional>

#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

    ProgressViewStyle style() const { return style_; }
    float progress() const { return progress_; }
    // Clamped to 0...1.
    void setProgress(float p, bool animated = false);
    std::optional<Color> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> c) { progressTint_ = c; }
    std::optional<Color> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<Color> c) { trackTint_ = c; }

    Size intrinsicContentSize() const override { return {-1, 2}; }
    void draw(const Rect& rect) override;
    void describe(std::vector<std::string>& out) const override;

private:
    ProgressViewStyle style_;
    float progress_ = 0;
    std::optional<Color> progressTint_, trackTint_;
};

}  // namespace ui
