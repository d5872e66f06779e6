// The alternative home screen's side panel: a right swipe slides it in from
// the left over 85 % of the width, above a dimmed rest of the screen; a left
// swipe or a tap on the dimmed rest slides it out. Each opening refreshes its
// devices, policies and messages; each published count its devices and
// policies.
#include "veycontrollers/home/QZHomeVeyViewController.h"

#include "common/DataManager/QZDataManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "view/home/leftSlideVey/QZMainVeySliderView.h"

namespace {
constexpr double kPanelShare = 0.85;
// Duration of both the slide in and the slide out.
constexpr double kSlideSeconds = 0.25;
constexpr double kDimAlpha = 0.3;
const ui::Color kPanelGround = ui::Color::rgb(28, 32, 44);
}  // namespace

// The opening swipe goes on the view now. The closing swipe is kept and only attached to the cover
// when the panel is first built. Targets hold a weak reference, so a recognizer does not own the
// screen.
void QZHomeVeyViewController::addSliderSwipes() {
    std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
    auto owner = std::static_pointer_cast<const void>(sharedAs<QZHomeVeyViewController>());
    auto swipe = [&](unsigned direction, void (QZHomeVeyViewController::*action)()) {
        auto recognizer = std::make_shared<ui::SwipeGestureRecognizer>();
        recognizer->setDirection(direction);
        recognizer->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedAs<QZHomeVeyViewController>()));
        recognizer->addTarget(owner, [weak, action](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        return recognizer;
    };
    openSwipe_ = swipe(ui::SwipeDirectionRight, &QZHomeVeyViewController::showSliderView);
    view()->addGestureRecognizer(openSwipe_);
    closeSwipe_ = swipe(ui::SwipeDirectionLeft, &QZHomeVeyViewController::hideSliderView);
}

// Only the panel's own swipes recognize alongside other gestures. Any other recognizer that uses
// this delegate, such as the settings tap, gets false.
bool QZHomeVeyViewController::gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& g,
                                                                          ui::GestureRecognizer&) {
    return &g == openSwipe_.get() || &g == closeSwipe_.get();
}

// Does nothing until the panel has been built. It passes the installed list to the device view and
// rebuilds the policies from the panel's own list.
void QZHomeVeyViewController::refreshSliderView() {
    if (!sliderView_) return;
    sliderView_->refreshTheDataOfViewAfterRequestWith(installedArray_);
    sliderView_->policyViewSetupForData(sliderView_->policyArray());
}

// Ignored while the panel is shown or the header is being edited. The cover, the dimmed button,
// the dark ground and the panel are built once and reused on later openings.
void QZHomeVeyViewController::showSliderView() {
    if (sliderShown_ || headerEdittingView_) return;
    const auto screen = view()->bounds();
    const double width = screen.width() * kPanelShare;
    if (!sliderView_) {
        sliderCover_ = std::make_shared<ui::View>(screen);
        sliderCover_->setAccessibilityIdentifier("sliderCover");
        sliderCover_->addGestureRecognizer(closeSwipe_);
        auto rest = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        rest->setFrame(screen);
        rest->setAccessibilityIdentifier("sliderCloseButton");
        rest->setBackgroundColor(ui::Color::black().withAlpha(kDimAlpha));
        std::weak_ptr<QZHomeVeyViewController> weak = sharedAs<QZHomeVeyViewController>();
        rest->addTarget(
            std::static_pointer_cast<const void>(sharedAs<QZHomeVeyViewController>()),
            [weak](ui::Control&) {
                if (auto self = weak.lock()) self->hideSliderView();
            },
            ui::ControlEventTouchUpInside);
        sliderCover_->addSubview(rest);
        // The panel's blur darkens what lies behind it; over the white grid a dark ground stands in for it.
        auto ground = std::make_shared<ui::View>(ui::Rect{-width, 0, width, screen.height()});
        ground->setBackgroundColor(kPanelGround);
        sliderCover_->addSubview(ground);
        sliderView_ = QZMainVeySliderView::create({0, 0, width, screen.height()});
        sliderView_->setAccessibilityIdentifier("sliderView");
        ground->addSubview(sliderView_);
    }
    sliderShown_ = true;
    sliderCover_->setFrame(screen);
    // The ground holds the panel. Its frame is recomputed from the current bounds on every opening
    // and starts one panel width off the left edge, so the animation slides it to x = 0.
    auto ground = sliderView_->superview();
    ground->setFrame({-width, 0, width, screen.height()});
    view()->addSubview(sliderCover_);
    refreshSliderView();
    sliderView_->refreshTheDataOfViewAfterRequestWithUpdateMessage(QZDataManager::shareInstance().appUpdateArray(), {},
                                                                  installedArray_);
    ui::View::animate(kSlideSeconds, [ground, width, height = screen.height()] {
        ground->setFrame({0, 0, width, height});
    });
}

// The flag is cleared before the animation. The completion removes the cover only if the panel was
// not reopened during the slide out, so an early reopening keeps its cover.
void QZHomeVeyViewController::hideSliderView() {
    if (!sliderShown_ || !sliderView_) return;
    sliderShown_ = false;
    auto ground = sliderView_->superview();
    const auto frame = ground->frame();
    ui::View::animate(
        kSlideSeconds, [ground, frame] { ground->setFrame({-frame.width(), 0, frame.width(), frame.height()}); },
        [weak = std::weak_ptr<QZHomeVeyViewController>(sharedAs<QZHomeVeyViewController>())](bool) {
            auto self = weak.lock();
            if (self && !self->sliderShown_ && self->sliderCover_) self->sliderCover_->removeFromSuperview();
        });
}
