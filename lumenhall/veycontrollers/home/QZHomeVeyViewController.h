#pragma once

// The home screen of the alternative screen set: a banner with the settings
// icon, the store row, and one scrolling grid of four columns with a tile
// (YbButton) for every managed application of the signed-in user that is
// installed or being installed; with none, an empty-state picture whose
// invitation leads to the app center. A tile opens its application, or its
// detail screen while it is being installed or cannot be found on the device.
// The install states follow a 5-second refresh while the screen shows.
//
// Its six fixed views come from the layout registered under the class name
// (kLayoutName); a screen made without it places nothing but the settings
// area and the grid.
//
// Split by concern:
//   QZHomeVeyViewController.cpp           life cycle, views, grid, taps, navigation
//   QZHomeVeyViewController+Refresh.cpp   the ticks by system version, the clicked
//                                         list, the installed count
//   QZHomeVeyInterface.cpp                the layout
//   QZHomeVeyViewController+Slider.cpp    the side panel
//
// A right swipe slides the side panel (QZMainVeySliderView) in from the left
// over 85 % of the width; a left swipe or a tap beside it closes it.
//
// Main thread only. It runs inside a navigation controller, whose bar it
// hides while it shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/base/QZViewController.h"
#include "controllers/home/YbButton.h"
#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizer.h"

namespace dispatch {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class View;
}  // namespace ui
class QZMainVeySliderView;
class QZModelAppCommonInfo;

class QZHomeVeyViewController : public QZViewController,
                                public YbButtonDelegate,
                                public ui::GestureRecognizerDelegate {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;

    static constexpr const char* kLayoutName = "QZHomeVeyViewController";
    // Tiles are 60 × 80 points, rows 110 apart, the first at y = 21.
    static constexpr double kTileWidth = 60;
    static constexpr double kTileHeight = 80;
    static constexpr double kRowPitch = 110;
    static constexpr double kFirstRowY = 21;

    // The views of the layout; the screen holds them weakly and only places them.
    struct Outlets {
        std::weak_ptr<ui::ImageView> hearderImageView;
        std::weak_ptr<ui::Label> noteLabel;
        std::weak_ptr<ui::Button> appstoreButton;
        std::weak_ptr<ui::Label> messLabel;
        std::weak_ptr<ui::ImageView> noteImageView;
        std::weak_ptr<ui::View> lineView;
    };

    QZHomeVeyViewController();
    explicit QZHomeVeyViewController(std::string nibName);
    ~QZHomeVeyViewController() override;

    // Registers the class and its layout under "QZHomeVeyViewController".
    static void registerClass();
    // The layout alone (QZHomeVeyInterface.cpp).
    static void registerLayout();
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- views and grid
    // Places the fixed views; the settings area and the grid are made once.
    void createTheViewOfHomeViewController();
    // Replaces the empty-state view.
    void createTheViewAtNoDateState();
    static long getTheNumberOfList() { return 4; }
    // Column gap on a screen of `width` for `columns` tiles: 16, 27, 34 on 320, 375, 414.
    static double columnGap(double width, long columns);
    // The frame of the tile with index `i`.
    static ui::Rect tileFrame(double width, long columns, std::size_t i);
    // Rebuilds all tiles from the first `count` records of allDataArray.
    void adjustOfListNum(long columns, std::size_t count);
    // Places the views at the grid positions of their indexes.
    void adjustOfListNum(long columns, const std::vector<std::shared_ptr<ui::View>>& views);
    // The same, animated over 0.5 seconds.
    void reloadData(const std::vector<std::shared_ptr<ui::View>>& views);

    // ---- lists
    // Merges the installing and installed lists into the grid list `grid`:
    // new packages appended in pool order, vanished ones dropped, nothing moved.
    static Records& operationTheArray(Records& grid, const Records& installing, const Records& installed);

    // ---- actions
    void addBtnClick(YbButton& tile);
    void turnToAppStoreViewController();
    void tapAvatarView();
    // Tiles' shake on or off; edit mode itself belongs to the edit bar.
    void allBtnIsEditing(bool editing);
    void refreshHomeVC();
    void refreshBannerImage();

    // ---- refresh of install states (QZHomeVeyViewController+Refresh.cpp)
    void refreshTimerMethond();
    void timerRefreshFunction();
    void timeRefreshFunctionForiOS11Home(Records candidates);
    void timeRefreshFunctionForiOS12Home(Records candidates);
    void appBecomeActive();
    void appEnterBackground();
    // The clicked-applications table brought up to the app-list table's versions.
    static Records updateAppClickedArr();
    // The records without repeated package names, the first of each kept.
    static Records pickupTheSameElementInArray(Records records);
    // The "count" observation of countModelHome: the installed table is
    // rewritten from installedArray (whole or not at all) and the installed
    // applications are reported to the server.
    void observeValueForKeyPath(const std::string& keyPath, const foundation::Value& newValue);

    // ---- side panel (QZHomeVeyViewController+Slider.cpp)
    // Slides the panel in (made at the first opening) and refreshes it; not while editing.
    void showSliderView();
    // Slides it out.
    void hideSliderView();
    bool isSliderShown() const { return sliderShown_; }
    // The panel's data from installedArray: devices, policies and every section but the messages.
    void refreshSliderView();
    // The panel, made at its first opening; null before.
    const std::shared_ptr<QZMainVeySliderView>& sliderView() const { return sliderView_; }
    // The panel's swipes recognize beside the tiles' drags.
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& g,
                                                        ui::GestureRecognizer& other) override;

    // ---- fields
    const std::shared_ptr<ui::ScrollView>& appListScrollView() const { return appListScrollView_; }
    const std::shared_ptr<ui::View>& headerEdittingView() const { return headerEdittingView_; }
    void setHeaderEdittingView(std::shared_ptr<ui::View> v) { headerEdittingView_ = std::move(v); }
    const std::shared_ptr<ui::View>& noDataView() const { return noDataView_; }
    const std::shared_ptr<ui::ImageView>& settingImageView() const { return settingImageView_; }
    const std::shared_ptr<ui::View>& settingArea() const { return settingArea_; }
    // The running refresh timer, or null.
    std::shared_ptr<dispatch::Timer> refreshTimer() const { return refreshTimer_ ? refreshTimer_->timer() : nullptr; }
    Records& installedArray() { return installedArray_; }
    Records& installingArray() { return installingArray_; }
    Records& appListArray() { return appListArray_; }
    Records& allDataArray() { return allDataArray_; }
    bool avoidTheClicks() const { return avoidTheClicks_; }
    const std::shared_ptr<QZModelAppCommonInfo>& countModelHome() const { return countModelHome_; }
    std::int64_t appCountHome() const { return appCountHome_; }
    const std::shared_ptr<YbButton>& blankBtn();
    std::vector<std::shared_ptr<YbButton>>& selectedbtnArray() { return selectedbtnArray_; }
    const std::shared_ptr<YbButton>& targetButton() const { return targetButton_; }

private:
    // What the tiles show: package names in grid order with their installing marks.
    using Layout = std::vector<std::pair<std::string, bool>>;
    Layout layoutOf(const Records& records) const;
    // The grid's rebuild after the lists changed: duplicates out, tiles, or the empty state.
    void showGrid();
    // Grid and count steps of a tick.
    void finishTick(bool merged);
    void publishCount(std::int64_t count);
    void pushScreen(const std::string& className, bool animated);
    void pauseRefreshTimer();
    bool isNotchedScreen() const;
    void addSliderSwipes();

    Outlets outlets_;
    std::shared_ptr<ui::ScrollView> appListScrollView_;
    std::shared_ptr<ui::View> headerEdittingView_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<ui::ImageView> settingImageView_;
    std::shared_ptr<ui::View> settingArea_;
    std::shared_ptr<ui::TapGestureRecognizer> settingTap_;
    std::shared_ptr<YbButton> targetButton_;
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads
    Records installedArray_;
    Records installingArray_;
    Records appListArray_;
    bool avoidTheClicks_ = false;
    std::shared_ptr<QZModelAppCommonInfo> countModelHome_;
    std::int64_t appCountHome_ = 0;
    std::shared_ptr<YbButton> blankBtn_;
    std::vector<std::shared_ptr<YbButton>> selectedbtnArray_;
    Records allDataArray_;
    Layout laidOut_;
    std::shared_ptr<QZMainVeySliderView> sliderView_;
    std::shared_ptr<ui::View> sliderCover_;  // the panel and the dimmed rest that closes it
    std::shared_ptr<ui::SwipeGestureRecognizer> openSwipe_, closeSwipe_;
    bool sliderShown_ = false;
};
