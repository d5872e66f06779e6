#pragma once

// The application's HUD: a dark rounded box over the interface with a
// spinner, a round progress indicator or a custom view, and a line of text.
// Shows and hides with a fade or a zoom; an optional grace time delays a show
// (for a background task that may end quickly) and a minimum show time keeps
// a shown HUD up for at least that long. Both timers are main run-loop timers,
// so they follow dispatch::Clock.
//
// The class helpers make the notices of the application in one line: the
// self-hiding error notices (displayHudError) and the busy boxes that stay
// until hideHUDanimated. They look only at ProgressHUDs: the overlays of the
// platform (see ProgressOverlay+QZ.h) are neither found nor hidden here.
// One message shows in one place: a notice takes the place of the messages it
// would cover, of either family (takePlaceOfBoxes).
//
// Main thread only, except setMode, setLabelText, setDetailsLabelText and
// setProgress, which hand their update to the main thread when called elsewhere.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

namespace dispatch {
class Timer;
}
namespace ui {
class GraphicsContext;
class ImageView;
class Label;
}  // namespace ui

class ProgressHUD;

class ProgressHUDDelegate {
public:
    virtual ~ProgressHUDDelegate() = default;
    // The HUD has finished hiding.
    virtual void hudWasHidden(ProgressHUD& hud) = 0;
};

// The round indicator of the progress mode: a faint disc with a white ring and
// a white sector from the top, clockwise through the progress.
class RoundProgressView : public ui::ProgressView {
public:
    static constexpr double kDefaultSize = 37;

    // A view of the default size, 37 by 37 points.
    RoundProgressView();
    static std::shared_ptr<RoundProgressView> initWithDefaultSize() { return std::make_shared<RoundProgressView>(); }

    void draw(const ui::Rect& rect) override;
};

class ProgressHUD : public ui::View {
public:
    // Values of `mode`.
    static constexpr std::int32_t ModeIndeterminate = 0;  // large white spinner
    static constexpr std::int32_t ModeDeterminate = 1;    // RoundProgressView
    static constexpr std::int32_t ModeCustomView = 2;     // customView (none: no indicator)
    // Values of `animationType`.
    static constexpr std::int32_t AnimationFade = 0;
    static constexpr std::int32_t AnimationZoom = 1;

    static constexpr double kAnimationSeconds = 0.3;
    // Posted by the device when it turns; HUDs made with initWithView follow it.
    static constexpr const char* kDeviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

    // Transparent (alpha 0), keeping its distance to the four edges of its parent.
    explicit ProgressHUD(const ui::Rect& frame = {});
    ~ProgressHUD() override;

    // A HUD over the whole view (its bounds), turned with the interface when
    // the view is a window, following device-orientation changes. A missing
    // view is the caller's error: nullptr, logged as the exception
    // "ProgressHUDViewIsNillException" ("The view used in the ProgressHUD
    // initializer is nil."). Not added to the view.
    static std::shared_ptr<ProgressHUD> initWithView(const std::shared_ptr<ui::View>& view);
    static std::shared_ptr<ProgressHUD> initWithWindow(const std::shared_ptr<ui::View>& window) {
        return initWithView(window);
    }

    // ---- class helpers (main thread; the key window is the application's).
    // The self-hiding notice: 260 x 50 on the key window, centred on screens
    // 451 to 667 points high and 70 points lower on others; the message in a
    // 250 x 40 label; hides after 2.5 s and leaves the window.
    static void displayHudError(const std::string& message);
    // 165 x 105, centre moved down by `height`; the message as labelText; hides after 2 s.
    static void displayHudError(const std::string& message, std::int32_t height);
    // 165 x 105 in `view` at the key window's centre point; hides after 1 s.
    static void displayHudError(const std::string& message, const std::shared_ptr<ui::View>& view);
    // The busy box: 80 x 80 at the key window's centre, no box, the turning
    // "yuan" image above "yuan2"; the text is not shown. Stays until hidden.
    static std::shared_ptr<ProgressHUD> showHUDText(const std::string& text, bool animated);
    // 165 x 105, centre moved down by `height`, the text as labelText, no indicator. Stays.
    static std::shared_ptr<ProgressHUD> showHUDText(const std::string& text, std::int32_t height, bool animated);
    // 165 x 105 in `view` at the key window's centre point. Stays.
    static std::shared_ptr<ProgressHUD> showHUDText(const std::string& text, bool animated,
                                                    const std::shared_ptr<ui::View>& view);
    // Hides (and removes on hide) every ProgressHUD that is a direct child of
    // the key window / of the view. false when there was none.
    static bool hideHUDanimated(bool animated);
    static bool hideHUDanimated(bool animated, const std::shared_ptr<ui::View>& view);
    // One message in one place: every other message box (ProgressHUD or platform overlay that
    // shows a text only), and every box already fading out, that shows in the message's window
    // where the message shows ends at once; a busy box still at work stays. True when one was
    // in sight: the message then takes its place without fading in, as a changed text would.
    static bool takePlaceOfBoxes(ui::View& message);
    // Brings the last ProgressHUD among the view's children to the front, on the main thread.
    static void bringHUDToFrontForView(const std::shared_ptr<ui::View>& view);
    // Redraws the image inset by 1 point into an image of the view's size and
    // turns the view a quarter turn every 0.25 s, 1000 times. Returns the view.
    static std::shared_ptr<ui::ImageView> rotate360DegreeWithImageView(const std::shared_ptr<ui::ImageView>& imageView);

    // ---- showing and hiding
    void show(bool animated);
    void hide(bool animated);
    // Runs `task` on a thread of its own with the HUD shown; when it returns the HUD hides.
    void showWhileExecuting(std::function<void()> task, bool animated);

    // ---- fields
    std::int32_t mode() const { return mode_; }
    void setMode(std::int32_t mode);
    std::int32_t animationType() const { return animationType_; }
    void setAnimationType(std::int32_t t) { animationType_ = t; }
    const std::optional<std::string>& labelText() const { return labelText_; }
    void setLabelText(std::optional<std::string> text);
    const std::optional<std::string>& detailsLabelText() const { return detailsLabelText_; }
    void setDetailsLabelText(std::optional<std::string> text);
    float progress() const { return progress_; }
    void setProgress(float progress);
    float opacity() const { return opacity_; }
    void setOpacity(float o) { opacity_ = o; }
    const ui::Font& labelFont() const { return labelFont_; }
    void setLabelFont(ui::Font f) { labelFont_ = std::move(f); }
    const ui::Font& detailsLabelFont() const { return detailsLabelFont_; }
    void setDetailsLabelFont(ui::Font f) { detailsLabelFont_ = std::move(f); }
    float xOffset() const { return xOffset_; }
    void setXOffset(float x) { xOffset_ = x; }
    float yOffset() const { return yOffset_; }
    void setYOffset(float y) { yOffset_ = y; }
    // The drawn box, set by layout.
    float width() const { return width_; }
    void setWidth(float w) { width_ = w; }
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; }
    float graceTime() const { return graceTime_; }
    void setGraceTime(float seconds) { graceTime_ = seconds; }
    float minShowTime() const { return minShowTime_; }
    void setMinShowTime(float seconds) { minShowTime_ = seconds; }
    const std::shared_ptr<dispatch::Timer>& graceTimer() const { return graceTimer_; }
    const std::shared_ptr<dispatch::Timer>& minShowTimer() const { return minShowTimer_; }
    // When the HUD last became visible (run-loop clock).
    const std::optional<std::chrono::steady_clock::time_point>& showStarted() const { return showStarted_; }
    bool taskInProgress() const { return taskInProgress_; }
    void setTaskInProgress(bool t) { taskInProgress_ = t; }
    bool useAnimation() const { return useAnimation_; }
    bool isFinished() const { return isFinished_; }
    bool removeFromSuperViewOnHide() const { return removeFromSuperViewOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeFromSuperViewOnHide_ = r; }
    const std::shared_ptr<ui::View>& indicator() const { return indicator_; }
    const std::shared_ptr<ui::View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<ui::View> v) { customView_ = std::move(v); }
    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::Label>& detailsLabel() const { return detailsLabel_; }
    std::weak_ptr<ProgressHUDDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ProgressHUDDelegate> d) { delegate_ = std::move(d); }
    const ui::AffineTransform& rotationTransform() const { return rotationTransform_; }

    // Turns the HUD with the status bar's orientation (stored as rotationTransform).
    void setTransformForCurrentOrientation(bool animated);
    void deviceOrientationDidChange();

    void layoutSubviews() override;
    void draw(const ui::Rect& rect) override;

private:
    void updateIndicators();
    void handleGraceTimer();
    void handleMinShowTimer();
    void showUsingAnimation(bool animated);
    void hideUsingAnimation(bool animated);
    void animationFinished();
    void done();
    void cleanUp();
    void fillRoundedRect(const ui::Rect& rect, ui::GraphicsContext* context) const;
    // Runs `update` now on the main thread, else on the main loop later (without waiting).
    void onMain(std::function<void(ProgressHUD&)> update);
    static void setInvalidated(std::shared_ptr<dispatch::Timer>& timer);

    std::int32_t mode_ = ModeIndeterminate;
    std::int32_t animationType_ = AnimationFade;
    std::optional<std::string> labelText_, detailsLabelText_;
    float progress_ = 0;
    float opacity_ = 0.8f;
    ui::Font labelFont_ = ui::Font::boldSystemFont(16);
    ui::Font detailsLabelFont_ = ui::Font::boldSystemFont(12);
    float xOffset_ = 0, yOffset_ = 0;
    float width_ = 0, height_ = 0;
    float graceTime_ = 0, minShowTime_ = 0;
    std::shared_ptr<dispatch::Timer> graceTimer_, minShowTimer_;
    std::optional<std::chrono::steady_clock::time_point> showStarted_;
    bool taskInProgress_ = false;
    bool useAnimation_ = false;
    bool isFinished_ = false;
    bool removeFromSuperViewOnHide_ = false;
    std::shared_ptr<ui::View> indicator_;
    std::shared_ptr<ui::View> customView_;
    std::shared_ptr<ui::Label> label_, detailsLabel_;
    std::weak_ptr<ProgressHUDDelegate> delegate_;
    ui::AffineTransform rotationTransform_;
    std::function<void()> task_;
};
