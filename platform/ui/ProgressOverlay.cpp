/*
 * Builds a progress box that floats over other content. The constructor creates two centred white
 * labels and an indicator chosen by the mode. layoutSubviews measures the indicator and both
 * texts, stacks them inside a box centred in the bounds, and draw fills that box with a rounded
 * rectangle whose alpha is opacity_. show and hide fade the whole view's alpha. Each show bumps
 * generation_, so a delayed or animated hide scheduled before it finds another generation and does
 * nothing.
 */
#include "platform/ui/ProgressOverlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextMeasure.h"

namespace ui {

// Starts at alpha 0, so nothing shows until show is called; the labels take their fonts from the
// field initialisers, which run before this body.
ProgressOverlay::ProgressOverlay(const Rect& frame) : View(frame) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setAlpha(0);
    label_ = std::make_shared<Label>();
    label_->setTextAlignment(TextAlignment::Center);
    label_->setTextColor(Color::white());
    label_->setFont(labelFont_);
    detailsLabel_ = std::make_shared<Label>();
    detailsLabel_->setTextAlignment(TextAlignment::Center);
    detailsLabel_->setTextColor(Color::white());
    detailsLabel_->setFont(detailsFont_);
    // Zero lines lets the details text wrap over as many lines as it needs; layoutSubviews
    // measures it with the same rule.
    detailsLabel_->setNumberOfLines(0);
    addSubview(label_);
    addSubview(detailsLabel_);
    // Creates the indicator for the default mode, so a spinner exists before any setMode call.
    updateIndicator();
}

ProgressOverlay::~ProgressOverlay() = default;

void ProgressOverlay::setMode(ProgressOverlayMode mode) {
    mode_ = mode;
    updateIndicator();
}

void ProgressOverlay::setCustomView(std::shared_ptr<View> view) {
    customView_ = std::move(view);
    // In other modes the view is only stored; it appears once setMode switches to CustomView.
    if (mode_ == ProgressOverlayMode::CustomView) updateIndicator();
}

void ProgressOverlay::setLabelText(std::string text) {
    labelText_ = std::move(text);
    label_->setText(labelText_);
    setNeedsLayout();
}

void ProgressOverlay::setLabelFont(Font f) {
    labelFont_ = std::move(f);
    label_->setFont(labelFont_);
    setNeedsLayout();
}

void ProgressOverlay::setDetailsLabelText(std::string text) {
    detailsText_ = std::move(text);
    detailsLabel_->setText(detailsText_);
    setNeedsLayout();
}

void ProgressOverlay::setDetailsLabelFont(Font f) {
    detailsFont_ = std::move(f);
    detailsLabel_->setFont(detailsFont_);
    setNeedsLayout();
}

void ProgressOverlay::setOpacity(double o) {
    opacity_ = o;
    setNeedsDisplay();
}

void ProgressOverlay::setProgress(float p) {
    // Clamped, so 1.5 becomes 1 and -0.2 becomes 0 before it reaches the bar.
    progress_ = std::clamp(p, 0.0f, 1.0f);
    // Only a ProgressView indicator takes the value; in other modes the cast yields null and the
    // value waits in progress_ for the next Determinate indicator.
    if (auto bar = std::dynamic_pointer_cast<ProgressView>(indicator_)) bar->setProgress(progress_);
    setNeedsDisplay();
}

void ProgressOverlay::updateIndicator() {
    // The old indicator leaves the view tree first, so switching modes never leaves two
    // indicators; a custom view is removed too and re-added below if it is still the chosen one.
    if (indicator_) indicator_->removeFromSuperview();
    indicator_.reset();
    switch (mode_) {
    case ProgressOverlayMode::Indeterminate: {
        auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
        spinner->startAnimating();
        indicator_ = spinner;
        break;
    }
    case ProgressOverlayMode::Determinate: {
        auto bar = std::make_shared<ProgressView>();
        // This 37 by 37 frame is what layoutSubviews reads as the indicator size.
        bar->setFrame({0, 0, 37, 37});
        bar->setProgress(progress_);
        indicator_ = bar;
        break;
    }
    // indicator_ becomes null when no custom view is set, which leaves a text-only box.
    case ProgressOverlayMode::CustomView: indicator_ = customView_; break;
    }
    if (indicator_) addSubview(indicator_);
    setNeedsLayout();
}

void ProgressOverlay::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // Text may use the bounds less the padding on each side: a 320-wide overlay gives 312, and the
    // width never drops below 0.
    const double maxWidth = std::max(0.0, b.width() - 2 * kPadding);

    Size ind = indicator_ ? indicator_->frame().size : Size{};
    // The title is measured as one line with no width limit and then cut to maxWidth; the details
    // wrap within maxWidth.
    Size title = labelText_.empty() ? Size{} : TextMeasure::measure(labelText_, labelFont_, 0, 1);
    title.width = std::min(title.width, maxWidth);
    Size details = detailsText_.empty() ? Size{} : TextMeasure::measure(detailsText_, detailsFont_, maxWidth, 0);

    double contentWidth = std::max({ind.width, title.width, details.width});
    double contentHeight = ind.height;
    // Padding goes only between parts that are present: a 37-high indicator plus a 20-high title
    // gives 37 + 4 + 20 = 61, while a title alone gives 20.
    for (double h : {title.height, details.height})
        if (h > 0) contentHeight += (contentHeight > 0 ? kPadding : 0) + h;

    Size boxSize{contentWidth + 2 * kMargin, contentHeight + 2 * kMargin};
    // The box adds kMargin on every side and is centred, rounded to whole points: content of 100
    // by 61 in a 320 by 480 overlay gives a 140 by 101 box at (90, 190).
    box_ = {std::round((b.width() - boxSize.width) / 2), std::round((b.height() - boxSize.height) / 2), boxSize.width,
            boxSize.height};

    double y = box_.y() + kMargin;
    if (indicator_) {
        indicator_->setFrame({std::round(b.width() / 2 - ind.width / 2), y, ind.width, ind.height});
        y += ind.height + kPadding;
    }
    // An empty label is hidden but still gets a zero-height frame at the current y, so the details
    // move up to where the title would have been.
    label_->setHidden(labelText_.empty());
    label_->setFrame({std::round(b.width() / 2 - title.width / 2), y, title.width, title.height});
    if (title.height > 0) y += title.height + kPadding;
    detailsLabel_->setHidden(detailsText_.empty());
    detailsLabel_->setFrame({std::round(b.width() / 2 - details.width / 2), y, details.width, details.height});
}

void ProgressOverlay::draw(const Rect&) {
    // Only the box is filled, in black (white level 0) at the opacity_ alpha; the rest of the
    // overlay stays clear.
    if (auto* context = currentGraphicsContext()) context->fillRoundedRect(box_, 10, Color::white(0, opacity_));
}

void ProgressOverlay::show(bool animated) {
    // A new generation makes any pending delayed or animated hide from before this call return
    // without hiding.
    ++generation_;
    finished_ = false;
    setNeedsDisplay();
    setNeedsLayout();
    if (animated) {
        setAlpha(0);
        // Alpha is reset to 0 first, so the fade always starts from transparent, even when a hide
        // was half done.
        View::animate(kAnimationSeconds, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressOverlay::hide(bool animated) {
    if (!animated) {
        finishHide();
        return;
    }
    // The completion holds a strong pointer, so the overlay lives until the fade ends even if its
    // owner drops it.
    auto self = std::static_pointer_cast<ProgressOverlay>(shared_from_this());
    unsigned generation = generation_;
    // The fade ends at 0.02 and finishHide then sets 0; the completion runs finishHide only when
    // no show came in between.
    View::animate(kAnimationSeconds, [this] { setAlpha(0.02); }, [self, generation](bool) {
        if (generation == self->generation_) self->finishHide();
    });
}

void ProgressOverlay::hide(bool animated, double delay) {
    auto self = std::static_pointer_cast<ProgressOverlay>(shared_from_this());
    unsigned generation = generation_;
    // Seconds become nanoseconds for the run loop: 1.5 becomes 1 500 000 000 ns.
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(delay));
    dispatch::mainloop::after(wait, [self, animated, generation] {
        // The generation is checked twice: here for a show during the wait, and again in hide's
        // completion for a show during the fade.
        if (generation == self->generation_) self->hide(animated);
    });
}

void ProgressOverlay::finishHide() {
    // Keeps the overlay alive while removeFromSuperview may drop the parent's last reference to
    // it.
    auto keepAlive = shared_from_this();
    setAlpha(0);
    finished_ = true;
    if (removeOnHide_) removeFromSuperview();
}

void ProgressOverlay::describe(std::vector<std::string>& out) const {
    View::describe(out);
    // Only non-empty texts are listed, quoted, after the base view's entries.
    if (!labelText_.empty()) out.push_back("label=" + quoteForDump(labelText_));
    if (!detailsText_.empty()) out.push_back("details=" + quoteForDump(detailsText_));
}

}  // namespace ui
