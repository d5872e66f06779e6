#pragma once

// The first-use guide that points at the app-center icon in the dock: a
// dimmed layer over the whole window with an explanation and a marker over
// the dock cell of the app center, gone at the first tap anywhere. The dock's
// arrangement is read from the home table "bottomModelArrTable"; without an
// app-center record there the guide has no target: show() does nothing and
// the delegate is never told. Main thread only.
//
// Calling order: create(), setDelegate(), show(); the view removes itself.

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
class ImageView;
class Window;
}  // namespace ui

class QZTeachAppCenterView;

class QZTeachAppCenterViewDelegate {
public:
    virtual ~QZTeachAppCenterViewDelegate() = default;
    virtual void appCenterTeachViewFinishedShowing(QZTeachAppCenterView& view) = 0;
};

namespace qzguide {
// Icon cells are 75 points wide; the gap between them is (the smaller side of the main screen − 300) / 5.
constexpr double kCellWidth = 75;
double cellGap();
// The application delegate's window (else the lowest visible window); nullptr when none shows.
std::shared_ptr<ui::Window> applicationWindow();
// The dimmed layer: a custom button, black at alpha 0.67.
std::shared_ptr<ui::Button> makeDimmingButton();
}  // namespace qzguide

class QZTeachAppCenterView : public ui::View {
public:
    static constexpr const char* kExplanationImage = "TeachIntroduce_3";
    static constexpr const char* kMarkerImage = "TeachIntroduce_4";
    static constexpr ui::Size kExplanationSize{230, 70};
    static constexpr ui::Size kMarkerSize{75, 75};

    // initWithFrame: (a zero frame: show() sizes it to the window).
    static std::shared_ptr<QZTeachAppCenterView> create(const ui::Rect& frame = {});
    explicit QZTeachAppCenterView(const ui::Rect& frame = {});

    std::weak_ptr<QZTeachAppCenterViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QZTeachAppCenterViewDelegate> d) { delegate_ = std::move(d); }
    // Made on first read.
    std::shared_ptr<ui::Button> dimmingBtn();
    // YES when the dock holds the app-center record.
    bool showView() const { return showView_; }
    void setShowView(bool show) { showView_ = show; }
    const std::shared_ptr<ui::ImageView>& explanationView() const { return explanation_; }
    const std::shared_ptr<ui::ImageView>& markerView() const { return marker_; }

    // Covers the application window, when the guide has a target.
    void show();
    // The tap on the dimmed layer: tells the delegate, then removes the view.
    void hideAppCenterIntroduceView(ui::Control& sender);

    void layoutSubviews() override;

private:
    void build();

    std::weak_ptr<QZTeachAppCenterViewDelegate> delegate_;
    std::shared_ptr<ui::Button> dimmingBtn_;
    bool showView_ = false;
    std::shared_ptr<ui::ImageView> explanation_, marker_;
    long dockIndex_ = 0, dockCount_ = 0;  // the app center's position among the dock rows, their number
};
