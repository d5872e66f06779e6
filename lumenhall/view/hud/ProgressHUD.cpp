/*
 * Builds a floating status box for progress or a short message. The box is a rounded dark
 * rectangle drawn in the view's middle, with an indicator chosen by mode: a pie for determinate
 * progress, the custom view, or else a spinner. It can also carry a one-line or wrapped label.
 * Updating setters hop to the main thread. show can wait a grace time, and hide respects a minimum
 * time on screen. Both end in done, which tells the delegate and may remove the view. The class
 * helpers build message boxes on the key window that first remove the busy or message boxes they
 * would cover.
 */
#include "view/hud/ProgressHUD.h"

#include <cmath>
#include <numbers>
#include <thread>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"
#include "utility/log/LogHelper.h"

namespace {

// Flexible left, right, top and bottom margins, as the platform numbers them.
constexpr unsigned kFlexibleMargins = 1u | 4u | 8u | 32u;

// Converts fractional seconds, so 2.5 becomes 2,500,000,000 nanoseconds.
std::chrono::nanoseconds seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

std::shared_ptr<ui::Window> keyWindow() { return ui::Application::shared().keyWindow(); }

// The key window's centre point (the origin when there is no key window).
ui::Point keyWindowCenter() {
    auto window = keyWindow();
    return window ? window->center() : ui::Point{};
}

// A new HUD of the size, added to the key window (when there is one) with its centre moved down by `dy`.
std::shared_ptr<ProgressHUD> hudOnKeyWindow(ui::Size size, double dy) {
    // Without a key window the HUD stays detached and is centred at (0, dy).
    auto hud = std::make_shared<ProgressHUD>(ui::Rect{{0, 0}, size});
    if (auto window = keyWindow()) window->addSubview(hud);
    auto c = keyWindowCenter();
    hud->setCenter({c.x, c.y + dy});
    return hud;
}

// A new HUD of the size in `view`, at the key window's centre point.
std::shared_ptr<ProgressHUD> hudInView(ui::Size size, const std::shared_ptr<ui::View>& view) {
    auto hud = std::make_shared<ProgressHUD>(ui::Rect{{0, 0}, size});
    if (view) view->addSubview(hud);
    hud->setCenter(keyWindowCenter());
    return hud;
}

// Shows the notice in the place of the boxes it covers (animated unless one was in sight) and
// hides it, animated and for good, after `delay` seconds.
void showSelfHiding(const std::shared_ptr<ProgressHUD>& hud, double delay) {
    // Removed on hide, so each message leaves the tree after its delay. It appears without
    // animation when it replaced a box that was in sight. The delayed closure holds the HUD,
    // keeping it alive until the hide.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(!ProgressHUD::takePlaceOfBoxes(*hud));
    dispatch::mainloop::after(seconds(delay), [hud] { hud->hide(true); });
}

}  // namespace

// ---- RoundProgressView ----------------------------------------------------------

RoundProgressView::RoundProgressView() { setFrame({0, 0, kDefaultSize, kDefaultSize}); }

void RoundProgressView::draw(const ui::Rect&) {
    auto* context = ui::currentGraphicsContext();
    if (!context) return;
    auto b = bounds();
    // Inset by 2 points, so the 2-point outline stays inside the bounds.
    ui::Rect all{2, 2, b.width() - 4, b.height() - 4};
    context->fillEllipse(all, ui::Color::white(1, 0.1));
    context->strokeRoundedRect(all, all.width() / 2, 2, ui::Color::white());
    // The sector: from the top, clockwise through the progress.
    ui::Point c{b.width() / 2, b.height() / 2};
    double radius = (b.width() - 4) / 2;
    double start = -std::numbers::pi / 2;
    // Angles start at the top (−π/2). A progress of 0.25 ends the sector at 0, the three o'clock
    // position; 1 closes the full circle.
    double end = start + progress() * 2 * std::numbers::pi;
    auto sector = ui::BezierPath::arc(c, radius, start, end, true);
    sector.lineTo(c);
    sector.close();
    context->fillPath(sector, ui::Color::white());
}

// ---- ProgressHUD ----------------------------------------------------------------

ProgressHUD::ProgressHUD(const ui::Rect& frame) : ui::View(frame) {
    // Flexible margins keep the HUD in place as its parent resizes. Alpha starts at 0, so nothing
    // shows before show.
    setAutoresizingMask(kFlexibleMargins);
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    setAlpha(0);
    label_ = std::make_shared<ui::Label>(bounds());
    detailsLabel_ = std::make_shared<ui::Label>(bounds());
}

ProgressHUD::~ProgressHUD() {
    setInvalidated(graceTimer_);
    setInvalidated(minShowTimer_);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Invalidates the timer and drops it, so a later call finds none.
void ProgressHUD::setInvalidated(std::shared_ptr<dispatch::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

std::shared_ptr<ProgressHUD> ProgressHUD::initWithView(const std::shared_ptr<ui::View>& view) {
    if (!view) {
        QZLOG("ProgressHUDViewIsNillException: The view used in the ProgressHUD initializer is nil.");
        return nullptr;
    }
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    // A HUD placed straight on a window follows the screen's rotation itself, because the window
    // does not rotate it.
    if (std::dynamic_pointer_cast<ui::Window>(view)) hud->setTransformForCurrentOrientation(false);
    std::weak_ptr<ProgressHUD> weak = hud;
    foundation::NotificationCenter::defaultCenter().addObserver(
        hud, kDeviceOrientationDidChangeNotification, [weak](const foundation::Notification&) {
            auto self = weak.lock();
            if (!self) return;
            if (dispatch::isMainThread()) {
                self->deviceOrientationDidChange();
            } else {
                dispatch::mainloop::post([weak] {
                    if (auto s = weak.lock()) s->deviceOrientationDidChange();
                });
            }
        });
    return hud;
}

// ---- thread hand-over of the updating setters

void ProgressHUD::onMain(std::function<void(ProgressHUD&)> update) {
    if (dispatch::isMainThread()) {
        update(*this);
        return;
    }
    // A weak reference lets a HUD freed before the posted update runs skip it.
    std::weak_ptr<ui::Object> weak = weak_from_this();
    dispatch::mainloop::post([weak, update = std::move(update)] {
        if (auto self = weak.lock()) update(static_cast<ProgressHUD&>(*self));
    });
}

void ProgressHUD::setMode(std::int32_t mode) {
    onMain([mode](ProgressHUD& self) {
        // The mode already set stays as it is, except the spinner of a fresh HUD.
        if (mode == self.mode_ && mode != ModeIndeterminate) return;
        self.mode_ = mode;
        self.updateIndicators();
        self.setNeedsLayout();
        self.setNeedsDisplay();
    });
}

void ProgressHUD::setLabelText(std::optional<std::string> text) {
    onMain([text = std::move(text)](ProgressHUD& self) {
        self.labelText_ = text;
        self.setNeedsLayout();
        self.setNeedsDisplay();
    });
}

void ProgressHUD::setDetailsLabelText(std::optional<std::string> text) {
    onMain([text = std::move(text)](ProgressHUD& self) {
        self.detailsLabelText_ = text;
        self.setNeedsLayout();
        self.setNeedsDisplay();
    });
}

void ProgressHUD::setProgress(float progress) {
    onMain([progress](ProgressHUD& self) {
        // The progress is kept in every mode, so switching to determinate later starts the pie
        // from the latest value.
        self.progress_ = progress;
        if (self.mode_ != ModeDeterminate) return;
        if (auto round = std::dynamic_pointer_cast<RoundProgressView>(self.indicator_)) {
            round->setProgress(progress);
            round->setNeedsDisplay();
        }
        self.setNeedsDisplay();
    });
}

void ProgressHUD::updateIndicators() {
    if (indicator_) indicator_->removeFromSuperview();
    if (mode_ == ModeDeterminate) {
        auto round = RoundProgressView::initWithDefaultSize();
        round->setProgress(progress_);
        indicator_ = round;
    } else if (mode_ == ModeCustomView) {
        // In custom-view mode with no custom view, the box shows no indicator.
        indicator_ = customView_;
    } else {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        spinner->startAnimating();
        indicator_ = spinner;
    }
    if (indicator_) addSubview(indicator_);
}

// ---- layout and drawing

void ProgressHUD::layoutSubviews() {
    ui::View::layoutSubviews();
    // The box takes the full bounds, and the indicator is centred in it, shifted by the offsets.
    const double W = bounds().width(), H = bounds().height();
    ui::Rect ind = indicator_ ? indicator_->frame() : ui::Rect{};
    const double iw = ind.width(), ih = ind.height();

    width_ = static_cast<float>(W);
    height_ = static_cast<float>(H);
    ind.origin = {std::floor((W - iw) / 2) + xOffset_, std::floor((H - ih) / 2) + yOffset_};
    if (indicator_) indicator_->setFrame(ind);

    if (!labelText_) return;

    auto measured = ui::TextMeasure::measure(*labelText_, labelFont_, 0, 1);
    const double tw = measured.width, th = measured.height;
    // Text 70 points wide or narrower draws a 145-wide box, for example 145 for text 60 wide;
    // wider text keeps the full width.
    if (tw <= 70) width_ = 145;

    // Only changes are set: a label that changes asks its parent for another layout pass.
    if (label_->font() != labelFont_) label_->setFont(labelFont_);
    label_->setAdjustsFontSizeToFitWidth(false);
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setOpaque(false);
    label_->setBackgroundColor(ui::Color::clear());
    label_->setTextColor(ui::Color::white());
    if (label_->text() != *labelText_) label_->setText(*labelText_);

    // With a label, the indicator is lifted to make room: 17-point text lifts it floor(13.5) = 13
    // points, and the label starts 10 points below it.
    ind.origin.y -= std::floor(th / 2 + 5);
    if (indicator_) indicator_->setFrame(ind);

    ui::Rect frame{xOffset_, std::floor(ind.y() + ih + 10), W, th};
    if (mode_ == ModeCustomView) {
        // In custom-view mode the label is centred vertically, for example at y = 44 for 17-point
        // text in a 105-high box.
        frame = {xOffset_, (height_ - th) / 2, W, th};
        if (std::fabs(width_ - 145) >= 1) {
            // Wider than 70 points: up to three lines over the middle of the box.
            if (label_->numberOfLines() != 0) label_->setNumberOfLines(0);
            // The three-line frame starts one line higher. The example above becomes y = 27, 51
            // high, inset 5 points on each side.
            frame = {frame.x() + 5, frame.y() - th, W - 10, 3 * th};
        }
    }
    label_->setFrame(frame);
    if (label_->superview().get() != this) addSubview(label_);
}

void ProgressHUD::fillRoundedRect(const ui::Rect& rect, ui::GraphicsContext* context) const {
    // White 0 is black, so the box is black at opacity_ with 16-point corners.
    context->fillRoundedRect(rect, 16, ui::Color::white(0, opacity_));
}

void ProgressHUD::draw(const ui::Rect&) {
    auto* context = ui::currentGraphicsContext();
    if (!context) return;
    auto b = bounds();
    // The box is width_ by height_, centred in the bounds plus the offsets, so short text gives a
    // 145-wide box inside wider bounds.
    ui::Rect box{std::round((b.width() - width_) / 2) + xOffset_, std::round((b.height() - height_) / 2) + yOffset_,
                 width_, height_};
    fillRoundedRect(box, context);
}

// ---- show and hide

void ProgressHUD::show(bool animated) {
    useAnimation_ = animated;
    // A grace time postpones showing. Each call restarts the timer, and a timer that fires shows
    // the box only while taskInProgress_ is set.
    if (graceTime_ > 0) {
        setInvalidated(graceTimer_);
        std::weak_ptr<ui::Object> weak = weak_from_this();
        graceTimer_ = dispatch::Timer::scheduled(seconds(graceTime_), false, [weak](dispatch::Timer&) {
            if (auto self = weak.lock()) static_cast<ProgressHUD&>(*self).handleGraceTimer();
        });
        return;
    }
    setNeedsDisplay();
    showUsingAnimation(useAnimation_);
}

void ProgressHUD::handleGraceTimer() {
    setInvalidated(graceTimer_);
    // Only a task that still runs is worth showing.
    if (!taskInProgress_) return;
    setNeedsDisplay();
    showUsingAnimation(useAnimation_);
}

void ProgressHUD::hide(bool animated) {
    useAnimation_ = animated;
    if (minShowTime_ > 0 && showStarted_) {
        // Hiding 0.3 seconds into a 1-second minimum waits another 0.7 seconds; a HUD never shown
        // hides at once.
        auto shown = std::chrono::duration<double>(dispatch::Clock::current().now() - *showStarted_).count();
        if (shown < minShowTime_) {
            setInvalidated(minShowTimer_);
            std::weak_ptr<ui::Object> weak = weak_from_this();
            minShowTimer_ =
                dispatch::Timer::scheduled(seconds(minShowTime_ - shown), false, [weak](dispatch::Timer&) {
                    if (auto self = weak.lock()) static_cast<ProgressHUD&>(*self).handleMinShowTimer();
                });
            return;
        }
    }
    hideUsingAnimation(useAnimation_);
}

void ProgressHUD::handleMinShowTimer() {
    setInvalidated(minShowTimer_);
    hideUsingAnimation(useAnimation_);
}

void ProgressHUD::showUsingAnimation(bool animated) {
    setAlpha(0);
    if (!animated) {
        showStarted_ = dispatch::Clock::current().now();
        setAlpha(1);
        return;
    }
    // Zoom starts 1.5 times larger on top of the rotation and shrinks back to the rotation alone.
    if (animationType_ == AnimationZoom) setTransform(rotationTransform_.concat(ui::AffineTransform::scale(1.5, 1.5)));
    // Recorded before the fade-in, so the minimum time counts from the start of showing.
    showStarted_ = dispatch::Clock::current().now();
    ui::View::animate(kAnimationSeconds, [this] {
        setAlpha(1);
        if (animationType_ == AnimationZoom) setTransform(rotationTransform_);
    });
}

void ProgressHUD::hideUsingAnimation(bool animated) {
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    // The completion holds the HUD strongly, so done still runs if the parent drops it during the
    // fade.
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    ui::View::animate(
        kAnimationSeconds,
        [this] {
            if (animationType_ == AnimationZoom)
                setTransform(rotationTransform_.concat(ui::AffineTransform::scale(0.5, 0.5)));
            // The zoom shrinks the box to half size while it fades to 0.02; done then sets alpha
            // to 0.
            setAlpha(0.02);
        },
        [self](bool) { self->animationFinished(); });
}

void ProgressHUD::animationFinished() { done(); }

void ProgressHUD::done() {
    auto keepAlive = shared_from_this();  // removal may drop the parent's reference
    isFinished_ = true;
    setAlpha(0);
    // The delegate is told before removal, while the HUD is still in its superview.
    if (auto d = delegate_.lock()) d->hudWasHidden(*this);
    if (removeFromSuperViewOnHide_) removeFromSuperview();
}

// ---- background task

void ProgressHUD::showWhileExecuting(std::function<void()> task, bool animated) {
    task_ = std::move(task);
    taskInProgress_ = true;
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    // The task runs on a detached thread, and cleanUp is posted to the main loop when it returns.
    // The HUD must already be owned by a shared_ptr, because shared_from_this is called before the
    // thread starts.
    std::thread([self, task = task_]() mutable {
        if (task) task();
        // The HUD goes back to the main thread whole, so it is never released on this one.
        dispatch::mainloop::post([self = std::move(self)] { self->cleanUp(); });
    }).detach();
    // taskInProgress_ is set before show, so a grace timer that fires while the task runs still
    // shows the box.
    show(animated);
}

void ProgressHUD::cleanUp() {
    taskInProgress_ = false;
    indicator_.reset();  // the view stays where it is
    task_ = nullptr;
    // Hides with the animation choice the last show or hide recorded.
    hide(useAnimation_);
}

// ---- orientation

void ProgressHUD::setTransformForCurrentOrientation(bool animated) {
    double degrees = 0;
    switch (ui::Screen::main().orientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: degrees = 180; break;
    case ui::InterfaceOrientation::LandscapeRight: degrees = 90; break;
    case ui::InterfaceOrientation::LandscapeLeft: degrees = -90; break;
    default: break;
    }
    // Upside-down turns 180 degrees and the landscape orientations turn ±90; the zoom animations
    // build on this transform.
    rotationTransform_ = ui::AffineTransform::rotation(degrees * std::numbers::pi / 180);
    if (animated) {
        ui::View::animate(kAnimationSeconds, [this] { setTransform(rotationTransform_); });
    } else {
        setTransform(rotationTransform_);
    }
}

void ProgressHUD::deviceOrientationDidChange() {
    auto parent = superview();
    if (!parent) return;
    // Only a HUD directly on a window rotates, and every HUD is then resized to its parent's new
    // bounds.
    if (std::dynamic_pointer_cast<ui::Window>(parent)) setTransformForCurrentOrientation(true);
    setFrame(parent->bounds());
    setNeedsDisplay();
}

// ---- class helpers

void ProgressHUD::displayHudError(const std::string& message) {
    // Screens 451 to 667 points high show it in the middle, others lower down.
    double screenHeight = ui::Screen::main().bounds().height();
    double dy = (screenHeight > 450 && screenHeight <= 667) ? 0 : 70;
    // A 260 × 50 box; the message wraps in a label inset 5 points.
    auto hud = hudOnKeyWindow({260, 50}, dy);
    auto text = std::make_shared<ui::Label>(ui::Rect{5, 5, 250, 40});
    text->setText(message);
    text->setFont(ui::Font::systemFont(14));
    text->setTextColor(ui::Color::white());
    text->setTextAlignment(ui::TextAlignment::Center);
    text->setNumberOfLines(0);
    text->setBackgroundColor(ui::Color::clear());
    hud->addSubview(text);
    // Custom-view mode marks the box as a message, so a later message may replace it.
    hud->setMode(ModeCustomView);
    showSelfHiding(hud, 2.5);
}

void ProgressHUD::displayHudError(const std::string& message, std::int32_t height) {
    // height moves the box's centre down from the window's centre by that many points.
    auto hud = hudOnKeyWindow({165, 105}, height);
    hud->setLabelText(message);
    hud->setLabelFont(ui::Font::systemFont(14));
    hud->setMode(ModeCustomView);
    showSelfHiding(hud, 2);
}

void ProgressHUD::displayHudError(const std::string& message, const std::shared_ptr<ui::View>& view) {
    // Centred at the key window's centre even though it sits in `view`, so a view not at the
    // window's origin shifts it.
    auto hud = hudInView({165, 105}, view);
    hud->setLabelText(message);
    hud->setLabelFont(ui::Font::systemFont(14));
    hud->setMode(ModeCustomView);
    showSelfHiding(hud, 1);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDText(const std::string&, bool animated) {
    auto hud = hudOnKeyWindow({80, 80}, 0);
    // The text argument is not used. Opacity 0 leaves no drawn box, only the two images, with the
    // upper one turning.
    hud->setOpacity(0);
    auto ring = std::make_shared<ui::ImageView>(hud->bounds());
    ring->setImage(ui::Image::named("yuan2"));
    hud->addSubview(ring);
    auto turning = std::make_shared<ui::ImageView>(hud->bounds());
    turning->setImage(ui::Image::named("yuan"));
    hud->addSubview(turning);
    rotate360DegreeWithImageView(turning);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDText(const std::string& text, std::int32_t height, bool animated) {
    auto hud = hudOnKeyWindow({165, 105}, height);
    hud->setLabelText(text);
    hud->setLabelFont(ui::Font::systemFont(14));
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDText(const std::string& text, bool animated,
                                                      const std::shared_ptr<ui::View>& view) {
    auto hud = hudInView({165, 105}, view);
    hud->setLabelText(text);
    hud->setLabelFont(ui::Font::systemFont(14));
    hud->show(animated);
    return hud;
}

bool ProgressHUD::hideHUDanimated(bool animated) { return hideHUDanimated(animated, keyWindow()); }

bool ProgressHUD::hideHUDanimated(bool animated, const std::shared_ptr<ui::View>& view) {
    if (!view) return false;
    bool found = false;
    // Copied because hiding without animation removes children while the loop runs. Only direct
    // children are searched, and the result says whether any HUD was found.
    auto children = view->subviews();  // hiding may remove them
    for (const auto& child : children) {
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(child);
        if (!hud) continue;
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
        found = true;
    }
    return found;
}

namespace {
// Where a box shows, in its window's coordinates: a platform overlay's box (it may cover a whole
// screen and draw its box in the middle), a HUD's frame.
ui::Rect shownBoxOf(ui::View& view) {
    if (auto* overlay = dynamic_cast<ui::ProgressOverlay*>(&view)) {
        overlay->layoutIfNeeded();
        return overlay->convertRectTo(overlay->boxFrame(), nullptr);
    }
    return view.convertRectTo(view.bounds(), nullptr);
}

// A box of either family that shows a text only (a message), or whose fade out has begun: a
// message takes its place. A busy box still at work stays, as its request does.
bool givesWayToAMessage(const ui::View& view) {
    // An alpha strictly between 0 and 1 means a fade is under way.
    if (view.alpha() > 0 && view.alpha() < 1) return true;
    if (const auto* hud = dynamic_cast<const ProgressHUD*>(&view)) return hud->mode() == ProgressHUD::ModeCustomView;
    if (const auto* overlay = dynamic_cast<const ui::ProgressOverlay*>(&view))
        return overlay->mode() == ui::ProgressOverlayMode::CustomView;
    return false;
}

// Every box (ProgressHUD or platform overlay) in the tree, the message excepted.
void collectBoxes(const std::shared_ptr<ui::View>& view, const ui::View& message,
                  std::vector<std::shared_ptr<ui::View>>& out) {
    // The search stops at a box and does not look inside it, and the new message itself is
    // skipped.
    if (view.get() == &message) return;
    if (std::dynamic_pointer_cast<ProgressHUD>(view) || std::dynamic_pointer_cast<ui::ProgressOverlay>(view)) {
        out.push_back(view);
        return;
    }
    for (const auto& child : view->subviews()) collectBoxes(child, message, out);
}
}  // namespace

bool ProgressHUD::takePlaceOfBoxes(ui::View& message) {
    // Starts from the root of the message's tree, so boxes anywhere in the same window are
    // compared.
    std::shared_ptr<ui::View> top = message.superview();
    if (!top) return false;
    while (auto up = top->superview()) top = up;
    std::vector<std::shared_ptr<ui::View>> boxes;
    collectBoxes(top, message, boxes);
    const ui::Rect place = shownBoxOf(message);
    bool inSight = false;
    for (const auto& view : boxes) {
        // A box is replaced only when it shows a message or is fading, and its shown rectangle
        // overlaps the message's. A busy spinner elsewhere is left alone.
        if (!givesWayToAMessage(*view) || !shownBoxOf(*view).intersects(place)) continue;
        inSight = inSight || view->isVisibleInHierarchy();
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(view)) {
            // No timer may bring it back or hold it up.
            setInvalidated(hud->graceTimer_);
            setInvalidated(hud->minShowTimer_);
            hud->setRemoveFromSuperViewOnHide(true);
            // Hidden at once and removed, so the new message does not stack on top of it.
            hud->hideUsingAnimation(false);
        } else if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(view)) {
            overlay->setRemoveFromSuperViewOnHide(true);
            overlay->hide(false);
        }
    }
    // True when any replaced box was visible, and the caller then shows the message without fading
    // it in.
    return inSight;
}

void ProgressHUD::bringHUDToFrontForView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    // Runs synchronously on the main loop. The last HUD in subview order, the one drawn on top, is
    // raised.
    dispatch::mainloop::sync([view] {
        const auto& children = view->subviews();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) {
                view->bringSubviewToFront(hud);
                return;
            }
        }
    });
}

std::shared_ptr<ui::ImageView> ProgressHUD::rotate360DegreeWithImageView(const std::shared_ptr<ui::ImageView>& imageView) {
    if (!imageView) return imageView;
    auto animation = ui::Animation::withKeyPath("transform");
    animation->fromValue = ui::AffineTransform::identity();
    animation->toValue = ui::AffineTransform::rotation(std::numbers::pi / 2);
    animation->duration = 0.25;
    animation->cumulative = true;
    // Each 0.25-second step turns a quarter turn and builds on the last, so 1000 repeats give 250
    // full turns over 250 seconds.
    animation->repeatCount = 1000;

    // The image redrawn 1 point inside the view's frame.
    auto size = imageView->frame().size;
    auto image = imageView->image();
    // The image is redrawn at scale 1 into the view's size, with a 1-point margin on each side.
    imageView->setImage(ui::drawImage(size, 1, [&](ui::GraphicsContext& context) {
        if (image) context.drawImage(*image, {1, 1, size.width - 2, size.height - 2});
    }));
    imageView->layer()->addAnimation(animation, "");
    return imageView;
}
