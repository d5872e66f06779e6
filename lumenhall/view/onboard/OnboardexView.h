#pragma once

// OnboardexView: the first-launch introduction, a full-window overlay of
// paged images with two slogan lines each; the last page carries the enter
// button, which records that the introduction was seen (settings store
// launchIntroduceShow NO) and fades the overlay out. On a tablet the portrait
// and landscape images differ and follow the status-bar orientation.
//
// Main thread only. Create with create(frame); the view observes status-bar
// frame changes until it is released.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Forward.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class OnboardexView : public ui::View, public ui::ScrollViewDelegate {
public:
    // The slogans and the enter button's title.
    static constexpr const char* kUpperText = "保障你的移动业务安全";
    static constexpr const char* kLowerText = "Keep Your Mobile Business Safe";
    static constexpr const char* kLastUpperText = "个人空间与工作空间分开";
    static constexpr const char* kLastLowerText = "Personal space is separated from work space";
    static constexpr const char* kEnterTitle = "进入我的专属空间";

    // Builds the pages for the current device and orientation (initWithFrame:).
    static std::shared_ptr<OnboardexView> create(const ui::Rect& frame);
    explicit OnboardexView(const ui::Rect& frame);

    // Adds the view to the application delegate's window, pinned to its four
    // edges. Without a running delegate (tests, tools) the lowest visible
    // window takes it; without any window nothing happens.
    void show();
    // Marks the introduction as seen, then hideOnboardexView().
    void enterBtnAction(ui::Control& sender);
    // Fades to alpha 0 over 0.5 seconds; removed from its superview 0.5 seconds after the start.
    void hideOnboardexView();
    // A rotation: pages keep their place for 0.25 seconds while each page
    // takes the image of the list the new orientation selects.
    void orientationDidChange(const foundation::Notification& notification);
    // Page tracking: the nearest page (halves round up); during a rotation the
    // current page is held in place.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    std::shared_ptr<ui::ScrollView> launchScrollView();
    std::shared_ptr<ui::Button> enterBtn();
    const std::vector<std::string>& porImageNames() const { return porImageNames_; }
    const std::vector<std::string>& landImageNames() const { return landImageNames_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& imageViews() const { return imageViews_; }
    bool dragByRotate() const { return dragByRotate_; }
    std::int32_t currentPage() const { return currentPage_; }

private:
    void build();
    // The image names of the current status-bar orientation.
    const std::vector<std::string>& currentImageNames() const;

    std::shared_ptr<ui::ScrollView> launchScrollView_;
    std::shared_ptr<ui::Button> enterBtn_;
    std::vector<std::string> porImageNames_;
    std::vector<std::string> landImageNames_;
    std::vector<std::shared_ptr<ui::ImageView>> imageViews_;
    bool dragByRotate_ = false;
    std::int32_t currentPage_ = 0;
    std::uint64_t rotation_ = 0;  // the latest rotation; only it clears dragByRotate
};
