#pragma once

// The first-use guide that points at the first recommended application on
// the first page: a dimmed layer over the whole window, a frame around the
// application's icon (downloaded from the file server, the placeholder
// meanwhile) with the recommend mark, an arrow and an explanation, gone at
// the first tap anywhere. A change of the status bar while it shows moves the
// frame to a fixed top. Main thread only.
//
// Calling order: create(), setDelegate(), show(iconFid, iconCenterY); the view removes itself.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class Control;
class ImageView;
class URLImageView;
}  // namespace ui

class QZTeachRcmdAppView;

class QZTeachRcmdAppViewDelegate {
public:
    virtual ~QZTeachRcmdAppViewDelegate() = default;
    virtual void teachRcmdAppViewFinishedShowing(QZTeachRcmdAppView& view) = 0;
};

class QZTeachRcmdAppView : public ui::View {
public:
    static constexpr const char* kFrameImage = "TeachIntroduce_1";
    static constexpr const char* kExplanationImage = "TeachIntroduce_2";
    static constexpr const char* kArrowImage = "TeachIntroduce_5";
    static constexpr ui::Size kFrameSize{80, 80};
    static constexpr ui::Size kExplanationSize{240, 90};
    static constexpr ui::Size kArrowSize{40, 80};

    // initWithFrame: (a zero frame: show() sizes it to the window). Observes
    // the status bar's changes for as long as it lives.
    static std::shared_ptr<QZTeachRcmdAppView> create(const ui::Rect& frame = {});
    explicit QZTeachRcmdAppView(const ui::Rect& frame = {});
    ~QZTeachRcmdAppView() override;

    std::weak_ptr<QZTeachRcmdAppViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QZTeachRcmdAppViewDelegate> d) { delegate_ = std::move(d); }
    // Made on first read.
    std::shared_ptr<ui::Button> dimmingBtn();
    std::shared_ptr<ui::URLImageView> icon();
    const std::shared_ptr<ui::ImageView>& imageView1() const { return imageView1_; }
    const std::shared_ptr<ui::ImageView>& explanationView() const { return explanation_; }
    const std::shared_ptr<ui::ImageView>& arrowView() const { return arrow_; }
    const std::shared_ptr<ui::ImageView>& recommendMark() const { return mark_; }

    // Loads the icon of file-server id `iconFid`, covers the application
    // window and centres the frame on `iconCenterY` (window points).
    void show(const std::string& iconFid, double iconCenterY);
    // The tap on the dimmed layer: tells the delegate, then removes the view.
    void hideAppCenterIntroduceView(ui::Control& sender);
    // The frame goes to the fixed top for the status bar's height now.
    void statusBarFrameWillChange(const foundation::Notification& notification);

    void layoutSubviews() override;

private:
    void build();

    std::weak_ptr<QZTeachRcmdAppViewDelegate> delegate_;
    std::shared_ptr<ui::Button> dimmingBtn_;
    std::shared_ptr<ui::URLImageView> icon_;
    std::shared_ptr<ui::ImageView> imageView1_, explanation_, arrow_, mark_;
    double frameTop_ = 80;  // the top of imageView1
};
