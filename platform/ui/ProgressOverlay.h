#pragma once

// ui::ProgressOverlay: the platform's progress overlay. A dark rounded box,
// centred in the overlay, holding a busy spinner (or a round progress, or a
// custom view), a title line and a detail text below it. It fades in and out
// over kAnimationSeconds on the run-loop clock; a hide may be delayed, and an
// overlay marked for it leaves its parent once hidden. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace ui {

class Label;

enum class ProgressOverlayMode {
    Indeterminate,  // the busy spinner (default)
    Determinate,    // a round progress
    CustomView,     // customView; none: text only
};

class ProgressOverlay : public View {
public:
    static constexpr double kAnimationSeconds = 0.3;
    // Space between the box's edge and its content, and between the parts.
    static constexpr double kMargin = 20;
    static constexpr double kPadding = 4;

    // Transparent until shown (alpha 0).
    explicit ProgressOverlay(const Rect& frame = {});
    ~ProgressOverlay() override;

    ProgressOverlayMode mode() const { return mode_; }
    void setMode(ProgressOverlayMode mode);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string text);
    const Font& labelFont() const { return labelFont_; }
    void setLabelFont(Font f);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string text);
    const Font& detailsLabelFont() const { return detailsFont_; }
    void setDetailsLabelFont(Font f);
    // Alpha of the black box (default 0.8).
    double opacity() const { return opacity_; }
    void setOpacity(double o);
    // 0 to 1, shown in the determinate mode.
    float progress() const { return progress_; }
    void setProgress(float p);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }

    // The indicator (nullptr in the custom-view mode without a view), title and detail labels.
    const std::shared_ptr<View>& indicator() const { return indicator_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
    // The box as laid out, in the overlay's coordinates.
    Rect boxFrame() const { return box_; }
    // True once a hide has finished (false again after the next show).
    bool isFinished() const { return finished_; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds on the run-loop clock.
    void hide(bool animated, double delay);

    void layoutSubviews() override;
    void draw(const Rect& rect) override;
    void describe(std::vector<std::string>& out) const override;

private:
    void updateIndicator();
    void finishHide();

    ProgressOverlayMode mode_ = ProgressOverlayMode::Indeterminate;
    std::shared_ptr<View> customView_, indicator_;
    std::shared_ptr<Label> label_, detailsLabel_;
    std::string labelText_, detailsText_;
    Font labelFont_ = Font::boldSystemFont(16);
    Font detailsFont_ = Font::boldSystemFont(12);
    double opacity_ = 0.8;
    float progress_ = 0;
    bool removeOnHide_ = false;
    bool finished_ = false;
    unsigned generation_ = 0;  // a show cancels the end of an earlier hide
    Rect box_;
};

}  // namespace ui
